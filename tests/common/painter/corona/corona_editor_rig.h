#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "common/core/dpi_manager.h"
#include "common/painter/corona/corona_field_editor.h"
#include "common/painter/corona/curve_editor.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/corona_fields.h"
#include "common/painter/painter_rig.h"
#include "common/painter/viewport/viewport.h"
#include "parameters/parameter_coord.h"
#include "parameters/parameter_number.h"
#include "test_support.h"

namespace CoronaIds = CoronaFieldsParameterIds;

// A painter on the test's thread (its work runs at once) with a canvas and
// a real viewport at zoom 1 with the canvas origin at the view's origin, so
// that field coordinates are view pixels; a field set of its own attached to
// a field editor, the editor shown.
class CoronaEditorRig
{
public:
    explicit CoronaEditorRig(int width = 200, int height = 100)
    {
        install_core(mPainter, width, height);
        mPainter.mArtwork.mpViewport = std::make_unique<Viewport>(mPainter.mArtwork.mpCanvas.get(), nullptr);
        Viewport& view = *mPainter.mArtwork.mpViewport;
        view.Resize(600, 400, 0, 0);
        Settle();
        view.SetScale(1.0f);
        Settle();
        AffineTransformMapper const t = view.GetTransforms().forward;
        view.Move(-int(std::lround(t.dx)), -int(std::lround(t.dy)), 0, 0);
        Settle();
        mFields.mCount = 0;
        SetCount(0);
        mpEditor = std::make_unique<CoronaFieldEditor>(&mPainter);
        mpEditor->SetCoronaFields(&mFields);
        mpEditor->SetActive(true);
        mpEditor->mShiftHeld = [this] { return mShift; };
    }

    ~CoronaEditorRig()
    {
        mpEditor.reset();
        mPainter.mArtwork.mpActions->Clear();
    }

    void Settle()
    {
        process_events_until([this] { return !mPainter.mArtwork.mpViewport->mUpdateScheduled.load(); }, 2000);
    }

    void SetCount(int count)
    {
        ParameterInt* const p = mFields.mpParameters->GetInt(CoronaIds::COUNT);
        p->mValue = count;
        p->OnChange();
        mFields.UpdateTargetVars();
    }

    // Field i at p with the handle offsets (input values) mass, z, length.
    void Place(int i, Coord2d<float> p, float mass, float z, float length)
    {
        if (i + 1 > mFields.mCount)
            SetCount(i + 1);
        auto& parameters = *mFields.FieldAt(i).mpParameters;
        ParameterCoord2f* const pos = parameters.GetCoord2f(CoronaIds::FIELD_POS);
        pos->mValue = p;
        pos->OnChange();
        parameters.GetFloat(CoronaIds::FIELD_MASS)->SetInputValue(mass);
        parameters.GetFloat(CoronaIds::FIELD_DIST_Z)->SetInputValue(z);
        parameters.GetFloat(CoronaIds::FIELD_DIST_LENGTH)->SetInputValue(length);
    }

    Coord2d<float> Pos(int i) { return mFields.FieldAt(i).mpParameters->GetCoord2f(CoronaIds::FIELD_POS)->mValue; }
    float Input(int i, CoronaIds::Enum id) { return mFields.FieldAt(i).mpParameters->GetFloat(id)->GetInputValue(); }
    float Stored(int i, CoronaIds::Enum id) { return mFields.FieldAt(i).mpParameters->GetFloat(id)->mValue; }

    // Pointer states in view pixels.
    void Press(float x, float y)
    {
        mMouse.SetButtons(Mouse::LEFT_BUTTON);
        mMouse.mPos = mMouse.mPosPrev = Coord2d<float>(x, y);
        mMouse.mPosPress = mMouse.mPos;
        mpEditor->MousePress(mMouse);
    }

    void Move(float x, float y)
    {
        mMouse.mPosPrev = mMouse.mPos;
        mMouse.mPos = Coord2d<float>(x, y);
        mpEditor->MouseMove(mMouse);
    }

    void Release()
    {
        mpEditor->MouseRelease(mMouse);
        mMouse.SetButtons(Mouse::NO_BUTTON);
    }

    void Click(float x, float y)
    {
        Press(x, y);
        Release();
    }

    // A pointer whose hit point (the position plus half a pixel) is (x, y).
    Mouse At(float x, float y) const
    {
        Mouse m;
        m.mPos = Coord2d<float>(x - 0.5f, y - 0.5f);
        return m;
    }

    TestPainter mPainter;
    CoronaFields mFields;
    std::unique_ptr<CoronaFieldEditor> mpEditor;
    Mouse mMouse;
    bool mShift = false;
};
