#pragma once

#include <QObject>
#include <QString>

// Every instrument the user can pick, by number. The numbers are stored in
// settings and presets: never renumber.
namespace ToolId {
enum Enum : int
{
    NONE = 0,
    ERASER = 1,
    TINDRA = 2,
    FILL = 3,
    CORONA = 4,
    SIMPLE = 5,
    PICK_COLOR = 6,
    AQUARELLE_PAINT_WATERCOLOR = 7,
    AQUARELLE_PAINT_ACRYLIC = 8,
    AQUARELLE_PAINT_INK = 9,
    AQUARELLE_PAINT_PENCIL = 10,
    AQUARELLE_PAINT_PASTEL = 11,
    AQUARELLE_PAINT_MARKER = 12,
    AQUARELLE_PAINT_AIRBRUSH = 13,
    AQUARELLE_SMUDGE = 14,
    AQUARELLE_ERASER = 15,
    AQUARELLE_BLEND = 16,
    AQUARELLE_BLOW = 17,
    AQUARELLE_WET = 18,
    AQUARELLE_DRY = 19,
    TRANSFORM = 20,
};

constexpr int COUNT = TRANSFORM + 1;
} // namespace ToolId

// The seven paint media, 7 to 13.
bool is_aquarelle_paint_tool(ToolId::Enum id);

// An instrument the user can pick. Brushes add the painting machinery; the
// transform tool is a plain tool.
class Tool : public QObject
{
    Q_OBJECT

public:
    explicit Tool(ToolId::Enum id);

    // The display text, translated; empty for an id outside the table.
    QString GetName() const;
    // The enumerator's name ("PICK_COLOR"), not translated; empty for an id
    // outside the table.
    QString GetIdName() const;

    ToolId::Enum const mToolId;
};
