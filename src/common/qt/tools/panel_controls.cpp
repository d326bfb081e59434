#include "common/qt/tools/panel_controls.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QPointer>
#include <QResizeEvent>

#include "common/painter/painter_qt_interface.h"
#include "common/painter/tools/tool_manager.h"
#include "common/qt/toolkit/application_settings.h"
#include "common/qt/toolkit/dock_widget.h"
#include "common/qt/toolkit/keyboard_action_manager.h"
#include "common/qt/toolkit/spinbox.h"
#include "common/qt/toolkit/titlebar_widget.h"
#include "common/qt/tools/tools_panel_resources.h"
#include "common/qt/tools/ui_panel_controls.h"
#include "parameters/exec_in_thread.h"
#include "settings/application_info.h"
#include "settings/settings.h"

namespace {

QString hint(QString const& id)
{
    KeyboardActionManager::ActionPtr const action = KeyboardActionManager::GetInstance().GetAction(id);
    return action ? action->GetShortcutHint() : QString();
}

// The minimum panel heights per tool at 72 DPI: two rows, column.
struct MinimumHeight
{
    ToolId::Enum tool;
    int twoRows;
    int vertical;
};
MinimumHeight const kMinimumHeights[] = {
    {ToolId::PICK_COLOR, 130, 256},
    {ToolId::AQUARELLE_PAINT_WATERCOLOR, 244, 336},
    {ToolId::AQUARELLE_PAINT_ACRYLIC, 244, 336},
    {ToolId::AQUARELLE_PAINT_INK, 190, 240},
    {ToolId::AQUARELLE_PAINT_PENCIL, 166, 200},
    {ToolId::AQUARELLE_PAINT_PASTEL, 166, 200},
    {ToolId::AQUARELLE_PAINT_MARKER, 166, 200},
    {ToolId::AQUARELLE_PAINT_AIRBRUSH, 166, 200},
    {ToolId::AQUARELLE_SMUDGE, 188, 220},
    {ToolId::AQUARELLE_ERASER, 212, 262},
    {ToolId::AQUARELLE_BLEND, 166, 200},
    {ToolId::AQUARELLE_BLOW, 44, 64},
    {ToolId::AQUARELLE_WET, 66, 106},
    {ToolId::AQUARELLE_DRY, 88, 126},
    {ToolId::TRANSFORM, 166, 272},
};

} // namespace

PanelControls::PanelControls(QWidget* parent)
    : QWidget(parent)
    , mpUi(std::make_unique<Ui_PanelControls>())
{
    init_tools_panel_resources();
    mpUi->setupUi(this);
    if (auto* const dock = qobject_cast<DockWidget*>(parent))
        connect(dock, &DockWidget::PanelCollapsed, this, &PanelControls::OnPanelCollapsed);
    mpUi->labelVersion->setText(tr("%1 beta v.%2")
                                    .arg(ApplicationInfoBase::GetProductName(), ApplicationInfoBase::GetVersionString()));
    mpUi->labelVersion->hide();
    mpUi->frameToolSettings->hide();

    QPointer<PanelControls> self(this);
    mDpiListener = DpiManager::GetInstance().AddOnDpiChangedCallback(thread(), [self](int, int dpi) {
        if (self)
            self->OnDpiChanged(dpi);
    }, true);
    AddResetAction();
}

PanelControls::~PanelControls()
{
    DpiManager::GetInstance().RemoveOnDpiChangedCallback(mDpiListener);
    Settings settings;
    settings.BeginGroup("tools");
    settings.setValue("selected_tool_id", int(mCurrentTool));
    settings.endGroup();
    // The bindings go before the widgets they connect.
    mParametersPtrMap.Clear();
}

void PanelControls::SetPainter(PainterQtInterface* painter)
{
    if (!painter)
        mParametersPtrMap.Clear();
    mpPainter = painter;
}

