#pragma once

#include "animation/animation_manager.h"
#include "corona_editor_rig.h"
#include "undo/actions.h"

// The editor rig with the painter knowing its field editor, the animation
// switches as a test sets them restored afterwards.
struct FieldsRig : CoronaEditorRig
{
    FieldsRig()
    {
        mPainter.BindEditors(mPainter.GetEditor(), mpEditor.get());
        AnimationManager* const a = AnimationManager::GetInstance();
        mAuto = a->mAutoKeyframe;
        mAll = a->mAllFields;
        mFrame = a->mCurrentFrame;
        Place(0, Coord2d<float>(40, 40), 10, 10, 10);
        Place(1, Coord2d<float>(120, 40), 10, 10, 10);
        Place(2, Coord2d<float>(160, 80), 10, 10, 10);
    }

    ~FieldsRig()
    {
        mPainter.mArtwork.mpActions->Clear();
        mPainter.BindEditors(mPainter.GetEditor(), nullptr);
        AnimationManager* const a = AnimationManager::GetInstance();
        a->mAutoKeyframe = mAuto;
        a->mAllFields = mAll;
        a->mCurrentFrame = mFrame;
    }

    Actions& Stack() { return *mPainter.mArtwork.mpActions; }

    Parameter* PosParameter(int i)
    {
        return mFields.FieldAt(i).mpParameters->GetParameter(CoronaIds::FIELD_POS);
    }

    std::shared_ptr<Keyframe> PosKey(int i) { return AnimationManager::GetInstance()->GetKeyframe(PosParameter(i), -1); }

    bool mAuto = true, mAll = true;
    int mFrame = 1;
};

