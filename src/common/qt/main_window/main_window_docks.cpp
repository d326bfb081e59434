#include "common/qt/main_window/main_window.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QPointer>

#include <chrono>
#include <cmath>

#include "common/painter/layers/canvas.h"
#include "common/painter/painter.h"
#include "common/painter/viewport/viewport.h"
#include "common/qt/colors/panel_colors.h"
#include "common/qt/main_window/dock_widgets.h"
#include "common/qt/tools/panel_brushes.h"
#include "common/qt/colors/panel_gradients.h"
#include "common/qt/dialogs/dialog_paper_select.h"
#include "common/qt/layers/panel_layers.h"
#include "common/qt/navigator/panel_navigator.h"
#include "common/qt/tilt/panel_tilt.h"
#include "common/qt/timeline/timeline_dock.h"
#include "common/qt/toolkit/titlebar_widget.h"
#include "common/qt/tools/panel_controls.h"
#include "parameters/diagnostics.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Every panel control but an editable spin box gives up Tab focus, so that
// Tab moves between spin boxes only and is otherwise free for the panels.
void restrict_tab_focus(QWidget* root)
{
    for (QWidget* const widget : root->findChildren<QWidget*>())
        if (widget->focusPolicy() & Qt::TabFocus)
            widget->setFocusPolicy(Qt::FocusPolicy(widget->focusPolicy() & ~Qt::TabFocus));
    for (QAbstractSpinBox* const spin : root->findChildren<QAbstractSpinBox*>())
        if (!spin->isReadOnly())
            spin->setFocusPolicy(Qt::FocusPolicy(spin->focusPolicy() | Qt::TabFocus));
}

} // namespace

void MainWindow::createDockWindows()
{
    setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::North);
    setDockNestingEnabled(true);

    QDockWidget::DockWidgetFeatures const features =
        QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable;

    // Each dock gets its title bar, its content and its area, in this order.
    auto place = [&](DockWidget* dock, Qt::DockWidgetAreas allowed, QWidget* panel, Qt::DockWidgetArea area) {
        dock->setAllowedAreas(allowed);
        dock->setFeatures(features);
        if (!dock->GetTitlebarWidget())
            dock->SetTitlebarWidget(new TitlebarWidget(dock));
        if (!panel)
            panel = new QWidget(dock);
        dock->setWidget(panel);
        addDockWidget(area, dock);
        mDocks.push_back(dock);
    };

    SteadyClock::time_point t = SteadyClock::now();
    auto* const tools = new DockWidgetTools("DockTools", tr("Tools"), this, Qt::WindowFlags());
    mPanelBrushes = new PanelBrushes(tools, !mHasSavedWindowState);
    place(tools, Qt::AllDockWidgetAreas, mPanelBrushes, Qt::LeftDockWidgetArea);
    connect(tools, SIGNAL(topLevelChanged(bool)), mPanelBrushes, SLOT(Undock(bool)));
    connect(tools, SIGNAL(dockLocationChanged(Qt::DockWidgetArea)), mPanelBrushes,
            SLOT(DockLocationChanged(Qt::DockWidgetArea)));
    PRINT_TIMING_LINE("t6", t);

    t = SteadyClock::now();
    auto* const properties = new DockWidget("DockProperties", tr("Properties"), this, Qt::WindowFlags());
    // The panel puts its reset into the title bar's menu: the bar comes first.
    properties->SetTitlebarWidget(new TitlebarWidget(properties));
    mPanelControls = new PanelControls(properties);
    place(properties, Qt::AllDockWidgetAreas, mPanelControls, Qt::LeftDockWidgetArea);
    properties->GetTitlebarWidget()->SetTitle(QString());
    connect(properties, SIGNAL(topLevelChanged(bool)), mPanelControls, SLOT(Undock(bool)));
    connect(properties, SIGNAL(dockLocationChanged(Qt::DockWidgetArea)), mPanelControls,
            SLOT(DockLocationChanged(Qt::DockWidgetArea)));
    PRINT_TIMING_LINE("t1", t);

    t = SteadyClock::now();
    auto* const navigator = new DockWidgetNavigator("DockNavigator", tr("Navigator"), this, Qt::WindowFlags());
    mPanelNavigator = new PanelNavigator(navigator);
    place(navigator, Qt::AllDockWidgetAreas, mPanelNavigator, Qt::RightDockWidgetArea);
    PRINT_TIMING_LINE("t6a", t);

    t = SteadyClock::now();
    auto* const tilt = new DockWidgetTilt("DockTilt", tr("Tilt"), this, Qt::WindowFlags());
    // The panel puts its commands into the title bar's menu: the bar comes first.
    tilt->SetTitlebarWidget(new TitlebarWidget(tilt));
    mPanelTilt = new PanelTilt(tilt->isFloating(), tilt);
    place(tilt, Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea, mPanelTilt, Qt::RightDockWidgetArea);
    connect(tilt, &QDockWidget::topLevelChanged, mPanelTilt, &PanelTilt::Undock);
    // Shown from the Window menu, the panel comes in front of the Navigator.
    connect(tilt->toggleViewAction(), &QAction::triggered, tilt, [tilt](bool on) {
        if (on)
            tilt->raise();
    });
    tabifyDockWidget(navigator, tilt);
    navigator->raise();
    tilt->setAttribute(Qt::WA_TranslucentBackground);
    PRINT_TIMING_LINE("t7", t);

    t = SteadyClock::now();
    auto* const gradients = new DockWidgetGradients("DockGradients", tr("Color"), this, Qt::WindowFlags());
    mPanelGradients = new PanelGradients(gradients);
    place(gradients, Qt::AllDockWidgetAreas, mPanelGradients, Qt::RightDockWidgetArea);
    PRINT_TIMING_LINE("t2", t);

    t = SteadyClock::now();
    auto* const colors = new DockWidget("DockColors", tr("Color Set"), this, Qt::WindowFlags());
    // The panel puts its two entries into the title bar's menu: the bar comes first.
    colors->SetTitlebarWidget(new TitlebarWidget(colors));
    mPanelColors = new PanelColors(colors);
    place(colors, Qt::AllDockWidgetAreas, mPanelColors, Qt::RightDockWidgetArea);
    connect(mPanelColors, &PanelColors::ColorClicked, this, &MainWindow::OnPaletteColorClicked);
    connect(mPanelColors, &PanelColors::SetUseColorTracing, this, &MainWindow::SetUseColorTracing);
    connect(mPanelGradients, &PanelGradients::ColorClicked, this, &MainWindow::OnPaletteColorClicked);
    tabifyDockWidget(gradients, colors);
    gradients->raise();
    PRINT_TIMING_LINE("t12", t);

    t = SteadyClock::now();
    auto* const layers = new DockWidgetLayers("DockLayers", tr("Layers"), this, Qt::WindowFlags());
    mPanelLayers = new PanelLayers(layers);
    mPanelLayers->SetPaperDialog(new DialogPaperSelect(this));
    place(layers, Qt::AllDockWidgetAreas, mPanelLayers, Qt::RightDockWidgetArea);
    PRINT_TIMING_LINE("t4", t);

    // The timeline lies under the canvas only: the side panels keep their
    // full height.
    t = SteadyClock::now();
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    mTimelineDock = new TimelineDock(this);
    mTimelineDock->setObjectName("DockTimeline");
    mTimelineDock->setWindowTitle(tr("Timeline"));
    addDockWidget(Qt::BottomDockWidgetArea, mTimelineDock);
    connect(mTimelineDock, &TimelineDock::SceneSettingsRequested, this, qOverload<>(&MainWindow::ResizeArtwork));
    connect(mTimelineDock, &TimelineDock::FinalRenderFinished, this, &MainWindow::OnFinalRenderFinished);
    connect(mTimelineDock, &TimelineDock::RenderModeChanged, this, &MainWindow::OnRenderModeChanged);
    PRINT_TIMING_LINE("t14", t);

    for (QDockWidget* const dock : mDocks)
        connect(dock, SIGNAL(visibilityChanged(bool)), this, SLOT(OnDockVisibilityChanged()));
    for (QDockWidget* const dock : mDocks)
        restrict_tab_focus(dock);
}

