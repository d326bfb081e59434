#include "common/qt/timeline/timeline_keyboard_actions.h"

#include <QCoreApplication>
#include <QPointer>

#include <functional>
#include <memory>

#include "common/qt/timeline/timeline_dock.h"
#include "common/qt/toolkit/keyboard_action_manager.h"
#include "common/qt/tools/tool_keyboard_actions.h"

void add_timeline_keyboard_actions(TimelineDock* dock)
{
    struct Row
    {
        char const* id;
        char const* name;
        std::function<void(TimelineDock&)> press;
    };
    Row const rows[] = {
        {"add_keyframe", QT_TRANSLATE_NOOP("KeyboardActions", "Add Keyframe"), [](TimelineDock& d) { d.AddKeyframe(); }},
        {"remove", QT_TRANSLATE_NOOP("KeyboardActions", "Remove Keyframes"),
         [](TimelineDock& d) { d.RemoveKeyframes(); }},
        {"prev_keyframe", QT_TRANSLATE_NOOP("KeyboardActions", "Previous Keyframe"),
         [](TimelineDock& d) { d.GoToKeyframe(false); }},
        {"next_keyframe", QT_TRANSLATE_NOOP("KeyboardActions", "Next Keyframe"),
         [](TimelineDock& d) { d.GoToKeyframe(true); }},
        {"prev_frame", QT_TRANSLATE_NOOP("KeyboardActions", "Previous Frame"),
         [](TimelineDock& d) { d.StepFrame(false); }},
        {"next_frame", QT_TRANSLATE_NOOP("KeyboardActions", "Next Frame"), [](TimelineDock& d) { d.StepFrame(true); }},
        {"play_anim", QT_TRANSLATE_NOOP("KeyboardActions", "Play"), [](TimelineDock& d) { d.TogglePlay(); }},
        {"menuTools_canvas", QT_TRANSLATE_NOOP("KeyboardActions", "Scene Settings"),
         [](TimelineDock& d) { emit d.SceneSettingsRequested(); }},
    };
    QPointer<TimelineDock> guard(dock);
    KeyboardActionManager& manager = KeyboardActionManager::GetInstance();
    QString const category = QCoreApplication::translate("KeyboardActions", "Timeline");
    for (Row const& row : rows) {
        std::function<void(TimelineDock&)> const press = row.press;
        manager.AddAction(std::make_shared<KeyboardActionTool>(row.id,
                                                               QCoreApplication::translate("KeyboardActions", row.name),
                                                               [guard, press] {
                                                                   if (guard)
                                                                       press(*guard);
                                                               }),
                          category);
    }
    // Only the user's set binds them.
    manager.LoadSet(KeyboardActionManager::GetSetFileName(KeyboardActionManager::GetActiveSetName()));
}
