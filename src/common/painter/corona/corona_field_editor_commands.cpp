// The field editor's commands: adding, deleting, the clipboard, zoom and
// randomize.

#include "common/painter/corona/corona_field_editor.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>

#include "animation/animation_manager.h"
#include "common/core/messages.h"
#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/corona_fields.h"
#include "common/painter/painter_qt_interface.h"
#include "common/painter/tools/brush_corona.h"
#include "parameters/exec_in_thread.h"
#include "parameters/parameter_coord.h"
#include "parameters/parameter_number.h"

namespace {

namespace CommandIds = CoronaFieldsParameterIds;
namespace CommandMode = CoronaFieldEditor_SelectionMode;
namespace CommandState = CoronaFieldEditor_EditState;

constexpr int kMaxFields = CoronaFields::FIELD_COUNT;

// The cached picture of the current frame no longer shows the fields.
void drop_frame_for_command(PainterQtInterface* painter)
{
    AnimationManager::GetInstance()->InvalidateCurrentFrame();
    if (BrushCorona* const brush = painter ? painter->GetBrushCorona() : nullptr)
        brush->mHighQuality = false;
}

void offset_position(CoronaField& field, float dx, float dy)
{
    if (ParameterCoord2f* const pos = field.mpParameters->GetCoord2f(CommandIds::FIELD_POS)) {
        pos->mValue = Coord2d<float>(pos->mValue.x + dx, pos->mValue.y + dy);
        pos->OnChange();
    }
}

void scale_stored_distances(CoronaField& field, float factor)
{
    for (CommandIds::Enum id : {CommandIds::FIELD_MASS, CommandIds::FIELD_DIST_Z, CommandIds::FIELD_DIST_LENGTH})
        if (ParameterFloat* const p = field.mpParameters->GetFloat(id))
            p->SetOutputValue(p->mValue * factor);
}

} // namespace

void CoronaFieldEditor::WriteCount(int n)
{
    CoronaFields* const fields = mpCoronaFields;
    EditFields([fields, n] {
        fields->mpParameters->GetInt(CommandIds::COUNT)->SetOutputValue(n);
        fields->mpParameters->UpdateTargetVars();
    });
}

void CoronaFieldEditor::AddField()
{
    if (!mpCoronaFields || mpCoronaFields->mCount + 1 > kMaxFields)
        return;
    BeginFieldsAction();
    int const added = mpCoronaFields->mCount;
    WriteCount(added + 1);
    mpBoundingBoxEditor.reset();
    mSelected = {added};
    mSelectionMode = CommandMode::CENTRE;
    mEditState = CommandState::IDLE;
    mOnSelectionChanged.Process("", mSelected);
    EndFieldsAction();
}

void CoronaFieldEditor::DeleteFields()
{
    if (!mpCoronaFields)
        return;
    BeginFieldsAction();
    if (!mSelected.empty()) {
        CoronaFields* const fields = mpCoronaFields;
        std::unordered_set<int> const selected = mSelected;
        EditFields([fields, selected] { fields->RemoveFields(selected); });
        ClearSelection();
    } else if (mpCoronaFields->mCount > 0) {
        WriteCount(mpCoronaFields->mCount - 1);
    }
    EndFieldsAction();
}

void CoronaFieldEditor::SetFieldCount(int n)
{
    if (!mpCoronaFields || n == mpCoronaFields->mCount)
        return;
    BeginFieldsAction();
    WriteCount(n);
    ClearSelection();
    EndFieldsAction();
}

bool CoronaFieldEditor::SelectAll(Mouse const& mouse)
{
    if (!mpCoronaFields)
        return false;
    int const count = std::min(mpCoronaFields->mCount, kMaxFields);
    if (count <= 0 || std::size_t(count) == mSelected.size())
        return false;
    BeginFieldsAction();
    mSelected.clear();
    for (int i = 0; i < count; ++i)
        mSelected.insert(i);
    UpdateSelectionMode();
    UpdateBoundingBoxEditor(mouse);
    if (mSelectionMode == CommandMode::SEVERAL)
        mEditState = CommandState::BOX;
    EndFieldsAction();
    mOnSelectionChanged.Process("", mSelected);
    return true;
}

void CoronaFieldEditor::CopyToClipboard()
{
    mClipboardFromCut = false;
    mPasteCount = 0;
    mClipboard.clear();
    for (int position : mSelected)
        if (IsActivePosition(position))
            mClipboard.push_back(mpCoronaFields->FieldAt(position));
}

bool CoronaFieldEditor::CopyFields()
{
    if (!HasSelectedFields())
        return false;
    CopyToClipboard();
    return true;
}

bool CoronaFieldEditor::CopyField()
{
    if (!mpCoronaFields || mSelected.size() != 1 || mSelectionMode > CommandMode::MASS)
        return false;
    CopyToClipboard();
    return true;
}

