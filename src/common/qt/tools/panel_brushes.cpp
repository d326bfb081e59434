#include "common/qt/tools/panel_brushes.h"

#include <QButtonGroup>
#include <QDockWidget>
#include <QPointer>
#include <QResizeEvent>

#include "common/painter/painter.h"
#include "common/painter/painter_qt_interface.h"
#include "common/painter/tools/tool_manager.h"
#include "common/qt/toolkit/keyboard_action_manager.h"
#include "common/qt/tools/ui_panel_brushes.h"
#include "settings/settings.h"

constexpr ToolId::Enum PanelBrushes::TOOLS[];

namespace {

int scaled(int pixels)
{
    return DpiManager::GetInstance().GetScaledPixels(pixels, 72);
}

QString hint(QString const& id)
{
    KeyboardActionManager::ActionPtr const action = KeyboardActionManager::GetInstance().GetAction(id);
    return action ? action->GetShortcutHint() : QString();
}

// "Text (A)" and "(B)" become "Text (A / B)".
QString joined_hints(QString const& first, QString const& second)
{
    QString text = first;
    text.chop(1);
    return text + " / " + second.mid(1);
}

} // namespace

PanelBrushes::PanelBrushes(QWidget* parent, bool fixedLayout)
    : QWidget(parent)
    , mpUi(std::make_unique<Ui_PanelBrushes>())
    , mpToolButtons(new QButtonGroup(this))
    , mSpacing(scaled(30))
    , mFixedLayout(fixedLayout)
{
    mpUi->setupUi(this);
    mpUi->frame->hide();
    mpUi->actionsGap->changeSize(mSpacing / 2, 0, QSizePolicy::Expanding, QSizePolicy::Fixed);

    Ui_PanelBrushes& ui = *mpUi;
    QPushButton* const buttons[] = {
        ui.buttonToolWet,        ui.buttonToolDry,       ui.buttonToolSmudge,      ui.buttonToolBlend,
        ui.buttonToolBlow,       ui.buttonToolPickColor, ui.buttonTransform,       ui.buttonPaintWatercolor,
        ui.buttonPaintAcrylic,   ui.buttonPaintInk,      ui.buttonPaintPencil,     ui.buttonPaintPastel,
        ui.buttonPaintMarker,    ui.buttonPaintAirbrush, ui.buttonToolEraser,
    };
    mpToolButtons->setExclusive(true);
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        mpToolButtons->addButton(buttons[i]);
        mButtons[TOOLS[i]] = buttons[i];
    }
    connect(mpToolButtons, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &PanelBrushes::ButtonGroupToolsButton_clicked);

    QPointer<PanelBrushes> self(this);
    mDpiListener = DpiManager::GetInstance().AddOnDpiChangedCallback(thread(), [self](int, int dpi) {
        if (self)
            self->OnDpiChanged(dpi);
    }, true);
    if (!mFixedLayout)
        UpdateLayoutOrientation(true);

    Settings settings;
    settings.BeginGroup("tools");
    unsigned const stored = settings.GetValue("selected_tool_id").toUInt();
    settings.endGroup();
    if (is_aquarelle_paint_tool(ToolId::Enum(stored)))
        mButtons[ToolId::Enum(stored)]->setChecked(true);
}

PanelBrushes::~PanelBrushes()
{
    DpiManager::GetInstance().RemoveOnDpiChangedCallback(mDpiListener);
}

void PanelBrushes::PainterInitializationFinished()
{
    ToolManager* const tools = mpPainter ? mpPainter->GetBrushManager() : nullptr;
    if (!tools)
        return;
    // A tool the painter did not make cannot be picked.
    for (auto const& entry : mButtons)
        entry.second->setEnabled(tools->GetTool(entry.first) != nullptr);
    QPointer<PanelBrushes> self(this);
    tools->AddToolSelectedCallback(thread(), [self](ToolId::Enum id) {
        if (self)
            self->SetCheckedBrush(id);
    }, true);
    mPainterReady = true;
    mpUi->frame->show();
}

