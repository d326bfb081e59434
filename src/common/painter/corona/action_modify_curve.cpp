#include "common/painter/corona/action_modify_curve.h"

#include "common/painter/corona/corona_field_editor.h"
#include "common/painter/painter_qt_interface.h"
#include "parameters/exec_in_thread.h"

ActionModifyCurve::ActionModifyCurve(PainterQtInterface* painter, Parameter* parameter, int frame)
    : Action(ActionType::ACTION_MODIFY_CURVE)
    , mpRecord(std::make_shared<Record>())
    , mpPainter(painter)
{
    mpRecord->mpParameter = parameter;
    mpRecord->mFrame = frame;
}

ActionModifyCurve::~ActionModifyCurve() = default;

int ActionModifyCurve::GetType() const
{
    return ActionType::ACTION_MODIFY_CURVE;
}

void ActionModifyCurve::StoreCurve(Parameter* parameter, int frame, Curve& curve)
{
    curve.clear();
    AnimationManager* const animation = AnimationManager::GetInstance();
    if (frame == -1) {
        for (std::shared_ptr<Keyframe> const& key : animation->CopyKeyframes(parameter))
            curve.push_back(std::make_unique<Keyframe>(*key));
    } else if (std::shared_ptr<Keyframe> const key = animation->GetKeyframe(parameter, frame)) {
        curve.push_back(std::make_unique<Keyframe>(*key));
    }
}

void ActionModifyCurve::Start()
{
    std::shared_ptr<Record> const record = mpRecord;
    auto const capture = [record] { StoreCurve(record->mpParameter, record->mFrame, record->mCurveOld); };
    if (mpPainter)
        mpPainter->Exec(capture, "");
    else
        capture();
}

void ActionModifyCurve::Finish()
{
    std::shared_ptr<Record> const record = mpRecord;
    auto const capture = [record] { StoreCurve(record->mpParameter, record->mFrame, record->mCurveNew); };
    if (mpPainter)
        mpPainter->Exec(capture, "");
    else
        capture();
}

void ActionModifyCurve::ResetCurve(PainterQtInterface* painter, Record const& record, Curve const& curve)
{
    AnimationManager* const animation = AnimationManager::GetInstance();
    for (std::unique_ptr<Keyframe> const& stored : curve) {
        std::shared_ptr<Keyframe> const present = animation->GetKeyframe(record.mpParameter, stored->mFrame);
        if (!present)
            continue;
        // Stored keyframes are shared values: the present one is replaced,
        // then moved to the stored values, which keeps its flag and moves its
        // handles along.
        Keyframe adjusted = *present;
        if (!record.mMovedPoint) {
            adjusted.mHandleIn = stored->mHandleIn;
            adjusted.mHandleOut = stored->mHandleOut;
        }
        adjusted.mManualHandles = stored->mManualHandles;
        animation->StoreKeyframe(record.mpParameter, adjusted);
        animation->SetKeyframe(record.mpParameter, *stored, true);
    }
    if (!painter)
        return;
    // Only the painter pointer travels: the action may be gone when this runs.
    exec_in_gui_thread(
        [painter] {
            if (CoronaFieldEditor* const editor = painter->GetCoronaFieldEditor())
                editor->SetActive(true);
        },
        "");
}

void ActionModifyCurve::Undo()
{
    ResetCurve(mpPainter, *mpRecord, mpRecord->mCurveOld);
}

void ActionModifyCurve::Redo()
{
    ResetCurve(mpPainter, *mpRecord, mpRecord->mCurveNew);
}

bool ActionModifyCurve::IsValid() const
{
    Record const& r = *mpRecord;
    if (!r.mpParameter || r.mCurveOld.empty() || r.mCurveNew.empty())
        return false;
    if (r.mCurveOld.size() != r.mCurveNew.size())
        return true;
    for (std::size_t i = 0; i < r.mCurveOld.size(); ++i)
        if (*r.mCurveOld[i] != *r.mCurveNew[i])
            return true;
    return false;
}
