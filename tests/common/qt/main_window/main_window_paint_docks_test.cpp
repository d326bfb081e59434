#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QPointF>

#include <cmath>
#include <memory>
#include <vector>

#include "common/painter/viewport/viewport.h"
#include "common/qt/main_window_rig.h"
#include "settings/application_info.h"
#include "test_support.h"

namespace {

// The test canvas with the canvas widget's painting signals.
class PaintingCanvas : public TestCanvas
{
    Q_OBJECT
public:
    using TestCanvas::TestCanvas;

signals:
    void PaintingStarted();
    void PointerPaintingSignal(QPointF position);
    void PaintingFinished();
};

// A shown window whose painter's viewport shows the canvas at 20 times, so
// the artwork reaches far under the docks on every side.
struct PaintDocksRig
{
    // Outlives the window, which takes its screen's DPI when shown.
    ScopedDpi dpi;
    std::unique_ptr<MainWindow> window;
    PaintingCanvas* canvas = nullptr;
    Viewport* viewport = nullptr;

    PaintDocksRig()
    {
        Settings().clear();
        Settings settings;
        settings.BeginGroup("general");
        settings.setValue("show_new_artwork", false);
        settings.endGroup();
        settings.setValue("tutorial/shown_v" + ApplicationInfoBase::GetVersionString(), true);
        settings.sync();
        window = std::make_unique<MainWindow>([this](QWidget* parent) {
            canvas = new PaintingCanvas(parent);
            return canvas;
        });
        canvas->SetUpCore();
        window->show();
        EXPECT_TRUE(process_events_until([&] { return window->isVisible() && canvas->width() > 100; }));
        auto owned = std::make_unique<Viewport>(canvas->painter()->GetCanvas(), nullptr);
        owned->Resize(canvas->width(), canvas->height(), 0, 0);
        owned->SetScale(20.0f);
        viewport = owned.get();
        EXPECT_TRUE(process_events_until([&] { return viewport->GetTransforms().forward.sx == 20.0; }));
        // The artwork's middle to the middle of the canvas widget.
        AffineTransformMapper const t = viewport->GetTransforms().forward;
        int const mx = int(t.m11 * 32 + t.m21 * 24 + t.dx), my = int(t.m12 * 32 + t.m22 * 24 + t.dy);
        viewport->Move(canvas->width() / 2, canvas->height() / 2, mx, my);
        EXPECT_TRUE(process_events_until([&] {
            AffineTransformMapper const now = viewport->GetTransforms().forward;
            return std::abs(now.m11 * 32 + now.dx - canvas->width() / 2) <= 1.0;
        }));
        canvas->Run([&] { canvas->painter()->mArtwork.mpViewport = std::move(owned); });
    }

    ~PaintDocksRig()
    {
        std::unique_ptr<Viewport> owned;
        canvas->Run([&] { owned = std::move(canvas->painter()->mArtwork.mpViewport); });
        window.reset();
    }

    QDockWidget* Dock(char const* name) const
    {
        for (QDockWidget* dock : window->GetDocks())
            if (dock->objectName() == name)
                return dock;
        return nullptr;
    }

    std::vector<QString> Visible() const
    {
        std::vector<QString> names;
        for (QDockWidget* dock : window->GetDocks())
            if (dock->isVisible())
                names.push_back(dock->objectName());
        return names;
    }

    // The middle of the dock in the canvas widget's coordinates.
    QPointF Under(QDockWidget* dock) const
    {
        return QPointF(canvas->mapFromGlobal(dock->mapToGlobal(dock->rect().center())));
    }

    bool OnArtwork(QPointF p) const
    {
        AffineTransformMapper const m = viewport->GetTransforms().inverse;
        double const x = m.m11 * p.x() + m.m21 * p.y() + m.dx, y = m.m12 * p.x() + m.m22 * p.y() + m.dy;
        return x >= 0 && y >= 0 && x <= 64 && y <= 48;
    }

