#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPaintEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "common/painter/stroke/stroke_session.h"
#include "common/qt/canvas_rig.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer.h"
#include "common/painter/layers/layer_corona.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/corona/corona_field_editor.h"
#include "brushes/brush_manager_aquarelle.h"
#include "common/painter/painter_aquarelle.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/viewport/viewport.h"
#include "common/painter/editor.h"
#include "common/qt/canvas/glwidget.h"
#include "fluid/fluid.h"
#include "fluid/fluid_engine.h"
#include "run_on_thread.h"
#include "test_support.h"
#include "undo/actions.h"
#include "undo/fluid_undo_recorder.h"

namespace {

// The composited canvas, read between two painter passes.
std::vector<std::uint32_t> canvas_pixels(PainterAquarelle* painter)
{
    std::vector<std::uint32_t> pixels;
    run_on_thread(painter->thread(), [&] {
        Image const* const image = painter->GetCanvas()->GetImage();
        pixels.resize(std::size_t(image->mCount));
        std::memcpy(pixels.data(), image->mpPixels, pixels.size() * sizeof(std::uint32_t));
    });
    return pixels;
}

// No stroke in progress, nothing queued, the stroke's undo step closed.
bool painter_idle(PainterAquarelle* painter)
{
    bool idle = false;
    run_on_thread(painter->thread(), [&] {
        idle = !painter->IsBusy()
               && !painter->GetStrokeSession()->HasPendingFluidStroke();
    });
    return idle;
}

double opacity_of(QLabel* label)
{
    auto* const effect = qobject_cast<QGraphicsOpacityEffect*>(label->graphicsEffect());
    return effect ? effect->opacity() : -1.0;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++mPaints;
        return false;
    }
    int mPaints = 0;
};

// Whether one paint event a widget received covered all of it.
class WholePaintSeen : public QObject
{
public:
    explicit WholePaintSeen(QWidget* widget) : mpWidget(widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            mSeen = mSeen || static_cast<QPaintEvent*>(event)->region().contains(mpWidget->rect());
            ++mPaints;
        }
        return false;
    }
    QWidget* mpWidget;
    bool mSeen = false;
    int mPaints = 0;
};

// A canvas that counts the layer transforms it is asked to start.
class TransformCountingCanvas : public GLWidget
{
public:
    TransformCountingCanvas()
    {
        PainterAquarelle* const painter = GetPainter();
        mSetupPainterCore = [painter](bool) { painter->SetupPainterCore(240, 180); };
    }
    void StartMovingLayer() override { ++mStarts; }
    std::atomic<int> mStarts{0};
};

} // namespace

