#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <vector>

#include "undo/action.h"

// What the test actions did, shared by all actions of one test.
struct ActionLog
{
    int destroyed = 0;
    // Ids of the actions, in the order their Undo or Redo ran; undone ids
    // negative (id must not be 0).
    std::vector<int> calls;
    std::vector<int> destroyedIds;
};

// Sets one int from "before" to "after", like a parameter change. It merges
// with a newer ValueAction on the same target by taking its "after" value,
// and is valid while the two values differ.
class ValueAction : public Action
{
public:
    ValueAction(ActionLog* log, int id, int* target, int before, int after, bool mergeable = true)
        : Action(ActionType::ACTION_CHANGE_PARAMETER)
        , mpLog(log)
        , mId(id)
        , mpTarget(target)
        , mBefore(before)
        , mAfter(after)
        , mMergeable(mergeable)
    {
    }

    ~ValueAction() override
    {
        if (mpLog) {
            ++mpLog->destroyed;
            mpLog->destroyedIds.push_back(mId);
        }
    }

    void Undo() override
    {
        if (mUndoFails)
            std::rethrow_exception(mUndoFails);
        *mpTarget = mBefore;
        mpLog->calls.push_back(-mId);
    }

    void Redo() override
    {
        if (mRedoFails)
            std::rethrow_exception(mRedoFails);
        *mpTarget = mAfter;
        mpLog->calls.push_back(mId);
    }

    void PrintName() const override {}
    int GetType() const override { return mType; }
    int WorksOnLayerWithId() const override { return -1; }

    void MergeWith(Action* other) override { mAfter = static_cast<ValueAction*>(other)->mAfter; }

    bool IsMergableWith(Action* other) override
    {
        auto* const value = dynamic_cast<ValueAction*>(other);
        return mMergeable && value && value->mMergeable && value->mpTarget == mpTarget;
    }

    bool IsValid() const override { return mBefore != mAfter; }

    ActionLog* mpLog;
    int mId;
    int* mpTarget;
    int mBefore;
    int mAfter;
    bool mMergeable;
    std::exception_ptr mUndoFails;
    std::exception_ptr mRedoFails;
};

// An action of a class that overrides neither IsMergableWith nor IsValid.
class PlainAction : public Action
{
public:
    explicit PlainAction(int type, ActionLog* log = nullptr)
        : Action(type)
        , mpLog(log)
    {
    }
    ~PlainAction() override
    {
        if (mpLog)
            ++mpLog->destroyed;
    }
    void Undo() override {}
    void Redo() override {}
    void PrintName() const override {}
    int GetType() const override { return mType; }
    int WorksOnLayerWithId() const override { return -1; }

    ActionLog* mpLog;
};
