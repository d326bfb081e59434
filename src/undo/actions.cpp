#include "undo/actions.h"
#include "undo/record_pages.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <memory>

#include "common/painter/images/system_memory.h"
#include "common/core/messages.h"
#include "undo/action.h"
#include "undo/memory_manager.h"

Actions::Actions()
    : mCurrent(-1)
    , mNewActionsDisabled(0)
    , mMutex("Actions_mutex", QMutex::Recursive)
    , mpPinned(nullptr)
    , mpPinnedBy(nullptr)
    , mInFlight(false)
    , mTotalMemory(get_total_memory)
    , mFreeMemory(get_free_memory)
{
}

Actions::~Actions()
{
    MemoryManager::GetInstance()->Unregister(this);
    // Before the rest of the stack goes, as they always have.
    mActions.clear();
}

bool Actions::Add(Action* action)
{
    return Add(std::unique_ptr<Action>(action));
}

bool Actions::Add(std::unique_ptr<Action> added)
{
    if (!added)
        return false;
    Action* reported = nullptr;
    bool result = false;
    {
        QMutexLocker lock(&mMutex);
        ReleaseOwnPin();
        if (!added->IsValid() || mNewActionsDisabled > 0)
            return false;

        while (static_cast<int>(mActions.size()) - 1 > mCurrent) {
            std::unique_ptr<Action> last = std::move(mActions.back());
            mActions.pop_back();
            DeleteAction(std::move(last));
        }

        Action* const current = GetCurrentAction();
        if (current && current->mOpenForMerging && current->IsMergableWith(added.get())) {
            current->MergeWith(added.get());
            added.reset();
            if (current->IsValid()) {
                result = true;
                reported = current;
            } else {
                // Changed and changed back: nothing left to undo.
                std::unique_ptr<Action> emptied = std::move(mActions.back());
                mActions.pop_back();
                --mCurrent;
                DeleteAction(std::move(emptied));
            }
        } else {
            reported = added.get();
            mActions.push_back(std::move(added));
            ++mCurrent;
            reported->PrintName();
            result = true;
        }
    }

    if (reported)
        mOnActionAdded.Process("", reported);

    {
        QMutexLocker lock(&mMutex);
        if (static_cast<int>(mActions.size()) > kMaxActions)
            RemoveOldest(static_cast<int>(mActions.size()) - kMaxActions);
    }

    if (result)
        TrimToMemoryReserve();
    return result;
}

Action* Actions::Undo()
{
    QMutexLocker serial(&mUndoRedoMutex);
    Action* action = nullptr;
    {
        QMutexLocker lock(&mMutex);
        Unpin();
        if (!CanUndoLocked())
            return nullptr;
        // Counted as undone before it runs, so that an Add meanwhile cuts it
        // rather than building on top of it.
        action = mActions[mCurrent].get();
        Pin(action);
        --mCurrent;
        DisallowMergeWithCurrent();
    }

    auto restore = [this, action] {
        QMutexLocker lock(&mMutex);
        mInFlight = false;
        // Unless an Add has moved the history on meanwhile.
        int const next = mCurrent + 1;
        if (next < static_cast<int>(mActions.size()) && mActions[next].get() == action)
            mCurrent = next;
    };
    try {
        action->Undo();
        action->PrintName();
    } catch (std::exception const& e) {
        restore();
        // A box shown on this thread may run events; none of them must find
        // undo and redo still taken.
        serial.unlock();
        show_exception_error(e, QCoreApplication::translate("Actions", "Unable to undo your action."));
        return nullptr;
    } catch (...) {
        restore();
        throw;
    }

    {
        QMutexLocker lock(&mMutex);
        mInFlight = false;
    }
    // Listeners run with no lock of the stack held, as after Redo: one that
    // undoes or redoes again must not find this call still holding it.
    serial.unlock();
    mOnUndo.Process("");
    return action;
}