    void Stroke(std::vector<QPointF> const& points, bool finish = true)
    {
        emit canvas->PaintingStarted();
        for (QPointF const& p : points)
            emit canvas->PointerPaintingSignal(p);
        QCoreApplication::processEvents();
        if (finish) {
            emit canvas->PaintingFinished();
            QCoreApplication::processEvents();
        }
    }
};

TEST(DocksWhilePainting, AStrokeIntoADockAreaHidesThatAreaUntilRelease)
{
    struct Row
    {
        char const* dock;
        Qt::DockWidgetArea area;
    };
    // The right area too: the pointer is tested against the window in one
    // coordinate space, so right docks hide as the left ones do.
    Row const rows[] = {
        {"DockTools", Qt::LeftDockWidgetArea},
        {"DockLayers", Qt::RightDockWidgetArea},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.dock);
        PaintDocksRig rig;
        std::vector<QString> const before = rig.Visible();
        std::vector<QRect> geometries;
        for (QDockWidget* dock : rig.window->GetDocks())
            geometries.push_back(dock->geometry());
        QPointF const under = rig.Under(rig.Dock(row.dock));
        ASSERT_TRUE(rig.OnArtwork(under));
        QPointF const middle(rig.canvas->width() / 2.0, rig.canvas->height() / 2.0);

        rig.Stroke({middle, under}, false);
        QStringList area;
        for (QDockWidget* dock : rig.window->GetDocksInArea(row.area))
            area << dock->objectName();
        ASSERT_GE(area.size(), 2);
        std::vector<QString> expected;
        for (QString const& name : before)
            if (!area.contains(name))
                expected.push_back(name);
        EXPECT_EQ(rig.Visible(), expected);
        EXPECT_LT(expected.size(), before.size());
        EXPECT_FALSE(expected.empty()) << "the other area stays";
        EXPECT_TRUE(rig.window->ArePanelsHiddenWhilePainting());

        emit rig.canvas->PaintingFinished();
        EXPECT_TRUE(process_events_until([&] { return rig.Visible() == before; }));
        EXPECT_FALSE(rig.window->ArePanelsHiddenWhilePainting());
        QCoreApplication::processEvents();
        for (std::size_t i = 0; i < geometries.size(); ++i)
            EXPECT_EQ(rig.window->GetDocks()[i]->geometry(), geometries[i]) << rig.window->GetDocks()[i]->objectName().toStdString();
    }
}

TEST(DocksWhilePainting, AFloatingPanelHidesAlone)
{
    PaintDocksRig rig;
    QDockWidget* const layers = rig.Dock("DockLayers");
    layers->setFloating(true);
    QPoint const centre = rig.canvas->mapToGlobal(rig.canvas->rect().center());
    layers->move(centre - QPoint(layers->width() / 2, layers->height() / 2));
    ASSERT_TRUE(process_events_until([&] { return layers->isVisible() && layers->isFloating(); }));
    std::vector<QString> const before = rig.Visible();
    QPointF const under = rig.Under(layers);
    ASSERT_TRUE(rig.OnArtwork(under));
    rig.Stroke({under}, false);
    std::vector<QString> expected;
    for (QString const& name : before)
        if (name != "DockLayers")
            expected.push_back(name);
    EXPECT_EQ(rig.Visible(), expected);
    emit rig.canvas->PaintingFinished();
    EXPECT_TRUE(process_events_until([&] { return rig.Visible() == before; }));
}

TEST(DocksWhilePainting, BeyondTheArtworkOrAwayFromPanelsNothingHidesAndNothingIsRestored)
{
    PaintDocksRig rig;
    std::vector<QString> const before = rig.Visible();
    // The artwork no longer reaches under the tools dock.
    rig.viewport->SetScale(1.0f);
    ASSERT_TRUE(process_events_until([&] { return rig.viewport->GetTransforms().forward.sx == 1.0; }));
    QPointF const under = rig.Under(rig.Dock("DockTools"));
    ASSERT_FALSE(rig.OnArtwork(under));
    rig.Stroke({under}, false);
    EXPECT_EQ(rig.Visible(), before);
    EXPECT_FALSE(rig.window->ArePanelsHiddenWhilePainting());

    // A panel closed by hand during a stroke that hid nothing stays closed:
    // the end of the stroke restores no layout.
    rig.Dock("DockLayers")->hide();
    emit rig.canvas->PaintingFinished();
    QCoreApplication::processEvents();
    EXPECT_FALSE(rig.Dock("DockLayers")->isVisible());
}

