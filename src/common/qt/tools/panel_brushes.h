#pragma once

#include <QSize>
#include <QWidget>

#include <map>
#include <memory>

#include "common/core/dpi_manager.h"
#include "common/painter/tools/tool.h"
#include "common/qt/tools/layout_orientation.h"

class PainterQtInterface;
class QAbstractButton;
class QButtonGroup;
class QPushButton;
class Ui_PanelBrushes;

// The content of the tools dock: eight tall buttons for the paint media and
// the watercolour eraser, seven small ones for the other watercolour tools,
// the colour picker and the transform tool, and undo and redo. A button
// selects its tool in the tool manager; any selection, made here or
// elsewhere, checks its button. The panel arranges itself by its width in a
// column, two rows or one row, except while its layout is held (see
// SetPressedOnDock). Until the painter core exists the content is hidden.
class PanelBrushes : public QWidget
{
    Q_OBJECT
public:
    // The tools of the buttons, in the order of the button group.
    static constexpr ToolId::Enum TOOLS[] = {
        ToolId::AQUARELLE_WET,          ToolId::AQUARELLE_DRY,          ToolId::AQUARELLE_SMUDGE,
        ToolId::AQUARELLE_BLEND,        ToolId::AQUARELLE_BLOW,         ToolId::PICK_COLOR,
        ToolId::TRANSFORM,              ToolId::AQUARELLE_PAINT_WATERCOLOR, ToolId::AQUARELLE_PAINT_ACRYLIC,
        ToolId::AQUARELLE_PAINT_INK,    ToolId::AQUARELLE_PAINT_PENCIL, ToolId::AQUARELLE_PAINT_PASTEL,
        ToolId::AQUARELLE_PAINT_MARKER, ToolId::AQUARELLE_PAINT_AIRBRUSH, ToolId::AQUARELLE_ERASER,
    };

    // fixedLayout holds the layout from the start (no saved window layout
    // yet): the form's two rows stay until the hold is released.
    PanelBrushes(QWidget* parent, bool fixedLayout);
    ~PanelBrushes() override;

    void SetPainter(PainterQtInterface* painter) { mpPainter = painter; }
    // Follows the tool manager from now on and shows the content.
    void PainterInitializationFinished();
    void UpdateShortcutTooltips();

    // The button of the tool, or null.
    QAbstractButton* GetButton(ToolId::Enum id) const;
    // The tool whose button is checked, NONE when none is.
    ToolId::Enum GetCheckedTool() const;
    QAbstractButton* GetUndoButton() const;
    QAbstractButton* GetRedoButton() const;
    Ui_PanelBrushes const* GetUi() const { return mpUi.get(); }

    // While set (a press on the dock's title bar, and at first without a
    // saved window layout) the panel keeps its arrangement; clearing it
    // arranges the panel by its width at once.
    bool IsPressedOnDock() const { return mFixedLayout; }
    void SetPressedOnDock(bool pressed);
    LayoutOrientation::Enum GetLayoutOrientation() const { return mLayoutOrientation; }
    // 0 a row, 1 a column, 2 two rows.
    int GetLayoutNumber() const { return int(mLayoutOrientation); }

public slots:
    void SetCheckedBrush(ToolId::Enum id);
    void SelectTransform();
    void Undock(bool floating);
    void DockLocationChanged(Qt::DockWidgetArea area);

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void on_buttonPaintWatercolor_pressed();
    void on_buttonPaintAcrylic_pressed();
    void on_buttonPaintInk_pressed();
    void on_buttonPaintPencil_pressed();
    void on_buttonPaintPastel_pressed();
    void on_buttonPaintMarker_pressed();
    void on_buttonPaintAirbrush_pressed();
    void on_buttonToolEraser_pressed();
    void on_buttonToolBlend_pressed();
    void on_buttonToolSmudge_pressed();
    void on_buttonToolWet_pressed();
    void on_buttonToolDry_pressed();
    void on_buttonToolBlow_pressed();
    void on_buttonToolPickColor_pressed();
    void on_buttonTransform_pressed();
    void on_buttonUndo_clicked();
    void on_buttonRedo_clicked();
    void ButtonGroupToolsButton_clicked(QAbstractButton* button);
    void OnDpiChanged(int dpi);

private:
    void SelectTool(ToolId::Enum id);
    void UpdateLayoutOrientation(bool force);
    void SetLayoutOrientation(LayoutOrientation::Enum orientation);
    void ApplyPaintButtonStyles(LayoutOrientation::Enum orientation);
    void UpdateButtonSizes();
    void UpdateMinimumWidth(bool floating);
    bool PaintButtonsSideBySide() const;

    std::unique_ptr<Ui_PanelBrushes> mpUi;
    QButtonGroup* mpToolButtons;
    std::map<ToolId::Enum, QPushButton*> mButtons;
    QSize mButtonSize;
    QSize mIconSize;
    int mSpacing;
    PainterQtInterface* mpPainter = nullptr;
    bool mPainterReady = false;
    bool mDockedTopOrBottom = false;
    bool mFixedLayout;
    LayoutOrientation::Enum mLayoutOrientation = LayoutOrientation::TWO_ROWS;
    DpiManager::Listener mDpiListener;
};