TEST(CanvasStroke, AMouseStrokeOnTheWindowPaintsTheWetLayerAndUndoBringsThePixelsBackWithItsSign)
{
    // Outlive the window, whose closing still ends a press.
    int started = 0;
    int finished = 0;
    QWidget window;
    auto* const layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    GLWidget* const canvas = make_canvas().release();
    layout->addWidget(canvas);
    window.resize(240, 180);
    window.show();
    ASSERT_TRUE(process_events_until([&] { return canvas->IsCoreInitialized(); }, 60000));
    PainterAquarelle* const painter = canvas->GetPainter();
    ASSERT_TRUE(process_events_until([&] { return painter->IsArtworkInitialized() && painter_idle(painter); }, 20000));
    ASSERT_EQ(painter->GetBrushManager()->mSelectedId.load(), ToolId::AQUARELLE_PAINT_WATERCOLOR);
    std::vector<std::uint32_t> const before = canvas_pixels(painter);

    QWindow* const handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);
    QPoint const origin = canvas->mapTo(&window, QPoint(0, 0));
    QPoint at = origin + QPoint(60, 50);
    QObject::connect(canvas, &GLWidget::PaintingStarted, [&] { ++started; });
    QObject::connect(canvas, &GLWidget::PaintingFinished, [&] { ++finished; });
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, at);
    for (int i = 0; i < 12; ++i) {
        at += QPoint(8, 5);
        QTest::mouseMove(handle, at);
        // A pass of the painter between two samples, as a hand gives them.
        QTest::qWait(35);
    }
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, at);
    for (int i = 0; i < 20; ++i) {
        at += QPoint(1, 0);
        QTest::mouseMove(handle, at);
    }
    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, 1);
    ASSERT_TRUE(process_events_until(
        [&] { return painter_idle(painter) && painter->GetActions()->GetCount() == 1; }, 20000));
    EXPECT_NE(canvas_pixels(painter), before);

    QLabel* const label = canvas->GetActionLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(opacity_of(label), 0.0);
    painter->Exec([painter] { painter->Undo(); }, "");
    EXPECT_TRUE(process_events_until([&] { return canvas_pixels(painter) == before; }, 20000));
    EXPECT_TRUE(process_events_until([&] { return opacity_of(label) > 0.5; }, 5000));
    EXPECT_EQ(label->pixmap(Qt::ReturnByValue).toImage(), canvas->GetSignPixmap(GLWidget::SIGN_UNDO).toImage());

    painter->Exec([painter] { painter->Redo(); }, "");
    EXPECT_TRUE(process_events_until(
        [&] {
            return label->pixmap(Qt::ReturnByValue).toImage()
                   == canvas->GetSignPixmap(GLWidget::SIGN_REDO).toImage();
        },
        5000));
    EXPECT_TRUE(process_events_until([&] { return canvas_pixels(painter) != before; }, 20000));
}

TEST(CanvasWiring, TheCoreWiringSizesTheViewHandsTheEditorsOverAndRunsOnlyOnce)
{
    std::unique_ptr<GLWidget> widget = shown_canvas(160, 120);
    PainterAquarelle* const painter = widget->GetPainter();
    Viewport* const viewport = painter->GetViewport();
    // The viewport takes the size on its own thread.
    EXPECT_TRUE(process_events_until([&] {
        QMutexLocker lock(&viewport->mMutex);
        return viewport->mWidth == 160 && viewport->mHeight == 120;
    }, 5000));
    // The painter got them on its thread, where they are read.
    auto editors = [painter] {
        std::pair<Editor*, CoronaFieldEditor*> seen;
        run_on_thread(painter->thread(), [&] { seen = {painter->GetEditor(), painter->GetCoronaFieldEditor()}; });
        return seen;
    };
    ASSERT_TRUE(process_events_until([&] { return editors().first && editors().second; }, 5000));
    Editor* const editor = editors().first;
    CoronaFieldEditor* const coronaEditor = editors().second;
    QTimer* const timer = widget->GetUpdateTimer();
    QLabel* const label = widget->GetActionLabel();

    // A second announcement replaces nothing and adds no second listener.
    run_on_thread(painter->thread(), [painter] { emit painter->PainterCoreInitialized(); });
    process_events_until([] { return false; }, 100);
    EXPECT_EQ(editors().first, editor);
    EXPECT_EQ(editors().second, coronaEditor);
    EXPECT_EQ(widget->GetUpdateTimer(), timer);
    EXPECT_EQ(widget->GetActionLabel(), label);
    EXPECT_EQ(widget->findChildren<QLabel*>("actionLabel").size(), 1);
    EXPECT_EQ(widget->findChildren<QLabel*>("labelWaterVisible").size(), 1);
}

