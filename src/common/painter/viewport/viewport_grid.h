#pragma once

#include "common/painter/viewport/viewport.h"

#include <QPen>

#include <utility>
#include <vector>

// The guides: equally spaced vertical and horizontal positions anchored at
// the canvas's top-left corner in view coordinates, dividing the canvas into
// (divisions + 1) parts each way, never closer than the DPI-scaled snap
// distance; drawn as ticks along the view's edges, and snapped to by the
// editors. The geometry reads only the translation and the mapped far
// corner, so it means something for an unrotated, unmirrored view only.
class Viewport::Grid
{
public:
    Grid(Viewport* viewport, float snapDistance);

    void SetupPens();
    // Recomputes the geometry from the viewport's transform and view size; a
    // non-positive step (mirrored or strongly rotated view, empty canvas)
    // keeps the previous geometry.
    void Update();
    void Draw(QPainter* painter);

    // Each takes candidate coordinates and returns (found, offset): the
    // candidate with the smallest snap offset below the snap limit, its
    // index in *index (set it to -1 first) and its snapped value in
    // *snapped. Ties keep the earlier candidate.
    std::pair<bool, float> SnapCoordsToGridX(std::vector<float> const& coords, int* index, float* snapped) const;
    std::pair<bool, float> SnapCoordsToGridY(std::vector<float> const& coords, int* index, float* snapped) const;
    std::pair<bool, float> SnapCanvasCoordsToGridX(std::vector<float> const& coords, int* index,
                                                   float* snapped) const;
    std::pair<bool, float> SnapCanvasCoordsToGridY(std::vector<float> const& coords, int* index,
                                                   float* snapped) const;

    // The nearest guide to one view coordinate.
    float SnapViewX(float v) const;
    float SnapViewY(float v) const;

    Viewport* mpViewport;
    float mSnapDistance;
    float mFirstX = 0;
    float mFirstY = 0;
    float mLastX = 0;
    float mLastY = 0;
    float mStepX = 10;
    float mStepY = 10;
    int mDivisionsX = 3;
    int mDivisionsY = 3;
    QPen mPenInside;
    QPen mPenOutside;

private:
    // The snap limit in view pixels.
    float SnapLimit() const;
    template <class SnapOne>
    std::pair<bool, float> SnapSet(std::vector<float> const& coords, float limit, int* index, float* snapped,
                                   SnapOne const& snapOne) const;
};
