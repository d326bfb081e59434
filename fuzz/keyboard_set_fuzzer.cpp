// Shortcut sets of the data folder's "Keyboard" folder: any bytes as the set
// file, loaded into a table of a held key action and a menu command, so
// that the bindings reach both kinds of action.
#include "common/core/messages.h"
#include "fuzz_home.h"
#include "common/qt/toolkit/keyboard_action.h"
#include "common/qt/toolkit/keyboard_action_manager.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

class HeldAction : public KeyboardActionInterface
{
public:
    HeldAction()
        : KeyboardActionInterface("pan", "Pan", "widget", true)
    {
    }
    bool Press() override { return true; }
    bool Release() override { return true; }
};

struct State
{
    FuzzHome<QApplication> home{"fuzz_keyboard_set"};
    QString path = home.FilePath("keyboard_fuzz.xml");
    std::unique_ptr<QAction> menuAction;
};

State* state = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    state = new State;
    // A damaged set is named in a warning; read, not printed.
    set_message_sink([](MessageKind, QString const&, QString const&) {});
    state->menuAction = std::make_unique<QAction>("Save");
    state->menuAction->setProperty("id", "save");
    state->menuAction->setProperty("name", "Save");
    KeyboardActionManager& manager = KeyboardActionManager::GetInstance();
    manager.AddAction(std::make_shared<HeldAction>(), "Canvas");
    manager.AddAction(std::make_shared<KeyboardActionMenu>(state->menuAction.get()), "File");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    {
        QFile file(state->path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<char const*>(data), qint64(size));
    }
    KeyboardActionManager& manager = KeyboardActionManager::GetInstance();
    manager.LoadSet(state->path);
    for (char const* id : {"pan", "save"}) {
        KeyboardActionManager::ActionPtr const action = manager.GetAction(id);
        if (!action)
            __builtin_trap(); // a set binds actions, it never removes them
        // What the preferences show of a loaded binding.
        (void)action->GetEditedShortcutText(true);
        (void)action->GetShortcutHint();
    }
    return 0;
}
