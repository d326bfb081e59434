#include "common/qt/tools/tool_keyboard_actions.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QPointer>

#include <memory>
#include <vector>

#include "common/core/xml_document.h"
#include "common/painter/painter_qt_interface.h"
#include "common/painter/tools/brush_pick_color.h"
#include "common/painter/tools/tool_manager.h"
#include "common/qt/toolkit/keyboard_action_manager.h"

KeyboardActionTool::KeyboardActionTool(QString const& id, QString const& name, std::function<void()> const& press)
    : KeyboardActionInterface(id, name, "widget", false)
    , mPress(press)
{
}

bool KeyboardActionTool::Press()
{
    mPress();
    return true;
}

namespace {

// Each action's binding in the built-in set becomes its active, default and
// edited binding.
void load_default_bindings(std::vector<KeyboardActionManager::ActionPtr> const& actions)
{
    QFile file(KeyboardActionManager::DEFAULT_SET_FILE);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !read_xml_document(file.readAll(), document))
        return;
    for (QDomElement e = document.documentElement().firstChildElement("action"); !e.isNull();
         e = e.nextSiblingElement("action")) {
        for (KeyboardActionManager::ActionPtr const& action : actions) {
            if (action->GetId() != e.attribute("id"))
                continue;
            QString shortcut;
            PointerType::Enum pointer = PointerType::NONE;
            binding_from_text(e.attribute("shortcut"), &shortcut, &pointer);
            action->SetShortcut(shortcut, pointer);
            action->SetDefaultShortcut(shortcut, pointer);
            action->SetEditedShortcut(shortcut, true);
            action->SetEditedPointerType(pointer);
        }
    }
}

} // namespace

void add_tool_keyboard_actions(PainterQtInterface* painter)
{
    struct Row
    {
        char const* id;
        char const* name;
        ToolId::Enum tool;
    };
    // NONE: the last paint medium.
    Row const rows[] = {
        {"select_watercolor", QT_TRANSLATE_NOOP("KeyboardActions", "Watercolor"), ToolId::AQUARELLE_PAINT_WATERCOLOR},
        {"select_acrylic", QT_TRANSLATE_NOOP("KeyboardActions", "Acrylic"), ToolId::AQUARELLE_PAINT_ACRYLIC},
        {"select_ink_pen", QT_TRANSLATE_NOOP("KeyboardActions", "Ink Pen"), ToolId::AQUARELLE_PAINT_INK},
        {"select_pencil", QT_TRANSLATE_NOOP("KeyboardActions", "Pencil"), ToolId::AQUARELLE_PAINT_PENCIL},
        {"select_pastel", QT_TRANSLATE_NOOP("KeyboardActions", "Pastel"), ToolId::AQUARELLE_PAINT_PASTEL},
        {"select_marker", QT_TRANSLATE_NOOP("KeyboardActions", "Marker"), ToolId::AQUARELLE_PAINT_MARKER},
        {"select_airbrush", QT_TRANSLATE_NOOP("KeyboardActions", "Airbrush"), ToolId::AQUARELLE_PAINT_AIRBRUSH},
        {"select_last_brush", QT_TRANSLATE_NOOP("KeyboardActions", "Last Brush"), ToolId::NONE},
        {"select_eraser", QT_TRANSLATE_NOOP("KeyboardActions", "Eraser"), ToolId::AQUARELLE_ERASER},
        {"select_blend", QT_TRANSLATE_NOOP("KeyboardActions", "Blend"), ToolId::AQUARELLE_BLEND},
        {"select_smudge", QT_TRANSLATE_NOOP("KeyboardActions", "Smudge"), ToolId::AQUARELLE_SMUDGE},
        {"select_wet", QT_TRANSLATE_NOOP("KeyboardActions", "Water"), ToolId::AQUARELLE_WET},
        {"select_dry", QT_TRANSLATE_NOOP("KeyboardActions", "Dry"), ToolId::AQUARELLE_DRY},
        {"select_blow", QT_TRANSLATE_NOOP("KeyboardActions", "Blow"), ToolId::AQUARELLE_BLOW},
        {"select_pick_color", QT_TRANSLATE_NOOP("KeyboardActions", "Pick Color"), ToolId::PICK_COLOR},
        {"select_transform", QT_TRANSLATE_NOOP("KeyboardActions", "Transform"), ToolId::TRANSFORM},
    };
    QPointer<PainterQtInterface> guard(painter);
    auto tools = [guard]() -> ToolManager* { return guard ? guard->GetBrushManager() : nullptr; };
    KeyboardActionManager& manager = KeyboardActionManager::GetInstance();
    QString const category = QCoreApplication::translate("KeyboardActions", "Tools");
    std::vector<KeyboardActionManager::ActionPtr> added;
    for (Row const& row : rows) {
        ToolId::Enum const tool = row.tool;
        added.push_back(std::make_shared<KeyboardActionTool>(row.id,
                                                             QCoreApplication::translate("KeyboardActions", row.name),
                                                             [tools, tool] {
                                                                 if (ToolManager* const manager = tools())
                                                                     manager->SelectBrushOrLast(tool);
                                                             }));
        manager.AddAction(added.back(), category);
    }
    // The colour picker with mixing switched over; the brush reads the
    // switch at its steps.
    added.push_back(std::make_shared<KeyboardActionTool>(
                          "mix_mode", QCoreApplication::translate("KeyboardActions", "Mix Color"),
                          [guard, tools] {
                              ToolManager* const manager = tools();
                              if (!manager)
                                  return;
                              manager->SelectBrush(ToolId::PICK_COLOR);
                              BrushPickColor* const picker = guard ? guard->GetBrushPickColor() : nullptr;
                              if (!picker)
                                  return;
                              ParameterBool* const mix = &picker->mMixModeParameter;
                              guard->Exec([mix] {
                                  mix->mValue = !mix->mValue;
                                  mix->OnChange();
                              }, "mix_mode");
                          }));
    manager.AddAction(added.back(), category);
    // The tool keys' own bindings from the built-in set (the menu commands
    // keep theirs), then the user's set over all.
    load_default_bindings(added);
    manager.LoadSet(KeyboardActionManager::GetSetFileName(KeyboardActionManager::GetActiveSetName()));
}
