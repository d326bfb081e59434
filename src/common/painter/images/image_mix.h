#pragma once

#include "common/painter/images/color_mix_mode.h"
#include "parameters/bounding_box.h"

class Image;
struct ImageOneFrame_PixelsIndicesIterator;

// Mixing one image into another with a blend mode, one instance per mode;
// Image::Mix_BBox and Image::Mix_Iterator pick the instance through
// ColorMixMode::EnumToFunctionTemplateArg. Instantiated for all 23 modes in
// image_mix.cpp.

// Over a box of the destination, rows split over an OpenMP team: the direct
// loop when both scale factors have the same integer part, else the sampled
// loop reading source pixel (g x, g y), g the destination's factor. The box
// is clipped so that no pixel outside either image is read or written.
template <ColorMixMode::Enum M>
struct Mix_Impl_BBox
{
    static void f(Image* dst, Image const* src, BoundingBox<int> box);
};

// At the pixels of an index list, in list order, on the calling thread.
// Entries outside either image are skipped.
template <ColorMixMode::Enum M>
struct Mix_Impl_Iterator
{
    static void f(Image* dst, Image const* src, ImageOneFrame_PixelsIndicesIterator const* pixels);
};
