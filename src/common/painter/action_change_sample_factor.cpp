#include "common/painter/action_change_sample_factor.h"

#include "common/painter/painter.h"

ActionChangeSampleFactor::ActionChangeSampleFactor(Painter* painter)
    : Action(ActionType::ACTION_CHANGE_SAMPLE_FACTOR)
    , mpPainter(painter)
{
}

int ActionChangeSampleFactor::GetType() const
{
    return ActionType::ACTION_CHANGE_SAMPLE_FACTOR;
}

void ActionChangeSampleFactor::Undo()
{
    if (mpPainter && mSampleFactorOld)
        mpPainter->SetSampleFactor(*mSampleFactorOld);
}

void ActionChangeSampleFactor::Redo()
{
    if (mpPainter && mSampleFactorNew)
        mpPainter->SetSampleFactor(*mSampleFactorNew);
}

bool ActionChangeSampleFactor::IsValid() const
{
    return mSampleFactorOld && mSampleFactorNew && *mSampleFactorOld != *mSampleFactorNew;
}

bool ActionChangeSampleFactor::IsMergableWith(Action* other)
{
    auto* const change = dynamic_cast<ActionChangeSampleFactor*>(other);
    return change && change->IsValid();
}

void ActionChangeSampleFactor::MergeWith(Action* other)
{
    if (auto* const change = dynamic_cast<ActionChangeSampleFactor*>(other))
        mSampleFactorNew = change->mSampleFactorNew;
}
