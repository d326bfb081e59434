#pragma once

// The weights of the pixels around a sampled point, for a sampling radius of
// 1 or 2 (3 x 3 and 5 x 5 pixels): the layer's tracing colour and the colour
// picker's loupe both average with them, each rounding in its own way.
// dx and dy run from -radius to radius.
inline int color_sampling_weight(int radius, int dx, int dy)
{
    static constexpr int kWeights3[3][3] = {{75, 100, 75}, {100, 100, 100}, {75, 100, 75}};
    static constexpr int kWeights5[5][5] = {{25, 50, 50, 50, 25},
                                            {50, 75, 100, 75, 50},
                                            {50, 100, 100, 100, 50},
                                            {50, 75, 100, 75, 50},
                                            {25, 50, 50, 50, 25}};
    return radius == 1 ? kWeights3[dy + 1][dx + 1] : kWeights5[dy + 2][dx + 2];
}