TEST(CanvasWiring, TheStrokeEditorWorksOnThePaintersPointerAndGivesItsCursorOnceItHasAPath)
{
    std::unique_ptr<GLWidget> widget = shown_canvas(160, 120);
    PainterAquarelle* const painter = widget->GetPainter();
    ASSERT_TRUE(process_events_until([&] { return painter->IsArtworkInitialized() && painter_idle(painter); }, 20000));
    Editor* editor = nullptr;
    ASSERT_TRUE(process_events_until([&] {
        run_on_thread(painter->thread(), [&] { editor = painter->GetEditor(); });
        return editor != nullptr;
    }, 5000));
    EXPECT_EQ(editor->GetPainter(), painter);
    EXPECT_EQ(editor->GetMouse(), painter->GetMouse());
    EXPECT_EQ(editor->GetViewport(), painter->GetViewport());
    // Without a path it stays out of the cursor choice.
    EXPECT_FALSE(widget->GetCursorState().editorHasLayer);

    EditorPath path;
    path.AppendPoint(1, 1, {-900, -900}, 0.5f);
    path.AppendPoint(1, 1, {-800, -900}, 0.5f);
    path.UpdateCurve();
    run_on_thread(painter->thread(), [&] {
        editor->SetPath(&path, nullptr, nullptr);
        editor->SetMode(3);
    });
    CanvasCursorState const state = widget->GetCursorState();
    EXPECT_TRUE(state.editorHasLayer);
    EXPECT_EQ(state.editorMode, 3);
    // No point under the pointer in the selection mode.
    EXPECT_EQ(state.editorCursor, 6);
    run_on_thread(painter->thread(), [&] {
        editor->SetPath(nullptr, nullptr, nullptr);
        editor->SetMode(0);
    });
}

TEST(CanvasWiring, SelectingAToolRepaintsTheCanvasUnderThePointer)
{
    std::unique_ptr<GLWidget> widget = shown_canvas(200, 150);
    PainterAquarelle* const painter = widget->GetPainter();
    ASSERT_TRUE(process_events_until([&] { return painter->IsArtworkInitialized() && painter_idle(painter); }, 20000));
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 75), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget.get(), &move);
    process_events_until([] { return false; }, 200);

    PaintCounter counter(widget.get());
    process_events_until([] { return false; }, 200);
    ASSERT_EQ(counter.mPaints, 0) << "the canvas repaints on its own";
    painter->GetBrushManager()->SelectBrush(ToolId::AQUARELLE_ERASER);
    EXPECT_TRUE(process_events_until([&] { return counter.mPaints > 0; }, 5000));
}

TEST(CanvasWiring, ShowingTheWetLayerFadesItsSignInAndMovesTheActionSignAside)
{
    std::unique_ptr<GLWidget> widget = shown_canvas(200, 150);
    PainterAquarelle* const painter = widget->GetPainter();
    QLabel* const water = widget->GetWaterLabel();
    QLabel* const action = widget->GetActionLabel();
    ASSERT_NE(water, nullptr);
    ASSERT_NE(action, nullptr);
    auto const show = [painter](bool shown) {
        run_on_thread(painter->thread(), [painter, shown] {
            ParameterBool* const p = painter->GetFluid()->GetFluidParameters()->GetBool(FluidParameterIds::showWater);
            p->mValue = shown;
            p->OnChange();
        });
    };

    show(true);
    EXPECT_TRUE(process_events_until([&] { return opacity_of(water) > 0.99; }, 5000));
    EXPECT_EQ(action->x(), action->width());
    show(false);
    EXPECT_TRUE(process_events_until([&] { return opacity_of(water) < 0.01; }, 5000));
    EXPECT_EQ(action->x(), 0);
}

