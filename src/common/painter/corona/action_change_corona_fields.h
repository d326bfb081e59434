#pragma once

#include <memory>
#include <optional>
#include <unordered_set>

#include "undo/action.h"

class ActionAddKeyframes;
class BoundingBoxEditor;
class CoronaFieldEditor;
class CoronaFields;
class PainterQtInterface;

// The undo record of one edit of the Corona fields by the field editor: a
// copy of the field set before and after it, with the editor's state that
// belongs to the edit (count, selection, selection mode, the box editor) and
// the keyframes the same edit set.
//
// Threads: the editor's own state is read where the editor lives (the GUI
// thread); the field values where they are written (the painter thread,
// after the edits handed there). Undo and Redo write the values back on the
// calling thread and hand the editor's part to the GUI thread; that work
// holds its own copies and the painter, never the action, which the undo
// stack may delete first.
class ActionChangeCoronaFields : public Action
{
public:
    // The selection mode recorded while nothing is recorded yet.
    static constexpr int kNoSelection = 5;

    explicit ActionChangeCoronaFields(PainterQtInterface* painter);
    ~ActionChangeCoronaFields() override;
    ActionChangeCoronaFields(ActionChangeCoronaFields const&) = delete;
    ActionChangeCoronaFields& operator=(ActionChangeCoronaFields const&) = delete;

    // The state before the edit from the painter's editor, all on the
    // calling thread; clears the state after it.
    void Start();
    // The state after the edit.
    void Finish();
    // The two halves of Start and Finish, for callers that read the editor
    // and the fields on different threads.
    void StartEditorState(CoronaFieldEditor const& editor);
    void StartFields(CoronaFields const& fields);
    void FinishEditorState(CoronaFieldEditor const& editor);
    void FinishFields(CoronaFields const& fields);

    void Undo() override;
    void Redo() override;
    void PrintName() const override {}
    int GetType() const override;
    int WorksOnLayerWithId() const override { return -1; }
    void MergeWith(Action* other) override;
    bool IsMergableWith(Action* other) override;
    bool IsValid() const override;

    // Puts one recorded state back: the values into the editor's fields now,
    // the rest through the editor on the GUI thread.
    static void ResetCoronaFields(PainterQtInterface* painter, CoronaFields const* fields, std::optional<int> count,
                                  std::unordered_set<int> const& selectedFields, int selectionMode,
                                  std::shared_ptr<BoundingBoxEditor const> const& boundingBoxEditor);

    PainterQtInterface* const mpPainter;
    std::unique_ptr<CoronaFields> mpCoronaFieldsOld;
    std::unique_ptr<CoronaFields> mpCoronaFieldsNew;
    std::optional<int> mCountOld;
    std::optional<int> mCountNew;
    std::unordered_set<int> mSelectedFieldsOld;
    std::unordered_set<int> mSelectedFieldsNew;
    // The editor's selection mode.
    int mSnapTypeOld = kNoSelection;
    int mSnapTypeNew = kNoSelection;
    // Frozen copies, shared with the posted editor update.
    std::shared_ptr<BoundingBoxEditor const> mpBoundingBoxEditorOld;
    std::shared_ptr<BoundingBoxEditor const> mpBoundingBoxEditorNew;
    std::unique_ptr<ActionAddKeyframes> mpActionKeyframes;
    // The edit this record belongs to (0: none); only keyframes of the same
    // edit are taken in.
    int mGestureId = 0;

private:
    CoronaFieldEditor* Editor() const;
};
