#pragma once

#include <QMutex>
#include <QThread>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "parameters/callbacks.h"
#include "parameters/qmutex_log.h"
#include "parameters/scoped_guard.h"

class Action;

// The linear undo history of the open artwork. It owns every recorded action,
// knows which are applied (up to the current index) and which are undone
// (above it), merges a new action into the current one when both agree,
// refuses actions while recording is off, and keeps at most 30 actions,
// fewer when free memory runs short.
//
// Add may come from the GUI and the painter thread, Undo and Redo from the
// painter thread. The index and the list always change together under the
// stack's lock; an action being undone or redone runs without it, already
// counted at its new place, so an Add meanwhile sees a consistent history.
// The action Undo or Redo returns stays alive, even when an Add on another
// thread cuts it from the history, until the thread that got it calls Add,
// Clear, Undo or Redo.
class Actions
{
public:
    // The maximum number of actions kept.
    static constexpr int kMaxActions = 30;

    using MemoryFigure = std::function<std::uint64_t ()>;

    Actions();
    ~Actions();

    Actions(Actions const&) = delete;
    Actions& operator=(Actions const&) = delete;

    // Records a finished action and takes it over in every case. True when
    // it became a new step or was merged into the current one; false when it
    // was discarded (not valid, recording off) or when merging left the
    // current action with nothing to undo, which removes that action too.
    // A failure to store it deletes it and passes std::bad_alloc on.
    bool Add(std::unique_ptr<Action> action);
    // The same for an action handed over as a bare pointer.
    bool Add(Action* action);

    // Undoes the current action (Redo: redoes the first undone one) and
    // returns it; null when there was nothing to do or it failed, in which
    // case the user is told and the index is where it was.
    Action* Undo();
    Action* Redo();

    bool CanUndo();
    bool CanRedo();

    // Deletes every action; the recording counter and the callbacks stay.
    void Clear();
    // Clear, and the action last handed out by Undo or Redo too: for an
    // owner whose threads have all finished with the stack.
    void ClearAll();

    // false switches recording off, true back on; calls nest, and surplus
    // true calls leave recording on.
    void CreateNewActions(bool enable);
    bool CanCreateNewActions() const;

    // Drops about a fifth of the history, oldest first, never the current
    // action or an undone one. True when anything was dropped.
    bool RemoveOldestActions();
    // Before a large allocation: drops old actions, as Add's trim does,
    // until the free memory less bytes is back above the reserve, so that
    // the allocation never eats into it. True when anything was dropped.
    bool MakeRoom(std::uint64_t bytes);
    // Whether an allocation of bytes leaves the free memory above the
    // reserve without dropping anything.
    bool HasRoom(std::uint64_t bytes);

    Action* GetCurrentAction();
    Action* GetNextAction();
    Action* GetUndoAction();
    Action* GetRedoAction();
    Action* GetPreviousAction();

    void DisallowMergeWithCurrent();
    void AllowMergeWithCurrent();

    // The thread is where the callback runs; CALLBACKS_ANY_THREAD runs it on
    // whichever thread fires. Callbacks stay for the life of the stack.
    void AddOnActionAddedCallback(QThread* thread, std::function<void (Action*)> const& callback);
    void AddOnUndoCallback(QThread* thread, std::function<void ()> const& callback);
    void AddOnRedoCallback(QThread* thread, std::function<void ()> const& callback);

    int GetCount() const;
    int GetCurrentIndex() const;

    // Where the installed and the available memory are read (get_total_memory
    // and get_free_memory unless replaced).
    void SetMemoryFigures(MemoryFigure total, MemoryFigure free);

    // Free memory, in bytes, below which Add drops old actions: 0.2 GB up to
    // 4 GB installed, 0.075 GB more per further GB, at most 0.7 GB.
    static float MemoryReserve(std::uint64_t total);

private:
    void DeleteAction(std::unique_ptr<Action> action);
    void RemoveOldest(int count);
    bool TrimToMemoryReserve(std::uint64_t need = 0);
    // Under mMutex.
    bool RoomFor(std::uint64_t need);
    bool CanUndoLocked();
    bool CanRedoLocked();
    void Pin(Action* action);
    void Unpin();
    void ReleaseOwnPin();

    std::vector<std::unique_ptr<Action>> mActions;
    int mCurrent;
    int mNewActionsDisabled;
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED, Action*> mOnActionAdded;
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED> mOnUndo;
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED> mOnRedo;
    mutable QMutexLog mMutex;

    // One Undo or Redo at a time; never taken by Add.
    QMutex mUndoRedoMutex;
    // The action in Undo or Redo or last handed out by them, the thread that
    // asked, whether it is still running, and its owner once it has left the
    // history.
    Action* mpPinned;
    QThread* mpPinnedBy;
    bool mInFlight;
    std::unique_ptr<Action> mpRetired;

    MemoryFigure mTotalMemory;
    MemoryFigure mFreeMemory;
};

// Switches recording of new actions off for its lifetime; a null stack
// makes it do nothing.
class Actions_CreateNewActions_ScopedGuard : public ScopedGuard
{
public:
    explicit Actions_CreateNewActions_ScopedGuard(Actions* actions);
};