Action* Actions::Redo()
{
    QMutexLocker serial(&mUndoRedoMutex);
    Action* action = nullptr;
    {
        QMutexLocker lock(&mMutex);
        Unpin();
        if (!CanRedoLocked())
            return nullptr;
        ++mCurrent;
        action = mActions[mCurrent].get();
        Pin(action);
        // Closed before it runs: nothing may merge into a half-redone action.
        action->mOpenForMerging = false;
    }

    auto restore = [this, action] {
        QMutexLocker lock(&mMutex);
        mInFlight = false;
        if (mCurrent >= 0 && mCurrent < static_cast<int>(mActions.size()) && mActions[mCurrent].get() == action)
            --mCurrent;
    };
    try {
        action->Redo();
        action->PrintName();
    } catch (std::exception const& e) {
        restore();
        serial.unlock();
        show_exception_error(e, QCoreApplication::translate("Actions", "Unable to redo your action."));
        return nullptr;
    } catch (...) {
        restore();
        throw;
    }

    {
        QMutexLocker lock(&mMutex);
        mInFlight = false;
    }
    serial.unlock();
    mOnRedo.Process("");
    return action;
}

bool Actions::CanUndo()
{
    QMutexLocker lock(&mMutex);
    return CanUndoLocked();
}

bool Actions::CanRedo()
{
    QMutexLocker lock(&mMutex);
    return CanRedoLocked();
}

bool Actions::CanUndoLocked()
{
    int const count = static_cast<int>(mActions.size());
    if (mCurrent >= count)
        mCurrent = count - 1;
    return mCurrent >= 0;
}

bool Actions::CanRedoLocked()
{
    int const count = static_cast<int>(mActions.size());
    if (mCurrent >= count) {
        mCurrent = count - 1;
        return false;
    }
    return mCurrent < count - 1;
}

void Actions::Clear()
{
    QMutexLocker lock(&mMutex);
    ReleaseOwnPin();
    std::vector<std::unique_ptr<Action>> actions;
    actions.swap(mActions);
    mCurrent = -1;
    for (std::unique_ptr<Action>& action : actions)
        DeleteAction(std::move(action));
}

void Actions::ClearAll()
{
    Clear();
    std::unique_ptr<Action> retired;
    {
        QMutexLocker lock(&mMutex);
        retired = std::move(mpRetired);
        mpPinned = nullptr;
        mpPinnedBy = nullptr;
    }
}

void Actions::CreateNewActions(bool enable)
{
    QMutexLocker lock(&mMutex);
    if (enable)
        mNewActionsDisabled = std::max(0, mNewActionsDisabled - 1);
    else
        ++mNewActionsDisabled;
}

bool Actions::CanCreateNewActions() const
{
    QMutexLocker lock(&mMutex);
    return mNewActionsDisabled == 0;
}

bool Actions::RemoveOldestActions()
{
    QMutexLocker lock(&mMutex);
    int const count = static_cast<int>(mActions.size());
    int n = static_cast<int>(std::lround(static_cast<float>(count) * 0.2f));
    if (n == 0)
        n = 1;
    if (n > mCurrent)
        n = mCurrent;
    if (mCurrent <= 1 || count <= 1)
        return false;
    RemoveOldest(n);
    return true;
}

Action* Actions::GetCurrentAction()
{
    QMutexLocker lock(&mMutex);
    if (mCurrent >= 0 && mCurrent < static_cast<int>(mActions.size()))
        return mActions[mCurrent].get();
    return nullptr;
}

Action* Actions::GetNextAction()
{
    QMutexLocker lock(&mMutex);
    if (mCurrent >= -1 && mCurrent + 1 < static_cast<int>(mActions.size()))
        return mActions[mCurrent + 1].get();
    return nullptr;
}

Action* Actions::GetUndoAction()
{
    QMutexLocker lock(&mMutex);
    return CanUndoLocked() ? mActions[mCurrent].get() : nullptr;
}

Action* Actions::GetRedoAction()
{
    QMutexLocker lock(&mMutex);
    return CanRedoLocked() ? mActions[mCurrent + 1].get() : nullptr;
}

Action* Actions::GetPreviousAction()
{
    QMutexLocker lock(&mMutex);
    if (mCurrent >= 1 && mCurrent <= static_cast<int>(mActions.size()))
        return mActions[mCurrent - 1].get();
    return nullptr;
}

void Actions::DisallowMergeWithCurrent()
{
    QMutexLocker lock(&mMutex);
    if (Action* const current = GetCurrentAction())
        current->mOpenForMerging = false;
}

