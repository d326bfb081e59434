#include "common/qt/colors/action_change_gradient.h"

#include "common/core/gradient.h"
#include "undo/action_type.h"

namespace {

// A copy without the source's listeners: nothing hears the stored states.
std::unique_ptr<Gradient> detached_copy(Gradient const& gradient)
{
    auto copy = std::make_unique<Gradient>(QColor(0, 0, 0, 0));
    copy->Set(gradient);
    return copy;
}

} // namespace

GradientUndoTarget::~GradientUndoTarget() = default;

ActionChangeGradient::ActionChangeGradient(GradientUndoTarget* panel, bool isGradient)
    : Action(ActionType::ACTION_CHANGE_GRADIENT)
    , mpPanel(panel)
    , mIsGradient(isGradient)
{
}

ActionChangeGradient::~ActionChangeGradient() = default;

void ActionChangeGradient::SetGradientOld(Gradient const& gradient)
{
    mpGradientOld = detached_copy(gradient);
}

void ActionChangeGradient::SetGradientNew(Gradient const& gradient)
{
    mpGradientNew = detached_copy(gradient);
}

void ActionChangeGradient::SetColorOld(QColor const& color)
{
    mColorOld = color;
}

void ActionChangeGradient::SetColorNew(QColor const& color)
{
    mColorNew = color;
}

void ActionChangeGradient::Restore(std::unique_ptr<Gradient> const& gradient, std::optional<QColor> const& color)
{
    if (!mpPanel)
        return;
    if (gradient)
        mpPanel->SetGradientWithoutUndo(*gradient);
    else if (color)
        mpPanel->SetBasicColorWithoutUndo(*color);
}

void ActionChangeGradient::Undo()
{
    Restore(mpGradientOld, mColorOld);
}

void ActionChangeGradient::Redo()
{
    Restore(mpGradientNew, mColorNew);
}

void ActionChangeGradient::PrintName() const
{
}

int ActionChangeGradient::GetType() const
{
    return ActionType::ACTION_CHANGE_GRADIENT;
}

int ActionChangeGradient::WorksOnLayerWithId() const
{
    return -1;
}

void ActionChangeGradient::MergeWith(Action* other)
{
    auto* const newer = dynamic_cast<ActionChangeGradient*>(other);
    if (!newer || newer->mIsGradient != mIsGradient)
        return;
    if (mIsGradient) {
        if (!newer->mpGradientNew)
            return;
        if (mpGradientNew)
            mpGradientNew->Set(*newer->mpGradientNew);
        else
            mpGradientNew = detached_copy(*newer->mpGradientNew);
    } else {
        mColorNew = newer->mColorNew;
    }
}

bool ActionChangeGradient::IsMergableWith(Action* other)
{
    auto* const newer = dynamic_cast<ActionChangeGradient*>(other);
    return newer && newer->IsValid() && newer->mIsGradient == mIsGradient;
}

bool ActionChangeGradient::IsValid() const
{
    if (mIsGradient)
        return mpGradientOld && mpGradientNew && !(*mpGradientOld == *mpGradientNew);
    return mColorOld && mColorNew && *mColorOld != *mColorNew;
}
