#pragma once

#include <functional>

#include "common/painter/tools/tool.h"
#include "common/qt/toolkit/keyboard_action.h"

class PainterQtInterface;

// A keyboard action that picks a tool: the tool's own ("select_eraser"),
// the last paint medium ("select_last_brush") or the colour picker in mix
// mode ("mix_mode"). It acts on the painter's tool manager at the press.
class KeyboardActionTool : public KeyboardActionInterface
{
public:
    KeyboardActionTool(QString const& id, QString const& name, std::function<void()> const& press);

    bool Press() override;
    bool Release() override { return true; }

private:
    std::function<void()> mPress;
};

// The tool keyboard actions, in the table of the keyboard action manager
// under "Tools", their bindings from the built-in set and then the user's.
// GUI thread; the painter may be null (the actions then do nothing).
void add_tool_keyboard_actions(PainterQtInterface* painter);