TEST(CanvasWiring, TheTransformToolFollowsANewlySelectedLayerButNotOneJustAdded)
{
    TransformCountingCanvas canvas;
    canvas.resize(160, 120);
    canvas.show();
    ASSERT_TRUE(process_events_until([&] { return canvas.IsCoreInitialized(); }, 60000));
    PainterAquarelle* const painter = canvas.GetPainter();
    ASSERT_TRUE(process_events_until([&] { return painter->IsArtworkInitialized() && painter_idle(painter); }, 20000));
    LayerManager* const layers = painter->GetLayerManager();
    painter->GetBrushManager()->SelectBrush(ToolId::TRANSFORM);
    process_events_until([] { return false; }, 100);
    int const base = canvas.mStarts;

    // The widget hears of the change on its thread and looks at the layer on
    // the painter thread.
    auto const select = [&](int position) {
        run_on_thread(painter->thread(), [&] { layers->SelectLayerAt(position, true); });
        process_events_until([] { return false; }, 100);
        run_on_thread(painter->thread(), [] {});
    };

    // A layer added and selected at once: the transform stays where it was.
    run_on_thread(painter->thread(), [&] { layers->AddNewLayerFluid(); });
    select(1);
    EXPECT_EQ(canvas.mStarts, base);
    // The next selection is followed.
    select(0);
    EXPECT_EQ(canvas.mStarts, base + 1);
    // A hidden or a locked layer is not.
    run_on_thread(painter->thread(), [&] { layers->GetLayerAt(1)->SetVisible(false); });
    select(1);
    EXPECT_EQ(canvas.mStarts, base + 1);
    run_on_thread(painter->thread(), [&] { layers->GetLayerAt(0)->SetLocked(true); });
    select(0);
    EXPECT_EQ(canvas.mStarts, base + 1);
    // Only with the transform tool.
    painter->GetBrushManager()->SelectBrush(ToolId::AQUARELLE_PAINT_WATERCOLOR);
    run_on_thread(painter->thread(), [&] {
        layers->GetLayerAt(0)->SetLocked(false);
        layers->GetLayerAt(1)->SetVisible(true);
    });
    select(1);
    EXPECT_EQ(canvas.mStarts, base + 1);
}

TEST(CanvasWiring, ALayerGoneBeforeTheWidgetHearsOfItsSelectionLeavesNothingDangling)
{
    std::unique_ptr<GLWidget> widget = shown_canvas(160, 120);
    PainterAquarelle* const painter = widget->GetPainter();
    ASSERT_TRUE(process_events_until([&] { return painter->IsArtworkInitialized() && painter_idle(painter); }, 20000));
    LayerManager* const layers = painter->GetLayerManager();
    // In one go on the painter thread, as a new artwork does it: the widget's
    // thread hears of the selection only after the layer is gone.
    run_on_thread(painter->thread(), [layers] {
        layers->AddNewLayerFluid();
        layers->SelectLayerAt(1, true);
        layers->RemoveAllLayers();
        layers->AddNewLayerFluid();
        layers->SelectLayerAt(0, true);
    });
    process_events_until([] { return false; }, 200);
    run_on_thread(painter->thread(), [layers] { EXPECT_NE(layers->GetCurrentLayer(), nullptr); });
}

// The field editor follows the current layer: a Corona layer's field set is
// attached with nothing selected, another kind of layer detaches it.
TEST(CanvasWiring, TheFieldEditorWorksOnTheCurrentCoronaLayersFields)
{
    std::unique_ptr<GLWidget> canvas = shown_canvas();
    PainterAquarelle* const painter = canvas->GetPainter();
    // From a painter at rest, as the other wiring tests.
    ASSERT_TRUE(process_events_until([&] { return painter->IsArtworkInitialized() && painter_idle(painter); }, 20000));
    // The canvas hands the painter its field editor on the painter thread.
    CoronaFieldEditor* editor = nullptr;
    run_on_thread(painter->thread(), [&] { editor = painter->GetCoronaFieldEditor(); });
    ASSERT_NE(editor, nullptr);
    LayerCorona* first = nullptr;
    LayerCorona* second = nullptr;
    int bitmap = -1;
    run_on_thread(painter->thread(), [&] {
        LayerManager* const layers = painter->GetLayerManager();
        bitmap = layers->GetCurrentLayer()->GetId();
        first = dynamic_cast<LayerCorona*>(layers->AddNewLayerCorona());
        second = dynamic_cast<LayerCorona*>(layers->AddNewLayerCorona());
    });
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // A Corona repaint the painter starts meanwhile makes its layer current
    // again, so the choice is made again until it holds.
    auto choose = [&](int id, CoronaFields* fields) {
        return process_events_until(
            [&] {
                int current = -1;
                run_on_thread(painter->thread(), [&] {
                    LayerManager* const layers = painter->GetLayerManager();
                    current = layers->GetCurrentLayerId();
                    if (current != id)
                        layers->SelectLayer(id, true);
                });
                return current == id && editor->GetCoronaFields() == fields;
            },
            10000);
    };
    // Each row's layer differs from the one before it, the first from the
    // bitmap: a layer chosen again changes nothing and keeps the selection.
    ASSERT_TRUE(choose(bitmap, nullptr));
    struct Row
    {
        char const* layer;
        int id;
        CoronaFields* fields;
    };
    Row const rows[] = {
        {"first corona", first->GetId(), first->mpCoronaFields.get()},
        {"second corona", second->GetId(), second->mpCoronaFields.get()},
        {"bitmap", bitmap, nullptr},
        {"first corona again", first->GetId(), first->mpCoronaFields.get()},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.layer);
        editor->SetSelectedFields({0});
        EXPECT_TRUE(choose(row.id, row.fields));
        EXPECT_TRUE(editor->GetSelectedFields().empty());
    }
}

