#include "common/painter/corona/action_change_corona_fields.h"

#include <utility>

#include "common/painter/corona/action_keyframes.h"
#include "common/painter/corona/corona_field_editor.h"
#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/layers/corona_fields.h"
#include "common/painter/painter_qt_interface.h"
#include "parameters/exec_in_thread.h"
#include "parameters/parameter_number.h"
#include "undo/action_type.h"

namespace {

std::optional<int> count_of(CoronaFields const& fields)
{
    return fields.mpParameters->GetInt(CoronaFieldsParameterIds::COUNT)->mValue;
}

std::shared_ptr<BoundingBoxEditor const> box_of(CoronaFieldEditor const& editor)
{
    if (!editor.HasBoundingBoxEditor())
        return nullptr;
    return std::make_shared<BoundingBoxEditor const>(*editor.GetBoundingBoxEditor());
}

} // namespace

ActionChangeCoronaFields::ActionChangeCoronaFields(PainterQtInterface* painter)
    : Action(ActionType::ACTION_CHANGE_CORONA_FIELDS)
    , mpPainter(painter)
{
}

ActionChangeCoronaFields::~ActionChangeCoronaFields() = default;

int ActionChangeCoronaFields::GetType() const
{
    return ActionType::ACTION_CHANGE_CORONA_FIELDS;
}

CoronaFieldEditor* ActionChangeCoronaFields::Editor() const
{
    return mpPainter ? mpPainter->GetCoronaFieldEditor() : nullptr;
}

void ActionChangeCoronaFields::Start()
{
    CoronaFieldEditor* const editor = Editor();
    if (!editor)
        return;
    if (CoronaFields const* const fields = editor->GetCoronaFields())
        StartFields(*fields);
    StartEditorState(*editor);
}

void ActionChangeCoronaFields::Finish()
{
    CoronaFieldEditor* const editor = Editor();
    if (!editor)
        return;
    if (CoronaFields const* const fields = editor->GetCoronaFields())
        FinishFields(*fields);
    FinishEditorState(*editor);
}

void ActionChangeCoronaFields::StartFields(CoronaFields const& fields)
{
    mpCoronaFieldsOld = std::make_unique<CoronaFields>(fields);
    mCountOld = count_of(fields);
    mpCoronaFieldsNew.reset();
}

void ActionChangeCoronaFields::StartEditorState(CoronaFieldEditor const& editor)
{
    mSelectedFieldsOld = editor.GetSelectedFields();
    mSnapTypeOld = editor.GetSelectionMode();
    mpBoundingBoxEditorOld = box_of(editor);
    mSelectedFieldsNew.clear();
    mSnapTypeNew = kNoSelection;
    mpBoundingBoxEditorNew.reset();
}

void ActionChangeCoronaFields::FinishFields(CoronaFields const& fields)
{
    mpCoronaFieldsNew = std::make_unique<CoronaFields>(fields);
    mCountNew = count_of(fields);
}

void ActionChangeCoronaFields::FinishEditorState(CoronaFieldEditor const& editor)
{
    mSelectedFieldsNew = editor.GetSelectedFields();
    mSnapTypeNew = editor.GetSelectionMode();
    mpBoundingBoxEditorNew = box_of(editor);
}

void ActionChangeCoronaFields::ResetCoronaFields(PainterQtInterface* painter, CoronaFields const* fields,
                                                 std::optional<int> count,
                                                 std::unordered_set<int> const& selectedFields, int selectionMode,
                                                 std::shared_ptr<BoundingBoxEditor const> const& boundingBoxEditor)
{
    CoronaFieldEditor* const editor = painter ? painter->GetCoronaFieldEditor() : nullptr;
    if (editor && fields)
        if (CoronaFields* const live = editor->GetCoronaFields())
            live->CopyFieldsFrom(*fields);
    if (!painter)
        return;
    // Copies only: the action may be gone when this runs.
    std::unordered_set<int> const selected = selectedFields;
    exec_in_gui_thread(
        [painter, count, selected, selectionMode, boundingBoxEditor] {
            CoronaFieldEditor* const editor = painter->GetCoronaFieldEditor();
            if (!editor)
                return;
            editor->SetActive(true);
            CoronaFields* const live = editor->GetCoronaFields();
            if (live && count) {
                live->mpParameters->GetInt(CoronaFieldsParameterIds::COUNT)->SetOutputValue(*count);
                live->mpParameters->UpdateTargetVars();
            }
            editor->SetSelectedFields(selected);
            editor->SetSelectionMode(selectionMode);
            editor->SetBoundingBoxEditor(boundingBoxEditor.get());
            editor->UpdateEditState();
        },
        "");
}

void ActionChangeCoronaFields::Undo()
{
    ResetCoronaFields(mpPainter, mpCoronaFieldsOld.get(), mCountOld, mSelectedFieldsOld, mSnapTypeOld,
                      mpBoundingBoxEditorOld);
    if (mpActionKeyframes)
        mpActionKeyframes->Undo();
}

void ActionChangeCoronaFields::Redo()
{
    ResetCoronaFields(mpPainter, mpCoronaFieldsNew.get(), mCountNew, mSelectedFieldsNew, mSnapTypeNew,
                      mpBoundingBoxEditorNew);
    if (mpActionKeyframes)
        mpActionKeyframes->Redo();
}

bool ActionChangeCoronaFields::IsValid() const
{
    if (!mpCoronaFieldsOld || !mpCoronaFieldsNew || !mCountOld || !mCountNew)
        return false;
    if (!mpCoronaFieldsOld->HasSameValuesAs(*mpCoronaFieldsNew))
        return true;
    if (*mCountOld != *mCountNew)
        return true;
    // Iteration order counts: the editor's first selected field is the one
    // a single drag works on.
    if (mSelectedFieldsOld.size() != mSelectedFieldsNew.size())
        return true;
    for (auto a = mSelectedFieldsOld.begin(), b = mSelectedFieldsNew.begin(); a != mSelectedFieldsOld.end(); ++a, ++b)
        if (*a != *b)
            return true;
    if (mSnapTypeOld != mSnapTypeNew)
        return true;
    if (!mpBoundingBoxEditorOld && !mpBoundingBoxEditorNew)
        return false;
    if (!mpBoundingBoxEditorOld || !mpBoundingBoxEditorNew)
        return true;
    return mpBoundingBoxEditorOld->mPivot.x != mpBoundingBoxEditorNew->mPivot.x
           || mpBoundingBoxEditorOld->mPivot.y != mpBoundingBoxEditorNew->mPivot.y;
}

bool ActionChangeCoronaFields::IsMergableWith(Action* other)
{
    auto* const keys = dynamic_cast<ActionAddKeyframes*>(other);
    return !mpActionKeyframes && keys && keys->IsValid() && mGestureId != 0 && keys->mGestureId == mGestureId;
}

void ActionChangeCoronaFields::MergeWith(Action* other)
{
    if (auto* const keys = dynamic_cast<ActionAddKeyframes*>(other))
        mpActionKeyframes = std::make_unique<ActionAddKeyframes>(*keys);
}
