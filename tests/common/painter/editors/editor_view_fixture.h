#pragma once

#include "common/painter/tools/mouse.h"
#include "common/painter/viewport/viewport_test_support.h"

#include <cmath>

// A real viewport over a canvas with the view placed exactly: zoom, angle
// and the canvas origin at view (dx, dy). Pointer positions are then easy
// to give in canvas units.
struct EditorViewFixture : ViewFixture
{
    EditorViewFixture(int canvasWidth, int canvasHeight, float zoom = 1.0f, float angle = 0.0f)
        : ViewFixture(canvasWidth, canvasHeight, 1000, 800)
    {
        Apply([&](Viewport& v) { v.SetScale(zoom); });
        if (angle != 0.0f)
            Apply([&](Viewport& v) { v.SetRotation(angle); });
        PlaceOrigin(0, 0);
    }

    // Pans until the canvas origin sits at view (x, y).
    void PlaceOrigin(int x, int y)
    {
        AffineTransformMapper const t = mViewport->GetTransforms().forward;
        int const dx = int(std::lround(x - t.dx));
        int const dy = int(std::lround(y - t.dy));
        Apply([&](Viewport& v) { v.Move(dx, dy, 0, 0); });
    }

    // The view point of a canvas point.
    Coord2d<float> ToView(float x, float y) const
    {
        AffineTransformMapper const t = mViewport->GetTransforms().forward;
        return Coord2d<float>(float(t.m11 * x + t.m21 * y + t.dx), float(t.m12 * x + t.m22 * y + t.dy));
    }

    // The pointer at the canvas point, its previous sample where it was.
    void PointerAt(float x, float y, bool left)
    {
        mMouse.mPosPrev = mMouse.mPos;
        mMouse.mPos = ToView(x, y);
        mMouse.mButtons = left ? Mouse::LEFT_BUTTON : Mouse::NO_BUTTON;
    }

    Mouse mMouse;
};
