#include "common/painter/tools/tool.h"

namespace {

struct ToolName
{
    char const* mIdName;
    char const* mText;
};

// By id. Both erasers show the same text.
ToolName const TOOL_NAMES[ToolId::COUNT] = {
    {"NONE", QT_TRANSLATE_NOOP("Tool", "None")},
    {"ERASER", QT_TRANSLATE_NOOP("Tool", "Eraser")},
    {"TINDRA", QT_TRANSLATE_NOOP("Tool", "Tindra")},
    {"FILL", QT_TRANSLATE_NOOP("Tool", "Fill")},
    {"CORONA", QT_TRANSLATE_NOOP("Tool", "Lumora")},
    {"SIMPLE", QT_TRANSLATE_NOOP("Tool", "Simple")},
    {"PICK_COLOR", QT_TRANSLATE_NOOP("Tool", "Pick Color")},
    {"AQUARELLE_PAINT_WATERCOLOR", QT_TRANSLATE_NOOP("Tool", "Watercolor")},
    {"AQUARELLE_PAINT_ACRYLIC", QT_TRANSLATE_NOOP("Tool", "Acrylic")},
    {"AQUARELLE_PAINT_INK", QT_TRANSLATE_NOOP("Tool", "Ink Pen")},
    {"AQUARELLE_PAINT_PENCIL", QT_TRANSLATE_NOOP("Tool", "Pencil")},
    {"AQUARELLE_PAINT_PASTEL", QT_TRANSLATE_NOOP("Tool", "Pastel")},
    {"AQUARELLE_PAINT_MARKER", QT_TRANSLATE_NOOP("Tool", "Marker")},
    {"AQUARELLE_PAINT_AIRBRUSH", QT_TRANSLATE_NOOP("Tool", "Airbrush")},
    {"AQUARELLE_SMUDGE", QT_TRANSLATE_NOOP("Tool", "Smudge")},
    {"AQUARELLE_ERASER", QT_TRANSLATE_NOOP("Tool", "Eraser")},
    {"AQUARELLE_BLEND", QT_TRANSLATE_NOOP("Tool", "Blend")},
    {"AQUARELLE_BLOW", QT_TRANSLATE_NOOP("Tool", "Blow")},
    {"AQUARELLE_WET", QT_TRANSLATE_NOOP("Tool", "Water")},
    {"AQUARELLE_DRY", QT_TRANSLATE_NOOP("Tool", "Dry")},
    {"TRANSFORM", QT_TRANSLATE_NOOP("Tool", "Transform")},
};

ToolName const* find_name(ToolId::Enum id)
{
    return unsigned(id) < unsigned(ToolId::COUNT) ? &TOOL_NAMES[id] : nullptr;
}

} // namespace

bool is_aquarelle_paint_tool(ToolId::Enum id)
{
    return id >= ToolId::AQUARELLE_PAINT_WATERCOLOR && id <= ToolId::AQUARELLE_PAINT_AIRBRUSH;
}

Tool::Tool(ToolId::Enum id)
    : QObject(nullptr)
    , mToolId(id)
{
}

QString Tool::GetName() const
{
    ToolName const* name = find_name(mToolId);
    return name ? tr(name->mText) : QString();
}

QString Tool::GetIdName() const
{
    ToolName const* name = find_name(mToolId);
    return name ? QString::fromLatin1(name->mIdName) : QString();
}