void Actions::AllowMergeWithCurrent()
{
    QMutexLocker lock(&mMutex);
    if (Action* const current = GetCurrentAction())
        current->mOpenForMerging = true;
}

void Actions::AddOnActionAddedCallback(QThread* thread, std::function<void (Action*)> const& callback)
{
    QMutexLocker lock(&mMutex);
    mOnActionAdded.Add(thread, callback);
}

void Actions::AddOnUndoCallback(QThread* thread, std::function<void ()> const& callback)
{
    QMutexLocker lock(&mMutex);
    mOnUndo.Add(thread, callback);
}

void Actions::AddOnRedoCallback(QThread* thread, std::function<void ()> const& callback)
{
    QMutexLocker lock(&mMutex);
    mOnRedo.Add(thread, callback);
}

int Actions::GetCount() const
{
    QMutexLocker lock(&mMutex);
    return static_cast<int>(mActions.size());
}

int Actions::GetCurrentIndex() const
{
    QMutexLocker lock(&mMutex);
    return mCurrent;
}

void Actions::SetMemoryFigures(MemoryFigure total, MemoryFigure free)
{
    QMutexLocker lock(&mMutex);
    mTotalMemory = std::move(total);
    mFreeMemory = std::move(free);
}

float Actions::MemoryReserve(std::uint64_t total)
{
    float const gb = static_cast<float>(total) * 1e-9f;
    float const r = std::min(std::max((gb - 4.0f) * 0.075f + 0.2f, 0.2f), 0.7f);
    return r * 1e9f;
}

void Actions::DeleteAction(std::unique_ptr<Action> action)
{
    // The action in Undo or Redo, or just handed out by them, outlives its
    // place in the history while the thread that got it may still use it.
    if (action.get() == mpPinned)
        mpRetired = std::move(action);
}

void Actions::RemoveOldest(int count)
{
    std::vector<std::unique_ptr<Action>> removed(std::make_move_iterator(mActions.begin()),
                                                 std::make_move_iterator(mActions.begin() + count));
    mActions.erase(mActions.begin(), mActions.begin() + count);
    mCurrent = std::max(-1, mCurrent - count);
    for (std::unique_ptr<Action>& action : removed)
        DeleteAction(std::move(action));
}

bool Actions::MakeRoom(std::uint64_t bytes)
{
    return TrimToMemoryReserve(bytes);
}

bool Actions::HasRoom(std::uint64_t bytes)
{
    QMutexLocker lock(&mMutex);
    return RoomFor(bytes);
}

bool Actions::RoomFor(std::uint64_t need)
{
    std::uint64_t const total = mTotalMemory();
    if (total == kUnknownTotalMemory)
        return true;
    // An unknown figure is never taken for a shortage.
    std::uint64_t const free = mFreeMemory();
    return free == kUnknownFreeMemory
           || static_cast<float>(free) - static_cast<float>(need) >= MemoryReserve(total);
}

bool Actions::TrimToMemoryReserve(std::uint64_t need)
{
    QMutexLocker lock(&mMutex);
    if (mTotalMemory() == kUnknownTotalMemory)
        return false;
    auto enough = [this, need] { return RoomFor(need); };
    if (enough())
        return false;
    // The pages kept for the next record go before any step does.
    if (RecordPages::KeptBytes() > 0) {
        RecordPages::Release();
        if (enough())
            return false;
    }
    bool dropped = false;
    while (mActions.size() >= 2 && mCurrent > 0) {
        RemoveOldest(1);
        dropped = true;
        if (enough())
            break;
    }
    return dropped;
}

void Actions::Pin(Action* action)
{
    mpPinned = action;
    mpPinnedBy = QThread::currentThread();
    mInFlight = true;
}

void Actions::Unpin()
{
    mpPinned = nullptr;
    mpPinnedBy = nullptr;
    mpRetired.reset();
}

void Actions::ReleaseOwnPin()
{
    // The thread that got the action calls again: it is done with it.
    if (mpPinned && !mInFlight && mpPinnedBy == QThread::currentThread())
        Unpin();
}

Actions_CreateNewActions_ScopedGuard::Actions_CreateNewActions_ScopedGuard(Actions* actions)
    : ScopedGuard([actions] {
        if (actions)
            actions->CreateNewActions(true);
    })
{
    if (actions)
        actions->CreateNewActions(false);
}
