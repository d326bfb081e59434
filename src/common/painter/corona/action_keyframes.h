#pragma once

#include <QMap>

#include <memory>
#include <set>

#include "animation/animation_manager.h"
#include "undo/action.h"

class Parameter;

// Stored keyframes by parameter and frame; the frame key is always the
// stored keyframe's own frame.
using KeyframeStore = QMap<Parameter*, QMap<int, std::shared_ptr<Keyframe>>>;

// The undo records of keyframe changes in the animation model. They keep
// complete copies (values, flag and both handles), so Undo and Redo bring
// keyframes back exactly as they were, hand-placed handles included.
//
// Undo and Redo hand their work to the GUI thread (at once when already
// there). The posted work holds shares of the action's frozen stores, never
// the action, so the undo stack may delete the action before the work runs.
// Stores are only filled before the action is handed to the stack.
class ActionAddKeyframes : public Action
{
public:
    // selectedFrames: the timeline's selected frames, emptied after every
    // Undo and Redo; not owned, may be null, must outlive the posted work.
    explicit ActionAddKeyframes(std::set<int>* selectedFrames);
    ActionAddKeyframes(ActionAddKeyframes const& other);
    ActionAddKeyframes& operator=(ActionAddKeyframes const&) = delete;
    ~ActionAddKeyframes() override;

    // The parameter's keyframe at frame (-1: the current frame) as it is
    // now, before or after the change; nothing when there is none.
    void StoreOldKeyframe(Parameter* parameter, int frame);
    void StoreNewKeyframe(Parameter* parameter, int frame);
    // A keyframe that is no longer in the model: what a move replaced.
    void StoreOldKeyframe(Parameter* parameter, Keyframe const& keyframe);

    void Undo() override;
    void Redo() override;
    void PrintName() const override {}
    int GetType() const override;
    int WorksOnLayerWithId() const override { return -1; }
    bool IsValid() const override;

    KeyframeStore const& GetOldKeyframes() const { return *mpKeyframesOld; }
    KeyframeStore const& GetNewKeyframes() const { return *mpKeyframesNew; }

    // The edit that made this record (0: none); a fields record only takes
    // in keyframes of its own edit.
    int mGestureId = 0;

private:
    std::shared_ptr<KeyframeStore> mpKeyframesOld;
    std::shared_ptr<KeyframeStore> mpKeyframesNew;
    std::set<int>* mpSelectedFrames;
};

class ActionRemoveKeyframes : public Action
{
public:
    ActionRemoveKeyframes();
    ActionRemoveKeyframes(ActionRemoveKeyframes const& other);
    ActionRemoveKeyframes& operator=(ActionRemoveKeyframes const&) = delete;
    ~ActionRemoveKeyframes() override;

    // The keyframe about to be removed (-1: the current frame).
    void StoreKeyframe(Parameter* parameter, int frame);

    void Undo() override;
    void Redo() override;
    void PrintName() const override {}
    int GetType() const override;
    int WorksOnLayerWithId() const override { return -1; }
    bool IsValid() const override;

    KeyframeStore const& GetKeyframes() const { return *mpKeyframes; }

private:
    std::shared_ptr<KeyframeStore> mpKeyframes;
};

// A drag of keyframes along the timeline: the removal at the origin frames
// and the addition at the destinations, kept as copies of the two parts.
class ActionMoveKeyframes : public Action
{
public:
    ActionMoveKeyframes();
    ~ActionMoveKeyframes() override;

    // Keeps a copy of a valid part; an invalid one changes nothing. The
    // given action stays the caller's.
    void SetRemoveAction(ActionRemoveKeyframes const* action);
    void SetAddAction(ActionAddKeyframes const* action);

    void Undo() override;
    void Redo() override;
    void PrintName() const override {}
    int GetType() const override;
    int WorksOnLayerWithId() const override { return -1; }
    bool IsValid() const override;

    ActionRemoveKeyframes const* GetRemoveAction() const { return mpActionRemove.get(); }
    ActionAddKeyframes const* GetAddAction() const { return mpActionAdd.get(); }

private:
    std::unique_ptr<ActionRemoveKeyframes> mpActionRemove;
    std::unique_ptr<ActionAddKeyframes> mpActionAdd;
};

// Shared by the keyframe actions and the field editor.
namespace keyframe_store {
// A private copy of the parameter's keyframe at frame (-1: current) put
// into store under its own frame; nothing when there is none.
void store(KeyframeStore& store, Parameter* parameter, int frame);
// Removes every keyframe the store lists from the animation model and
// drops the cached frames each removal reports.
void remove_all(KeyframeStore const& store);
// Sets every stored keyframe into the animation model, exactly as stored.
void set_all(KeyframeStore const& store);
bool same(KeyframeStore const& a, KeyframeStore const& b);
} // namespace keyframe_store