bool CoronaFieldEditor::CutFields()
{
    if (!CopyFields())
        return false;
    mClipboardFromCut = true;
    DeleteFields();
    return true;
}

bool CoronaFieldEditor::PasteFields(Mouse const& mouse)
{
    if (!mpCoronaFields || mClipboard.empty())
        return false;
    int const count = mpCoronaFields->mCount;
    int const n = count + int(mClipboard.size());
    if (n > kMaxFields) {
        QString const text =
            QCoreApplication::translate("CoronaFieldEditor", "Maximum number of fields is %1.").arg(kMaxFields);
        exec_in_gui_thread([text] { show_info(text); }, "");
        return false;
    }
    float const o = 20.0f * float(mPasteCount + (mClipboardFromCut ? 0 : 1));
    ++mPasteCount;
    BeginFieldsAction();
    CoronaFields* const fields = mpCoronaFields;
    std::vector<CoronaField> const copies = mClipboard;
    PainterQtInterface* const painter = mpPainter;
    EditFields([fields, copies, count, o, painter] {
        drop_frame_for_command(painter);
        for (std::size_t j = 0; j < copies.size(); ++j) {
            CoronaField& slot = fields->FieldAt(count + int(j));
            slot.CopyParametersFrom(copies[j]);
            offset_position(slot, o, -o);
        }
    });
    mSelected.clear();
    for (std::size_t j = 0; j < mClipboard.size(); ++j)
        mSelected.insert(count + int(j));
    WriteCount(n);
    UpdateSelectionMode();
    UpdateBoundingBoxEditor(mouse);
    if (mSelectionMode == CommandMode::SEVERAL)
        mEditState = CommandState::BOX;
    EndFieldsAction();
    mOnSelectionChanged.Process("", mSelected);
    return true;
}

bool CoronaFieldEditor::DuplicateFields(Mouse const& mouse)
{
    return CopyFields() && PasteFields(mouse);
}

bool CoronaFieldEditor::PasteFieldValues()
{
    if (!mpCoronaFields || mSelected.size() != 1 || mClipboard.size() != 1
        || !IsActivePosition(GetFirstSelectedField()))
        return false;
    CoronaField& target = mpCoronaFields->FieldAt(GetFirstSelectedField());
    CoronaField const& source = mClipboard.front();
    CommandIds::Enum const ids[] = {CommandIds::FIELD_MASS, CommandIds::FIELD_DIST_Z, CommandIds::FIELD_DIST_LENGTH};
    bool same = true;
    for (CommandIds::Enum id : ids)
        same = same && target.HasSameValueAs(source, id);
    if (same)
        return false;
    BeginFieldsAction();
    auto const copy = std::make_shared<CoronaField>(source);
    CoronaField* const slot = &target;
    EditFields([slot, copy, ids] {
        for (CommandIds::Enum id : ids) {
            Parameter* const mine = slot->mpParameters->GetParameter(id);
            Parameter* const theirs = copy->mpParameters->GetParameter(id);
            if (mine && theirs)
                mine->CopyValueFrom(theirs);
        }
    });
    if (AnimationManager::GetInstance()->mAutoKeyframe)
        SetKeyframes();
    EndFieldsAction();
    return true;
}

void CoronaFieldEditor::ZoomFields(int steps)
{
    // Without an active field there is no centre to zoom about.
    if (!mpCoronaFields || steps == 0 || !mEditingEnabled || mpCoronaFields->mCount <= 0)
        return;
    CoronaFields* const fields = mpCoronaFields;
    PainterQtInterface* const painter = mpPainter;
    EditFields([fields, steps, painter] {
        drop_frame_for_command(painter);
        Coord2d<float> const c = fields->GetFieldsCentre();
        float const f = steps > 0 ? 0.95f : 1.05f;
        float const g = steps > 0 ? 0.9025f : 1.1025f;
        for (int step = 0; step < std::abs(steps); ++step)
            for (int i = 0; i < CoronaFields::FIELD_COUNT; ++i) {
                CoronaField& field = fields->mpFields[i];
                if (ParameterCoord2f* const pos = field.mpParameters->GetCoord2f(CommandIds::FIELD_POS)) {
                    pos->mValue = Coord2d<float>(c.x + f * (pos->mValue.x - c.x), c.y + f * (pos->mValue.y - c.y));
                    pos->OnChange();
                }
                scale_stored_distances(field, g);
            }
    });
    mFieldsModified = true;
}

void CoronaFieldEditor::RandomizeFields()
{
    Canvas* const canvas = mpPainter ? mpPainter->GetCanvas() : nullptr;
    if (!mpCoronaFields || !canvas)
        return;
    CoronaFields* const fields = mpCoronaFields;
    int const w = int(canvas->GetWidth()), h = int(canvas->GetHeight());
    EditFields([fields, w, h] { fields->Randomize(w, h); });
}