void PanelControls::AddResetAction()
{
    auto* const dock = qobject_cast<QDockWidget*>(parentWidget());
    auto* const titlebar = dock ? qobject_cast<TitlebarWidget*>(dock->titleBarWidget()) : nullptr;
    if (!titlebar)
        return;
    ApplicationSettings::GetInstance().AddWidget(this, false);
    mpResetAction = titlebar->GetMenu()->addAction(tr("Reset to Default"));
    connect(mpResetAction, &QAction::triggered, this, [this](bool) { ResetToDefault(); });
}

void PanelControls::ResetToDefault()
{
    std::shared_ptr<WidgetSettings> const settings = ApplicationSettings::GetInstance().GetWidgetSettings(this);
    QWidget* const frame = GetFrame(mCurrentTool);
    if (!settings || !frame)
        return;
    if (std::shared_ptr<WidgetSettings> const nested = settings->GetWidgetSettings(frame))
        nested->ResetToDefaults();
}

QWidget* PanelControls::GetFrame(ToolId::Enum tool) const
{
    auto const found = mFrames.find(tool);
    return found == mFrames.end() ? nullptr : found->second;
}

void PanelControls::PainterInitializationFinished()
{
    mPainterReady = false;
    for (MinimumHeight const& m : kMinimumHeights) {
        mMinimumHeightsTwoRows[m.tool] = m.twoRows;
        mMinimumHeightsVertical[m.tool] = m.vertical;
    }
    mParametersPtrMap.Clear();
    OnDpiChanged(DpiManager::GetInstance().GetCurrentDpi());

    InitFramePickColor();
    InitFrameTransform();
    InitFrameAcrylic();
    InitFrameAirbrush();
    InitFrameInk();
    InitFrameMarker();
    InitFramePastel();
    InitFramePencil();
    InitFrameWatercolor();
    InitFrameBlend();
    InitFrameBlow();
    InitFrameDry();
    InitFrameEraser();
    InitFrameSmudge();
    InitFrameWet();
    WatchTexturePaths();
    for (auto const& entry : mFrames)
        RefreshBrushTextures(entry.first);
    mPainterReady = true;

    if (ToolManager* const tools = mpPainter ? mpPainter->GetBrushManager() : nullptr) {
        QPointer<PanelControls> self(this);
        // Only followed: handing the id back to the tool manager would
        // select an older tool again when selections come quickly.
        tools->AddToolSelectedCallback(thread(), [self](ToolId::Enum id) {
            if (self)
                self->FollowTool(id);
        }, false);
    }

    Settings settings;
    settings.BeginGroup("tools");
    unsigned const stored = settings.GetValue("selected_tool_id").toUInt();
    settings.endGroup();
    if (is_aquarelle_paint_tool(ToolId::Enum(stored)))
        SelectTool(ToolId::Enum(stored));

    if (std::shared_ptr<WidgetSettings> const widgets = ApplicationSettings::GetInstance().GetWidgetSettings(this))
        widgets->Restore();
    RefreshToolPanels();
    UpdateLayoutOrientation(true);
    mpUi->frameToolSettings->show();
    UpdateShortcutTooltips();
}

void PanelControls::SelectTool(ToolId::Enum tool)
{
    if (tool == mCurrentTool)
        return;
    mPreviousTool = mCurrentTool;
    mCurrentTool = tool;
    UpdateLayoutOrientation(true, tool);
    if (ToolManager* const tools = mpPainter ? mpPainter->GetBrushManager() : nullptr)
        tools->SelectBrush(tool);
    RefreshToolPanels();
}

void PanelControls::FollowTool(ToolId::Enum tool)
{
    if (tool == mCurrentTool)
        return;
    mPreviousTool = mCurrentTool;
    mCurrentTool = tool;
    UpdateLayoutOrientation(true, tool);
    RefreshToolPanels();
}