void PanelBrushes::UpdateShortcutTooltips()
{
    auto tr_ = [](char const* text) { return QCoreApplication::translate("PanelBrushes", text); };
    Ui_PanelBrushes& ui = *mpUi;
    struct Simple
    {
        QPushButton* button;
        char const* text;
        char const* id;
    };
    Simple const simple[] = {
        {ui.buttonToolBlend, QT_TRANSLATE_NOOP("PanelBrushes", "Blend"), "select_blend"},
        {ui.buttonToolSmudge, QT_TRANSLATE_NOOP("PanelBrushes", "Smudge"), "select_smudge"},
        {ui.buttonToolDry, QT_TRANSLATE_NOOP("PanelBrushes", "Dry"), "select_dry"},
        {ui.buttonToolBlow, QT_TRANSLATE_NOOP("PanelBrushes", "Blow"), "select_blow"},
        {ui.buttonToolEraser, QT_TRANSLATE_NOOP("PanelBrushes", "Eraser"), "select_eraser"},
    };
    for (Simple const& s : simple)
        s.button->setToolTip(tr_(s.text) + " " + hint(s.id));
    ui.buttonToolWet->setToolTip(tr_(QT_TRANSLATE_NOOP("PanelBrushes", "Water %1")).arg(hint("select_wet")));
    ui.buttonToolPickColor->setToolTip(joined_hints(
        tr_(QT_TRANSLATE_NOOP("PanelBrushes", "Pick Color")) + " " + hint("select_pick_color"), hint("mix_mode")));
    ui.buttonTransform->setToolTip(joined_hints(
        tr_(QT_TRANSLATE_NOOP("PanelBrushes", "Transform")) + " " + hint("select_transform"), hint("menuLayers_move")));

    QString const last = hint("select_last_brush");
    Simple const media[] = {
        {ui.buttonPaintWatercolor, QT_TRANSLATE_NOOP("PanelBrushes", "Watercolor"), "select_watercolor"},
        {ui.buttonPaintAcrylic, QT_TRANSLATE_NOOP("PanelBrushes", "Acrylic"), "select_acrylic"},
        {ui.buttonPaintPastel, QT_TRANSLATE_NOOP("PanelBrushes", "Pastel"), "select_pastel"},
        {ui.buttonPaintPencil, QT_TRANSLATE_NOOP("PanelBrushes", "Pencil"), "select_pencil"},
        {ui.buttonPaintInk, QT_TRANSLATE_NOOP("PanelBrushes", "Ink Pen"), "select_ink_pen"},
        {ui.buttonPaintMarker, QT_TRANSLATE_NOOP("PanelBrushes", "Marker"), "select_marker"},
        {ui.buttonPaintAirbrush, QT_TRANSLATE_NOOP("PanelBrushes", "Airbrush"), "select_airbrush"},
    };
    for (Simple const& m : media) {
        QString const own = hint(m.id);
        m.button->setToolTip(tr_(m.text) + " " + (own.isEmpty() ? last : own));
    }
}

QAbstractButton* PanelBrushes::GetButton(ToolId::Enum id) const
{
    auto const found = mButtons.find(id);
    return found == mButtons.end() ? nullptr : found->second;
}

ToolId::Enum PanelBrushes::GetCheckedTool() const
{
    for (auto const& entry : mButtons)
        if (entry.second->isChecked())
            return entry.first;
    return ToolId::NONE;
}

QAbstractButton* PanelBrushes::GetUndoButton() const
{
    return mpUi->buttonUndo;
}

QAbstractButton* PanelBrushes::GetRedoButton() const
{
    return mpUi->buttonRedo;
}

void PanelBrushes::SetPressedOnDock(bool pressed)
{
    bool const released = mFixedLayout && !pressed;
    mFixedLayout = pressed;
    if (released)
        UpdateLayoutOrientation(true);
}

void PanelBrushes::SetCheckedBrush(ToolId::Enum id)
{
    // Tools without a button (the simple eraser, fill, ...) leave the check.
    if (QAbstractButton* const button = GetButton(id))
        button->setChecked(true);
}

void PanelBrushes::SelectTransform()
{
    SelectTool(ToolId::TRANSFORM);
}

void PanelBrushes::Undock(bool floating)
{
    UpdateMinimumWidth(floating);
}

void PanelBrushes::DockLocationChanged(Qt::DockWidgetArea area)
{
    mDockedTopOrBottom = area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
    UpdateMinimumWidth(false);
}

void PanelBrushes::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!mFixedLayout)
        UpdateLayoutOrientation(false);
}

