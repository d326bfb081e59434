#pragma once

#include <QWidget>

#include <map>

#include "common/painter/tools/tool.h"

class PainterQtInterface;
class QAbstractButton;
class QButtonGroup;

// The content of the tools dock: one checkable button per tool the user
// picks (the seven paint media, the watercolour tools, the colour picker and
// the transform tool). A button selects its tool in the tool manager; any
// selection, made here or elsewhere, checks its button. The buttons stay
// disabled until the painter core exists, and a tool the painter did not
// make keeps its button disabled.
class PanelBrushes : public QWidget
{
    Q_OBJECT
public:
    // The tools of the buttons, in panel order.
    static constexpr ToolId::Enum TOOLS[] = {
        ToolId::AQUARELLE_PAINT_WATERCOLOR, ToolId::AQUARELLE_PAINT_ACRYLIC, ToolId::AQUARELLE_PAINT_INK,
        ToolId::AQUARELLE_PAINT_PENCIL,     ToolId::AQUARELLE_PAINT_PASTEL,  ToolId::AQUARELLE_PAINT_MARKER,
        ToolId::AQUARELLE_PAINT_AIRBRUSH,   ToolId::AQUARELLE_ERASER,        ToolId::AQUARELLE_SMUDGE,
        ToolId::AQUARELLE_BLEND,            ToolId::AQUARELLE_BLOW,          ToolId::AQUARELLE_WET,
        ToolId::AQUARELLE_DRY,              ToolId::PICK_COLOR,              ToolId::TRANSFORM,
    };

    // holdLayout is the first value of the pressed-on-dock flag.
    PanelBrushes(QWidget* parent, bool holdLayout);

    void SetPainter(PainterQtInterface* painter) { mpPainter = painter; }
    // Binds the buttons to the painter's tool manager.
    void PainterInitializationFinished();
    void UpdateShortcutTooltips();

    // The button of the tool, or null.
    QAbstractButton* GetButton(ToolId::Enum id) const;
    // The tool whose button is checked, NONE when none is.
    ToolId::Enum GetCheckedTool() const;

    // Set while the user presses on the dock's title bar (and at first
    // without a saved window layout): layout requests wait meanwhile.
    bool IsPressedOnDock() const { return mPressedOnDock; }
    void SetPressedOnDock(bool pressed);
    // 0 a row, 1 a column, 2 a block.
    int GetLayoutNumber() const { return mLayoutNumber; }

public slots:
    void SelectTransform();
    void Undock(bool floating);
    void DockLocationChanged(Qt::DockWidgetArea area);

private:
    void SelectTool(ToolId::Enum id);
    void CheckTool(ToolId::Enum id);

    PainterQtInterface* mpPainter = nullptr;
    QButtonGroup* mpToolButtons;
    std::map<ToolId::Enum, QAbstractButton*> mButtons;
    bool mPressedOnDock;
    int mLayoutNumber = 2;
};