void PanelControls::RefreshToolPanels()
{
    QPointer<PanelControls> self(this);
    exec_in_thread(QApplication::instance()->thread(), [self] {
        if (!self)
            return;
        emit self->SelectedToolChanged(self->mCurrentTool);
        for (auto const& entry : self->mFrames)
            if (entry.first != self->mCurrentTool)
                entry.second->hide();
        if (QWidget* const frame = self->GetFrame(self->mCurrentTool)) {
            frame->show();
            if (self->mpResetAction)
                self->mpResetAction->setEnabled(frame != self->mpUi->frameTransform);
        }
        self->UpdateDockTitle();
        self->RefreshBrushTextures(self->mCurrentTool);
        self->UpdateMinimumSize(self->IsFloating());
    }, true, "");
}

void PanelControls::UpdateDockTitle()
{
    auto* const dock = qobject_cast<QDockWidget*>(parentWidget());
    auto* const titlebar = dock ? qobject_cast<TitlebarWidget*>(dock->titleBarWidget()) : nullptr;
    ToolManager* const tools = mpPainter ? mpPainter->GetBrushManager() : nullptr;
    if (!titlebar || !tools)
        return;
    if (Tool* const tool = tools->GetTool(mCurrentTool))
        titlebar->SetTitle(tool->GetName());
}

void PanelControls::UpdateShortcutTooltips()
{
    struct Row
    {
        char const* name;
        char const* text;
        char const* id;
    };
    Row const rows[] = {
        {"buttonClean", QT_TR_NOOP("Clean Brush"), "loading_empty"},
        {"buttonPermanent", QT_TR_NOOP("Permanent Brush"), "loading_full"},
        {"buttonDirty", QT_TR_NOOP("Dirty Brush"), "loading_dirty"},
        {"buttonNormal", QT_TR_NOOP("Normal Brush"), "loading_normal"},
    };
    for (ToolId::Enum const tool : {ToolId::AQUARELLE_PAINT_WATERCOLOR, ToolId::AQUARELLE_PAINT_ACRYLIC}) {
        QWidget* const frame = GetFrame(tool);
        if (!frame)
            continue;
        for (Row const& row : rows) {
            auto* const button = frame->findChild<QAbstractButton*>(row.name);
            if (!button)
                continue;
            QString const a = hint(row.id), b = hint(QString("hold_") + row.id);
            QString const suffix = !a.isEmpty() && !b.isEmpty() ? a + "/" + b : a + b;
            button->setToolTip(tr(row.text) + " " + suffix);
        }
    }
}

bool PanelControls::IsFloating() const
{
    auto* const dock = qobject_cast<QDockWidget*>(parentWidget());
    return dock && dock->isFloating();
}

void PanelControls::Undock(bool floating)
{
    UpdateMinimumSize(floating);
}

void PanelControls::DockLocationChanged(Qt::DockWidgetArea area)
{
    mDockedTopOrBottom = area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
    UpdateMinimumWidth(false);
}

void PanelControls::DrawingBrushIconModeChanged(bool drawing)
{
    for (auto const& entry : mFrames)
        entry.second->setEnabled(!drawing);
}

void PanelControls::OnScalableImageStarted()
{
    SelectTool(ToolId::TRANSFORM);
}

void PanelControls::OnScalableImagePlacedOrCanceled()
{
    if (mCurrentTool == ToolId::TRANSFORM)
        SelectTool(mPreviousTool);
}

void PanelControls::OnPanelCollapsed(bool collapsed)
{
    if (!collapsed)
        UpdateMinimumHeight();
}

void PanelControls::OnDpiChanged(int)
{
    RefreshBrushTextures(mCurrentTool);
    UpdateLayoutOrientation(true);
}

void PanelControls::OnButtonGroupButtonClicked(QAbstractButton* button)
{
    button->setChecked(true);
    button->setFocusPolicy(Qt::ClickFocus);
}

void PanelControls::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!UpdateLayoutOrientation(false))
        UpdateTextureListWrapping();
    UpdateDockTitle();
}