void PanelBrushes::on_buttonPaintWatercolor_pressed() { SelectTool(ToolId::AQUARELLE_PAINT_WATERCOLOR); }
void PanelBrushes::on_buttonPaintAcrylic_pressed() { SelectTool(ToolId::AQUARELLE_PAINT_ACRYLIC); }
void PanelBrushes::on_buttonPaintInk_pressed() { SelectTool(ToolId::AQUARELLE_PAINT_INK); }
void PanelBrushes::on_buttonPaintPencil_pressed() { SelectTool(ToolId::AQUARELLE_PAINT_PENCIL); }
void PanelBrushes::on_buttonPaintPastel_pressed() { SelectTool(ToolId::AQUARELLE_PAINT_PASTEL); }
void PanelBrushes::on_buttonPaintMarker_pressed() { SelectTool(ToolId::AQUARELLE_PAINT_MARKER); }
void PanelBrushes::on_buttonPaintAirbrush_pressed() { SelectTool(ToolId::AQUARELLE_PAINT_AIRBRUSH); }
void PanelBrushes::on_buttonToolEraser_pressed() { SelectTool(ToolId::AQUARELLE_ERASER); }
void PanelBrushes::on_buttonToolBlend_pressed() { SelectTool(ToolId::AQUARELLE_BLEND); }
void PanelBrushes::on_buttonToolSmudge_pressed() { SelectTool(ToolId::AQUARELLE_SMUDGE); }
void PanelBrushes::on_buttonToolWet_pressed() { SelectTool(ToolId::AQUARELLE_WET); }
void PanelBrushes::on_buttonToolDry_pressed() { SelectTool(ToolId::AQUARELLE_DRY); }
void PanelBrushes::on_buttonToolBlow_pressed() { SelectTool(ToolId::AQUARELLE_BLOW); }
void PanelBrushes::on_buttonToolPickColor_pressed() { SelectTool(ToolId::PICK_COLOR); }
void PanelBrushes::on_buttonTransform_pressed() { SelectTool(ToolId::TRANSFORM); }

void PanelBrushes::on_buttonUndo_clicked()
{
    // Never on the GUI thread: the undo stack is the painter's.
    auto* const painter = dynamic_cast<Painter*>(mpPainter);
    if (mPainterReady && painter)
        painter->ExecBeforeMainLoop([painter] { painter->Undo(); }, true);
}

void PanelBrushes::on_buttonRedo_clicked()
{
    auto* const painter = dynamic_cast<Painter*>(mpPainter);
    if (mPainterReady && painter)
        painter->ExecBeforeMainLoop([painter] { painter->Redo(); }, true);
}

void PanelBrushes::ButtonGroupToolsButton_clicked(QAbstractButton* button)
{
    button->setFocusPolicy(Qt::ClickFocus);
}

void PanelBrushes::OnDpiChanged(int)
{
    if (!mFixedLayout)
        UpdateLayoutOrientation(true);
    UpdateButtonSizes();
    if (auto* const dock = qobject_cast<QDockWidget*>(parentWidget()))
        UpdateMinimumWidth(dock->isFloating());
}

void PanelBrushes::SelectTool(ToolId::Enum id)
{
    ToolManager* const tools = mpPainter ? mpPainter->GetBrushManager() : nullptr;
    if (tools && tools->GetTool(id))
        tools->SelectBrush(id);
}

void PanelBrushes::UpdateLayoutOrientation(bool force)
{
    int const w = width(), h = height();
    if (w < 1 || h < 1)
        return;
    LayoutOrientation::Enum const o = w < scaled(196)   ? LayoutOrientation::VERTICAL
                                      : w < scaled(394) ? LayoutOrientation::TWO_ROWS
                                                        : LayoutOrientation::HORIZONTAL;
    if (o != mLayoutOrientation || force)
        SetLayoutOrientation(o);
}