// Where the canvas sits on screen: its zoom and the global position of the
// artwork's top-left corner.
struct ScreenPlacement
{
    double scale;
    QPointF origin;
};

ScreenPlacement placement(PainterWindowRig<>& rig)
{
    AffineTransformMapper const t = rig.painter()->GetViewport()->GetTransforms().forward;
    return {t.sx, QPointF(rig.glwidget->mapToGlobal(QPoint(0, 0))) + QPointF(t.dx, t.dy)};
}

void expect_same_place(ScreenPlacement const& now, ScreenPlacement const& before, char const* when)
{
    SCOPED_TRACE(when);
    EXPECT_DOUBLE_EQ(now.scale, before.scale) << "the view was refitted";
    EXPECT_NEAR(now.origin.x(), before.origin.x(), 1.0);
    EXPECT_NEAR(now.origin.y(), before.origin.y(), 1.0);
}

// The view has taken the canvas widget's present size.
bool view_sized(PainterWindowRig<>& rig)
{
    return rig.painter()->GetViewport()->GetViewSize() == rig.glwidget->size();
}

// Room for every dock at its smallest: a window smaller than that grows
// once its docks are laid out, which would resize the canvas under the test.
bool give_room(PainterWindowRig<>& rig)
{
    QSize const room = rig.window->size().expandedTo(QSize(1000, 1000));
    rig.window->resize(room);
    return process_events_until([&] { return rig.window->size() == room && view_sized(rig); }, 20000);
}

// Shown, its core and view set up, with room for every dock.
bool show_with_room(PainterWindowRig<>& rig)
{
    return rig.ShowAndWaitForCore() && rig.painter()->GetViewport() && give_room(rig);
}

QDockWidget* first_shown(PainterWindowRig<>& rig, Qt::DockWidgetArea area)
{
    for (QDockWidget* dock : rig.window->GetDocksInArea(area))
        if (dock->isVisible())
            return dock;
    return nullptr;
}

