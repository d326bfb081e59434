#include "common/qt/panel_brushes.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QPointer>
#include <QToolButton>

#include "common/painter/painter_qt_interface.h"
#include "common/painter/tools/tool_manager.h"

constexpr ToolId::Enum PanelBrushes::TOOLS[];

PanelBrushes::PanelBrushes(QWidget* parent, bool holdLayout)
    : QWidget(parent)
    , mpToolButtons(new QButtonGroup(this))
    , mPressedOnDock(holdLayout)
{
    setObjectName("PanelBrushes");
    mpToolButtons->setExclusive(true);
    auto* const layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    int index = 0;
    for (ToolId::Enum id : TOOLS) {
        auto* const button = new QToolButton(this);
        button->setObjectName(Tool(id).GetIdName());
        button->setText(Tool(id).GetName());
        button->setCheckable(true);
        button->setEnabled(false);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        mpToolButtons->addButton(button, id);
        mButtons[id] = button;
        layout->addWidget(button, index / 3, index % 3);
        ++index;
    }
    layout->setRowStretch(layout->rowCount(), 1);
    connect(mpToolButtons, QOverload<int>::of(&QButtonGroup::buttonClicked), this,
            [this](int id) { SelectTool(ToolId::Enum(id)); });
}

void PanelBrushes::PainterInitializationFinished()
{
    ToolManager* const tools = mpPainter ? mpPainter->GetBrushManager() : nullptr;
    if (!tools)
        return;
    for (auto const& entry : mButtons)
        entry.second->setEnabled(tools->GetTool(entry.first) != nullptr);
    QPointer<PanelBrushes> self(this);
    tools->AddToolSelectedCallback(thread(), [self](ToolId::Enum id) {
        if (self)
            self->CheckTool(id);
    }, true);
    UpdateShortcutTooltips();
}

void PanelBrushes::UpdateShortcutTooltips()
{
    for (auto const& entry : mButtons)
        entry.second->setToolTip(entry.second->text());
}

QAbstractButton* PanelBrushes::GetButton(ToolId::Enum id) const
{
    auto const found = mButtons.find(id);
    return found == mButtons.end() ? nullptr : found->second;
}

ToolId::Enum PanelBrushes::GetCheckedTool() const
{
    int const id = mpToolButtons->checkedId();
    return id < 0 ? ToolId::NONE : ToolId::Enum(id);
}

void PanelBrushes::SetPressedOnDock(bool pressed)
{
    mPressedOnDock = pressed;
}

void PanelBrushes::SelectTransform()
{
    SelectTool(ToolId::TRANSFORM);
}

void PanelBrushes::Undock(bool) {}

void PanelBrushes::DockLocationChanged(Qt::DockWidgetArea) {}

void PanelBrushes::SelectTool(ToolId::Enum id)
{
    ToolManager* const tools = mpPainter ? mpPainter->GetBrushManager() : nullptr;
    if (tools && tools->GetTool(id))
        tools->SelectBrush(id);
}

void PanelBrushes::CheckTool(ToolId::Enum id)
{
    if (QAbstractButton* const button = GetButton(id)) {
        button->setChecked(true);
        return;
    }
    // A tool without a button: none is checked.
    if (QAbstractButton* const checked = mpToolButtons->checkedButton()) {
        mpToolButtons->setExclusive(false);
        checked->setChecked(false);
        mpToolButtons->setExclusive(true);
    }
}