void PanelBrushes::SetLayoutOrientation(LayoutOrientation::Enum o)
{
    mLayoutOrientation = o;
    Ui_PanelBrushes& ui = *mpUi;
    bool const row = o == LayoutOrientation::HORIZONTAL;
    bool const column = o == LayoutOrientation::VERTICAL;
    ui.horizontalLayoutPanelBrushes->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    QBoxLayout::Direction const inner = column ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    for (QBoxLayout* const layout :
         {static_cast<QBoxLayout*>(ui.horizontalLayout), static_cast<QBoxLayout*>(ui.horizontalLayout_G1),
          static_cast<QBoxLayout*>(ui.horizontalLayout_G2), static_cast<QBoxLayout*>(ui.horizontalLayoutTools)})
        layout->setDirection(inner);

    ui.rightFiller->changeSize(0, 0, QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (column) {
        ui.actionsTopSpacer->changeSize(0, mSpacing / 6, QSizePolicy::Fixed, QSizePolicy::Fixed);
        ui.actionsGap->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        ui.paintGap->changeSize(0, mSpacing / 4, QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else {
        ui.actionsTopSpacer->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        ui.actionsGap->changeSize(mSpacing / 2, 0, QSizePolicy::Expanding, QSizePolicy::Fixed);
        ui.paintGap->changeSize(mSpacing / 4, mSpacing / 8, QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    ApplyPaintButtonStyles(o);
    UpdateButtonSizes();
}

void PanelBrushes::ApplyPaintButtonStyles(LayoutOrientation::Enum o)
{
    Ui_PanelBrushes& ui = *mpUi;
    bool const land = o == LayoutOrientation::VERTICAL;
    ui.framePaintModes->setStyleSheet(
        land ? "background-color: QLinearGradient( x1: 0, y1: 0, x2: 1, y2: 0, stop: 0.0 #151515, stop: 1.0 #393939)"
             : "background-color: QLinearGradient( x1: 0, y1: 0, x2: 0, y2: 1, stop: 0.0 #393939, stop: 1.0 #151515)");
    QString const suffix = land ? "-land" : "";
    struct Style
    {
        QPushButton* button;
        char const* selector;
        char const* base;
    };
    Style const styles[] = {
        {ui.buttonPaintWatercolor, "#buttonPaintWatercolor", "watercolor"},
        {ui.buttonPaintAcrylic, "#buttonPaintAcrylic", "acrylic"},
        {ui.buttonPaintAirbrush, "QPushButton", "spray"},
        {ui.buttonPaintInk, "QPushButton", "ink"},
        {ui.buttonPaintMarker, "QPushButton", "marker"},
        {ui.buttonPaintPastel, "QPushButton", "pastel"},
        {ui.buttonPaintPencil, "QPushButton", "pencil"},
        {ui.buttonToolEraser, "QPushButton", "eraser"},
    };
    for (Style const& s : styles) {
        QString const image = QString("image: url(:/icons/final/vel-brush-") + s.base + suffix;
        QString const selector = s.selector;
        s.button->setStyleSheet(selector + " { \t" + image + "-off.png);}" + selector + ":checked {\t" + image +
                                ".png);}" + selector + ":hover:!checked {\t" + image + "-hover.png);}");
    }
}

bool PanelBrushes::PaintButtonsSideBySide() const
{
    return mpUi->horizontalLayout->direction() == QBoxLayout::LeftToRight;
}

void PanelBrushes::UpdateButtonSizes()
{
    Ui_PanelBrushes& ui = *mpUi;
    bool const portrait = PaintButtonsSideBySide();
    mButtonSize = portrait ? QSize(scaled(24), scaled(64)) : QSize(scaled(64), scaled(24));
    mIconSize = portrait ? QSize(scaled(20), scaled(60)) : QSize(scaled(60), scaled(20));
    ui.transformCellSpacer->changeSize(scaled(28), scaled(28), QSizePolicy::Fixed, QSizePolicy::Fixed);
    mSpacing = scaled(30);
    for (QAbstractButton* const button : ui.framePaintModes->findChildren<QAbstractButton*>()) {
        button->setIconSize(mIconSize);
        button->setFixedSize(mButtonSize);
    }
    if (portrait) {
        ui.PanelTools->setFixedWidth(scaled(192));
        ui.framePaintModes->setFixedWidth(scaled(192));
    } else {
        ui.PanelTools->setFixedWidth(scaled(60));
        ui.framePaintModes->setFixedWidth(scaled(64));
    }
    QVBoxLayout* const actions = ui.verticalLayoutActions;
    if (actions->count() > 0) {
        QLayoutItem* const last = actions->itemAt(actions->count() - 1);
        if (last->spacerItem()) {
            actions->removeItem(last);
            if (last == ui.actionsBottomSpacer)
                ui.actionsBottomSpacer = nullptr;
            delete last;
        }
    }
    if (portrait)
        actions->addSpacing(mSpacing);
    actions->invalidate();
}

void PanelBrushes::UpdateMinimumWidth(bool floating)
{
    setMinimumWidth(floating || !mDockedTopOrBottom ? scaled(67) : scaled(394));
}