// The editor's overlay spans the view: turning it on or off repaints all
// of the canvas, also when nothing else would repaint it.
TEST(CanvasWiring, TheFieldEditorTurningOnOrOffRepaintsTheWholeCanvas)
{
    std::unique_ptr<GLWidget> canvas = shown_canvas(200, 150);
    PainterAquarelle* const painter = canvas->GetPainter();
    ASSERT_TRUE(process_events_until([&] { return painter->IsArtworkInitialized() && painter_idle(painter); }, 20000));
    CoronaFieldEditor* editor = nullptr;
    run_on_thread(painter->thread(), [&] { editor = painter->GetCoronaFieldEditor(); });
    ASSERT_NE(editor, nullptr);
    canvas->StopPeriodicUpdate();
    // The repaints asked for before the timer stopped are done first.
    bool quiet = false;
    for (int round = 0; round < 25 && !quiet; ++round) {
        WholePaintSeen paints(canvas.get());
        process_events_until([] { return false; }, 200);
        quiet = paints.mPaints == 0;
    }
    ASSERT_TRUE(quiet) << "the canvas repaints on its own";
    for (bool const active : {true, false}) {
        SCOPED_TRACE(active ? "on" : "off");
        WholePaintSeen paints(canvas.get());
        // As an undo of a field edit turns it on, on the painter thread.
        run_on_thread(painter->thread(), [&] { editor->SetActive(active); });
        EXPECT_TRUE(process_events_until([&] { return paints.mSeen; }, 5000));
    }
    canvas->StartPeriodicUpdate();
}

// The canvas draws the fluid's debug overlay on every repaint while the
// painter switches its engine between passes. The repaints wait for nothing
// on the painter thread, as the canvas's never do.
TEST(CanvasWiring, SwitchingTheFluidEngineUnderTheDebugOverlayIsSafe)
{
    std::unique_ptr<GLWidget> canvas = shown_canvas();
    PainterAquarelle* const painter = canvas->GetPainter();
    ASSERT_TRUE(process_events_until([&] { return painter->IsArtworkInitialized() && painter_idle(painter); }, 20000));
    run_on_thread(painter->thread(), [&] { painter->GetFluid()->mDebugOverlayMode = 1; });
    for (int i = 0; i < 8; ++i) {
        if (i % 2 == 0)
            painter->UseEngineSimdMP();
        else
            painter->UseEngineCPP();
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 150)
            canvas->repaint();
    }
    AquarelleEngineType::Enum type = AquarelleEngineType::ENGINE_NONE;
    EXPECT_TRUE(process_events_until(
        [&] {
            run_on_thread(painter->thread(), [&] { type = painter->GetBrushManagerAquarelle()->GetEngineType(); });
            return type == AquarelleEngineType::ENGINE_CPP;
        },
        20000));
    // The overlay still asks the engine now installed for its row.
    EXPECT_TRUE(process_events_until(
        [&] {
            canvas->repaint();
            int requested = -1;
            run_on_thread(painter->thread(),
                          [&] { requested = painter->GetFluid()->GetEngine()->GetOverlaySnapshot().Requested(); });
            return requested >= 0;
        },
        10000));
}