// Docks coming and going change the canvas's size; at a zoom where the
// artwork lies wholly in the view and fills most of it, a resize would
// refit it. Neither the panels toggle nor a stroke under the docks may move
// the picture under the pen.
TEST(DocksWhilePainting, PanelsComingAndGoingNeverRefitTheViewUnderThePen)
{
    PainterWindowRig<> rig(600, 100);
    ASSERT_TRUE(show_with_room(rig));
    Viewport* const viewport = rig.painter()->GetViewport();
    QDockWidget* const left = first_shown(rig, Qt::LeftDockWidgetArea);
    ASSERT_NE(left, nullptr);

    // The panels toggle at the fitted zoom. View changes run in order: once
    // the zoom of 1 has landed, whatever the set-up queued has run too.
    viewport->SetScale(1.0f);
    ASSERT_TRUE(process_events_until([&] { return placement(rig).scale == 1.0; }, 20000));
    viewport->FitToWindow();
    ASSERT_TRUE(process_events_until([&] { return placement(rig).scale != 1.0; }, 20000));
    ScreenPlacement const fitted = placement(rig);
    QSize const withPanels = rig.glwidget->size();
    rig.window->FocusCanvas();
    ASSERT_TRUE(rig.window->TogglePanels());
    ASSERT_TRUE(process_events_until([&] { return rig.glwidget->width() > withPanels.width() && view_sized(rig); },
                                     20000));
    expect_same_place(placement(rig), fitted, "all panels hidden");
    int const hiddenWidth = rig.glwidget->width();
    ASSERT_TRUE(rig.window->TogglePanels());
    ASSERT_TRUE(process_events_until(
                    [&] { return left->isVisible() && rig.glwidget->width() < hiddenWidth && view_sized(rig); },
                                     20000))
        << rig.glwidget->width() << " x " << rig.glwidget->height() << ", with panels " << withPanels.width() << " x "
        << withPanels.height();
    expect_same_place(placement(rig), fitted, "all panels back");

    // The artwork reaches under the left docks by most of their width; with
    // them hidden it lies wholly inside the wider view and fills most of it.
    int const w = rig.glwidget->width(), h = rig.glwidget->height();
    int const dockWidth = left->width();
    ASSERT_LT(dockWidth, w);
    float const scale = 0.75f * float(w + dockWidth) / 600.0f;
    viewport->SetScale(scale);
    ASSERT_TRUE(process_events_until([&] { return std::abs(placement(rig).scale - scale) < 1e-6; }, 20000));
    AffineTransformMapper const t = viewport->GetTransforms().forward;
    int const targetX = -3 * dockWidth / 4, targetY = int((h - 100 * scale) / 2);
    viewport->Move(targetX, targetY, int(t.dx), int(t.dy));
    ASSERT_TRUE(process_events_until(
        [&] { return std::abs(viewport->GetTransforms().forward.dx - targetX) <= 1.0; }, 20000));
    ScreenPlacement const before = placement(rig);
    // Left of the canvas, at the artwork's height: under one of the left docks.
    QPointF const middle(w / 2.0, h / 2.0);
    QPointF const under(rig.glwidget->mapFromGlobal(left->mapToGlobal(left->rect().center())).x(), middle.y());

    emit rig.glwidget->PaintingStarted();
    emit rig.glwidget->PointerPaintingSignal(middle);
    emit rig.glwidget->PointerPaintingSignal(under);
    ASSERT_TRUE(rig.window->ArePanelsHiddenWhilePainting())
        << "the stroke reached no panel at " << under.x() << ", " << under.y() << " (artwork from "
        << viewport->GetTransforms().forward.dx << ", " << viewport->GetTransforms().forward.dy << " at "
        << viewport->GetTransforms().forward.sx << ")";
    ASSERT_TRUE(process_events_until([&] { return rig.glwidget->width() > w && view_sized(rig); }, 20000));
    expect_same_place(placement(rig), before, "left docks hidden");

    emit rig.glwidget->PaintingFinished();
    ASSERT_TRUE(process_events_until([&] { return left->isVisible() && rig.glwidget->width() == w && view_sized(rig); },
                                     20000));
    expect_same_place(placement(rig), before, "docks back after the stroke");
}

// Docks beside the canvas trading room move it without resizing it; the
// picture stays where it was on screen.
TEST(DocksWhilePainting, ACanvasMovedWithoutAResizeKeepsThePictureInPlace)
{
    PainterWindowRig<> rig(600, 100);
    ASSERT_TRUE(show_with_room(rig));
    Viewport* const viewport = rig.painter()->GetViewport();
    QDockWidget* const left = first_shown(rig, Qt::LeftDockWidgetArea);
    QDockWidget* const right = first_shown(rig, Qt::RightDockWidgetArea);
    ASSERT_TRUE(left && right);
    viewport->SetScale(0.5f);
    ASSERT_TRUE(process_events_until([&] { return placement(rig).scale == 0.5; }, 20000));
    ScreenPlacement const before = placement(rig);
    QSize const size = rig.glwidget->size();
    QPoint const from = rig.glwidget->pos();

    int const by = 30;
    int const leftWidth = left->width(), rightWidth = right->width();
    left->setMinimumWidth(leftWidth + by);
    // Every dock of the right column, which is as wide as its widest.
    for (QDockWidget* dock : rig.window->GetDocksInArea(Qt::RightDockWidgetArea))
        dock->setMaximumWidth(rightWidth - by);
    ASSERT_TRUE(process_events_until([&] { return rig.glwidget->pos() != from; }, 20000));
    ASSERT_EQ(rig.glwidget->size(), size) << "the docks resized the canvas";
    ASSERT_EQ(rig.glwidget->pos(), from + QPoint(by, 0));
    double const target = before.origin.x() - rig.glwidget->mapToGlobal(QPoint(0, 0)).x();
    EXPECT_TRUE(process_events_until(
        [&] { return std::abs(viewport->GetTransforms().forward.dx - target) < 0.5; }, 20000))
        << "the view was not told the canvas moved";
    expect_same_place(placement(rig), before, "after the move");
}

} // namespace

#include "main_window_paint_docks_test.moc"