QList<QDockWidget*> MainWindow::GetDocksInArea(Qt::DockWidgetArea area) const
{
    QList<QDockWidget*> docks;
    for (QDockWidget* const dock : mDocks)
        if (!dock->isFloating() && dockWidgetArea(dock) == area)
            docks.append(dock);
    return docks;
}

void MainWindow::ApplyDefaultDockSizes()
{
    auto size = [](int pixels) { return dock_scaled_pixels(float(pixels) / 72.0f); };
    auto apply = [&](Qt::DockWidgetArea area, QList<int> const& heights) {
        QList<QDockWidget*> const docks = GetDocksInArea(area);
        QList<int> sizes;
        for (int i = 0; i < docks.size(); ++i)
            sizes.append(size(i < heights.size() ? heights[i] : heights.back()));
        resizeDocks(docks, sizes, Qt::Vertical);
        QList<int> widths;
        for (int i = 0; i < docks.size(); ++i)
            widths.append(size(196));
        resizeDocks(docks, widths, Qt::Horizontal);
    };
    apply(Qt::LeftDockWidgetArea, {100, 1000});
    apply(Qt::RightDockWidgetArea, {200, 200, 200, 200, 600});
    if (mPanelBrushes)
        mPanelBrushes->SetPressedOnDock(false);
}

void MainWindow::OnDockVisibilityChanged()
{
    if (!AnyDockVisible())
        mPanelsHiddenByToggle = false;
    UpdateShowPanelsCheck();
}

