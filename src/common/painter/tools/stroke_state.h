#pragma once

#include <cstdint>

// What a stroke carries from one brush step to the next beyond the brush's
// settings, and what it took of the settings store at its press. The stroke
// session owns one and hands it to the brush at each press; a new stroke
// starts it afresh, so no stroke and no other tool's stroke leaves anything
// in it for the next.
struct StrokeState
{
    // "tools"/"lazy_mouse_strength" as it was at the press: the settings
    // store is never opened while a stroke paints.
    int mLazyMouseStrength = 1;
    // No step of the stroke has run yet.
    bool mFirstStep = true;
    // The press was released before a second step: one more step draws it.
    bool mClick = false;
    // The stroke pressure and the newest buffer segment's length of the
    // last step, which the next step's dabs interpolate from.
    float mLastPressure = 0;
    float mLastSegmentLength = 0;
    // Dabs of the plain paint engines since the stroke's first (which sets 0).
    std::uint32_t mDabCounter = 0;
};
