#include "common/painter/corona/action_keyframes.h"

#include <utility>

#include "parameters/exec_in_thread.h"
#include "undo/action_type.h"

namespace keyframe_store {

void store(KeyframeStore& store, Parameter* parameter, int frame)
{
    std::shared_ptr<Keyframe> const key = AnimationManager::GetInstance()->GetKeyframe(parameter, frame);
    if (!key)
        return;
    store[parameter][key->mFrame] = std::make_shared<Keyframe>(*key);
}

void remove_all(KeyframeStore const& store)
{
    AnimationManager* const animation = AnimationManager::GetInstance();
    for (auto p = store.constBegin(); p != store.constEnd(); ++p)
        for (auto k = p->constBegin(); k != p->constEnd(); ++k) {
            AnimationManager::FrameRange const range = animation->RemoveKeyframe(p.key(), k.key());
            animation->mFrameCache.RemoveFrames(range.first, range.second);
        }
}

void set_all(KeyframeStore const& store)
{
    AnimationManager* const animation = AnimationManager::GetInstance();
    for (auto p = store.constBegin(); p != store.constEnd(); ++p)
        for (std::shared_ptr<Keyframe> const& key : *p)
            animation->SetKeyframe(p.key(), *key, true);
    // Setting a keyframe may re-derive the handles of those set before it:
    // the stored ones are written back as they were.
    for (auto p = store.constBegin(); p != store.constEnd(); ++p)
        for (std::shared_ptr<Keyframe> const& key : *p)
            animation->StoreKeyframe(p.key(), *key);
}

bool same(KeyframeStore const& a, KeyframeStore const& b)
{
    if (a.size() != b.size())
        return false;
    for (auto p = a.constBegin(); p != a.constEnd(); ++p) {
        auto const other = b.constFind(p.key());
        if (other == b.constEnd() || other->size() != p->size())
            return false;
        for (auto k = p->constBegin(); k != p->constEnd(); ++k) {
            std::shared_ptr<Keyframe> const o = other->value(k.key());
            if (!o || *o != **k)
                return false;
        }
    }
    return true;
}

} // namespace keyframe_store

namespace {

std::shared_ptr<KeyframeStore> deep_copy(KeyframeStore const& from)
{
    auto copy = std::make_shared<KeyframeStore>();
    for (auto p = from.constBegin(); p != from.constEnd(); ++p)
        for (auto k = p->constBegin(); k != p->constEnd(); ++k)
            (*copy)[p.key()][k.key()] = std::make_shared<Keyframe>(**k);
    return copy;
}

// Removes one store's keyframes, sets the other's, empties the selected
// frames; on the GUI thread, holding only the frozen stores.
void exchange_keyframes(std::shared_ptr<KeyframeStore const> const& remove, std::shared_ptr<KeyframeStore const> const& set,
              std::set<int>* selectedFrames)
{
    exec_in_gui_thread(
        [remove, set, selectedFrames] {
            if (remove)
                keyframe_store::remove_all(*remove);
            if (set)
                keyframe_store::set_all(*set);
            if (selectedFrames)
                selectedFrames->clear();
        },
        "");
}

} // namespace

// Add.

ActionAddKeyframes::ActionAddKeyframes(std::set<int>* selectedFrames)
    : Action(ActionType::ACTION_ADD_KEYFRAMES)
    , mpKeyframesOld(std::make_shared<KeyframeStore>())
    , mpKeyframesNew(std::make_shared<KeyframeStore>())
    , mpSelectedFrames(selectedFrames)
{
}

ActionAddKeyframes::ActionAddKeyframes(ActionAddKeyframes const& other)
    : Action(other)
    , mGestureId(other.mGestureId)
    , mpKeyframesOld(deep_copy(*other.mpKeyframesOld))
    , mpKeyframesNew(deep_copy(*other.mpKeyframesNew))
    , mpSelectedFrames(other.mpSelectedFrames)
{
    mOpenForMerging = true;
}