void MainWindow::OnDpiChanged()
{
    int const panelMargin = dock_scaled_pixels(0.027777778f);
    int const titleMargin = dock_scaled_pixels(0.041666668f);
    for (QDockWidget* const dock : mDocks) {
        if (QWidget* const panel = dock->widget())
            panel->setContentsMargins(panelMargin, panelMargin, panelMargin, panelMargin);
        if (auto* const titlebar = qobject_cast<TitlebarWidget*>(dock->titleBarWidget()))
            titlebar->SetContentsMargins(titleMargin, titleMargin, titleMargin, titleMargin);
    }
}

void MainWindow::ShowPanels()
{
    if (mGLWidget)
        mGLWidget->GetWidget()->setFocus(Qt::OtherFocusReason);
    TogglePanels();
}

bool MainWindow::AnyDockVisible() const
{
    for (QDockWidget* const dock : mDocks)
        if (dock->isVisible())
            return true;
    return false;
}

void MainWindow::ToggleDock(QDockWidget* dock)
{
    disconnect(dock, SIGNAL(visibilityChanged(bool)), this, SLOT(OnDockVisibilityChanged()));
    dock->toggleViewAction()->activate(QAction::Trigger);
    connect(dock, SIGNAL(visibilityChanged(bool)), this, SLOT(OnDockVisibilityChanged()));
}

bool MainWindow::TogglePanels()
{
    // Tab moves between the panels' boxes; a focus left behind in a window
    // that has closed meanwhile (the tutorial's button) is no reason.
    QWidget* const focus = QApplication::focusWidget();
    if (focus && focus->isVisible() && (focus->focusPolicy() & Qt::TabFocus))
        return false;
    // Docked panels coming or going resize the canvas with the next layout
    // pass: the view keeps its zoom and place, and the canvas clears the
    // flag once it has its new size. Floating panels resize nothing.
    for (QDockWidget* const dock : mDocks)
        if (!dock->isFloating())
            mPanelFlags->changingAll = true;
    if (AnyDockVisible()) {
        mSavedDockState = saveState(0);
        for (QDockWidget* const dock : mDocks)
            if (dock->isVisible())
                ToggleDock(dock);
        mPanelsHiddenByToggle = true;
        if (mGLWidget)
            mGLWidget->GetWidget()->setFocus(Qt::OtherFocusReason);
    } else if (mPanelsHiddenByToggle) {
        restoreState(mSavedDockState, 0);
    } else {
        for (QDockWidget* const dock : mDocks)
            ToggleDock(dock);
    }
    UpdateShowPanelsCheck();
    return true;
}

void MainWindow::UpdateShowPanelsCheck()
{
    if (mActionShowPanels)
        mActionShowPanels->setChecked(AnyDockVisible());
}

void MainWindow::OnPaintingStarted()
{
    mStrokeStartDockState = saveState(0);
}

void MainWindow::OnPointerPainting(QPointF position)
{
    Painter* const painter = GetArtworkPainter();
    Viewport* const viewport = painter ? painter->GetViewport() : nullptr;
    Canvas* const canvas = painter ? painter->GetCanvas() : nullptr;
    if (!viewport || !canvas || !mGLWidget)
        return;
    AffineTransformMapper const toCanvas = viewport->GetTransforms().inverse;
    float const x = float(position.x()), y = float(position.y());
    float const cx = float(toCanvas.m11 * x + toCanvas.m21 * y + toCanvas.dx);
    float const cy = float(toCanvas.m12 * x + toCanvas.m22 * y + toCanvas.dy);
    if (cx < 0.0f || cy < 0.0f || cx > canvas->GetWidth() || cy > canvas->GetHeight())
        return;
    QWidget* const canvasWidget = mGLWidget->GetWidget();
    QPoint const global = canvasWidget->mapToGlobal(QPoint(int(position.x()), int(position.y())));
    // The pointer must be over the window. Compared in one coordinate space:
    // a window point against the canvas widget's own size would let only the
    // left and top docks hide.
    if (!QRect(mapToGlobal(QPoint(0, 0)), size()).contains(global))
        return;
    QDockWidget* under = nullptr;
    for (QDockWidget* const dock : mDocks)
        if (dock->isVisible() && QRect(dock->mapToGlobal(QPoint(0, 0)), dock->size()).contains(global)) {
            under = dock;
            break;
        }
    if (!under)
        return;
    mPanelFlags->hiddenWhilePainting = true;
    Qt::DockWidgetArea const area = dockWidgetArea(under);
    if (area == Qt::NoDockWidgetArea || under->isFloating()) {
        under->hide();
        return;
    }
    for (QDockWidget* const dock : mDocks)
        if (!dock->isFloating() && dockWidgetArea(dock) == area)
            dock->hide();
    mDockedHiddenWhilePainting = true;
}

void MainWindow::OnPaintingFinished()
{
    if (!mPanelFlags->hiddenWhilePainting)
        return;
    // Bringing docked panels back shrinks the canvas again; the view stays
    // as the stroke left it.
    if (mDockedHiddenWhilePainting)
        mPanelFlags->changingAll = true;
    mDockedHiddenWhilePainting = false;
    restoreState(mStrokeStartDockState, 0);
    mPanelFlags->hiddenWhilePainting = false;
}