ActionAddKeyframes::~ActionAddKeyframes() = default;

int ActionAddKeyframes::GetType() const
{
    return ActionType::ACTION_ADD_KEYFRAMES;
}

void ActionAddKeyframes::StoreOldKeyframe(Parameter* parameter, int frame)
{
    keyframe_store::store(*mpKeyframesOld, parameter, frame);
}

void ActionAddKeyframes::StoreOldKeyframe(Parameter* parameter, Keyframe const& keyframe)
{
    (*mpKeyframesOld)[parameter][keyframe.mFrame] = std::make_shared<Keyframe>(keyframe);
}

void ActionAddKeyframes::StoreNewKeyframe(Parameter* parameter, int frame)
{
    keyframe_store::store(*mpKeyframesNew, parameter, frame);
}

void ActionAddKeyframes::Undo()
{
    exchange_keyframes(mpKeyframesNew, mpKeyframesOld, mpSelectedFrames);
}

void ActionAddKeyframes::Redo()
{
    exchange_keyframes(mpKeyframesOld, mpKeyframesNew, mpSelectedFrames);
}

bool ActionAddKeyframes::IsValid() const
{
    if (mpKeyframesOld->isEmpty())
        return !mpKeyframesNew->isEmpty();
    return !keyframe_store::same(*mpKeyframesOld, *mpKeyframesNew);
}

// Remove.

ActionRemoveKeyframes::ActionRemoveKeyframes()
    : Action(ActionType::ACTION_REMOVE_KEYFRAMES)
    , mpKeyframes(std::make_shared<KeyframeStore>())
{
}

ActionRemoveKeyframes::ActionRemoveKeyframes(ActionRemoveKeyframes const& other)
    : Action(other)
    , mpKeyframes(deep_copy(*other.mpKeyframes))
{
    mOpenForMerging = true;
}

ActionRemoveKeyframes::~ActionRemoveKeyframes() = default;

int ActionRemoveKeyframes::GetType() const
{
    return ActionType::ACTION_REMOVE_KEYFRAMES;
}

void ActionRemoveKeyframes::StoreKeyframe(Parameter* parameter, int frame)
{
    keyframe_store::store(*mpKeyframes, parameter, frame);
}

void ActionRemoveKeyframes::Undo()
{
    exchange_keyframes(nullptr, mpKeyframes, nullptr);
}

void ActionRemoveKeyframes::Redo()
{
    exchange_keyframes(mpKeyframes, nullptr, nullptr);
}

bool ActionRemoveKeyframes::IsValid() const
{
    for (auto const& frames : *mpKeyframes)
        if (!frames.isEmpty())
            return true;
    return false;
}

// Move.

ActionMoveKeyframes::ActionMoveKeyframes()
    : Action(ActionType::ACTION_MOVE_KEYFRAMES)
{
}

ActionMoveKeyframes::~ActionMoveKeyframes()
{
    mpActionAdd.reset();
    mpActionRemove.reset();
}

int ActionMoveKeyframes::GetType() const
{
    return ActionType::ACTION_MOVE_KEYFRAMES;
}

void ActionMoveKeyframes::SetRemoveAction(ActionRemoveKeyframes const* action)
{
    if (action && action->IsValid())
        mpActionRemove = std::make_unique<ActionRemoveKeyframes>(*action);
}

void ActionMoveKeyframes::SetAddAction(ActionAddKeyframes const* action)
{
    if (action && action->IsValid())
        mpActionAdd = std::make_unique<ActionAddKeyframes>(*action);
}

void ActionMoveKeyframes::Undo()
{
    if (mpActionAdd)
        mpActionAdd->Undo();
    if (mpActionRemove)
        mpActionRemove->Undo();
}

void ActionMoveKeyframes::Redo()
{
    if (mpActionRemove)
        mpActionRemove->Redo();
    if (mpActionAdd)
        mpActionAdd->Redo();
}

bool ActionMoveKeyframes::IsValid() const
{
    return mpActionRemove || mpActionAdd;
}
