#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>

#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/core/messages.h"
#include "common/painter/tools/tool_manager.h"
#include "common/qt/dialogs/dialog_question.h"
#include "common/qt/main_window/main_window_menu.h"
#include "common/qt/canvas/transform_overlay.h"
#include "common/qt/main_window_rig.h"
#include "settings/application_info.h"
#include "test_support.h"
#include "undo/actions.h"

namespace {

// No question (crash recovery, saving) waits for a hand.
struct DeclineQuestions
{
    DeclineQuestions()
    {
        mPrevious = DialogQuestion::SetAnswerer([](DialogQuestion const&) { return int(DialogQuestion::No); });
        Settings settings;
        settings.setValue("tutorial/shown_v" + ApplicationInfoBase::GetVersionString(), true);
    }
    ~DeclineQuestions() { DialogQuestion::SetAnswerer(mPrevious); }
    DialogQuestion::Answerer mPrevious;
};

QPointF to_view(TransformOverlay* overlay, QPointF canvas)
{
    AffineTransformMapper const& v = overlay->mViewMapper;
    return QPointF(v.m11 * canvas.x() + v.m21 * canvas.y() + v.dx, v.m12 * canvas.x() + v.m22 * canvas.y() + v.dy);
}

void send_mouse(QWidget* widget, QEvent::Type type, QPointF position, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, position, widget->mapToGlobal(position.toPoint()),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

TEST(GLWidgetTransform, TheTransformCommandOpensTheOverlayOnTheCurrentLayerAndADragPaintsNothing)
{
    DeclineQuestions questions;
    PainterWindowRig<> rig(160, 120);
    ASSERT_TRUE(rig.ShowAndWaitForCore());
    LayerBitmap* layer = nullptr;
    std::vector<ColorA8> before;
    int undo = 0;
    rig.Run([&] {
        LayerManager* const layers = rig.painter()->GetLayerManager();
        layer = static_cast<LayerBitmap*>(layers->AddNewLayerBitmap(ColorA8(0, 0, 0, 0)));
        layers->SelectLayer(layer->GetId(), true);
        layer->mpImage->FillBBox(BoundingBox<int>(10, 10, 29, 29), ColorA8(0, 0, 255, 255));
        layer->mpImage->Update(BoundingBox<int>(10, 10, 29, 29));
        rig.painter()->UpdateOldSnapPix();
        before.assign(layer->mpImage->mpPixels, layer->mpImage->mpPixels + 160 * 120);
        undo = rig.painter()->GetActions()->GetCount();
    });
    ASSERT_NE(layer, nullptr);

    rig.window->GetMenu()->GetAction("menuLayers_move")->trigger();
    TransformOverlay* const overlay = rig.glwidget->GetTransformOverlay();
    ASSERT_TRUE(process_events_until([&] { return overlay->IsOpen(); }, 20000));
    EXPECT_EQ(overlay->GetBehaviourKind(), 1);
    EXPECT_EQ(overlay->GetContentsPosition(), QPoint(10, 10));
    EXPECT_EQ(overlay->GetContentsSize(), QSize(20, 20));

    // Dragging the content moves the frame, never paint.
    QPointF const from = to_view(overlay, QPointF(20, 20));
    QPointF const to = to_view(overlay, QPointF(60, 30));
    send_mouse(overlay, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        send_mouse(overlay, QEvent::MouseMove, from + (to - from) * i / 4.0, Qt::LeftButton);
    send_mouse(overlay, QEvent::MouseButtonRelease, to, Qt::NoButton);
    process_events_until([] { return false; }, 300);
    EXPECT_EQ(overlay->GetContentsPosition(), QPoint(50, 20));
    bool unchanged = false;
    bool canDraw = true;
    rig.Run([&] {
        unchanged = std::equal(before.begin(), before.end(), layer->mpImage->mpPixels);
        canDraw = rig.painter()->GetBrushManager()->mCanDraw;
    });
    EXPECT_TRUE(unchanged) << "the transform tool painted";
    EXPECT_FALSE(canDraw);

    overlay->Confirm();
    ColorA8 moved, old;
    ASSERT_TRUE(process_events_until(
        [&] {
            rig.Run([&] {
                moved = layer->mpImage->mpPixels[20 * 160 + 50];
                old = layer->mpImage->mpPixels[10 * 160 + 10];
                canDraw = rig.painter()->GetBrushManager()->mCanDraw;
            });
            return moved.a == 255 && canDraw;
        },
        20000));
    EXPECT_EQ(old.a, 0);
    int undoAfter = 0;
    bool rendered = false;
    rig.Run([&] {
        undoAfter = rig.painter()->GetActions()->GetCount();
        rendered = layer->mDoRender;
    });
    EXPECT_EQ(undoAfter, undo + 1);
    EXPECT_TRUE(rendered);
}

TEST(GLWidgetTransform, AnImportedPictureLargerThanTheCanvasIsFittedCentredAndConfirmedAsANamedLayer)
{
    DeclineQuestions questions;
    QTemporaryDir dir;
    QString const path = QDir(dir.path()).filePath("sea.view.png");
    QImage picture(4000, 2000, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 255));
    ASSERT_TRUE(picture.save(path));

    PainterWindowRig<> rig(1000, 800);
    ASSERT_TRUE(rig.ShowAndWaitForCore());
    int layers = 0;
    rig.Run([&] { layers = rig.painter()->GetLayerManager()->GetLayersCount(); });

    rig.glwidget->ImportPicture(path);
    TransformOverlay* const overlay = rig.glwidget->GetTransformOverlay();
    ASSERT_TRUE(process_events_until([&] { return overlay->IsOpen(); }, 20000));
    EXPECT_EQ(overlay->GetBehaviourKind(), 2);
    EXPECT_EQ(overlay->GetContentsPosition(), QPoint(0, 150));
    EXPECT_EQ(overlay->GetContentsSize(), QSize(1000, 500));

    overlay->Confirm();
    std::string top;
    ASSERT_TRUE(process_events_until(
        [&] {
            int count = 0;
            rig.Run([&] {
                LayerManager* const m = rig.painter()->GetLayerManager();
                count = m->GetLayersCount();
                top = m->GetLayerAt(0)->GetName();
            });
            return count == layers + 1;
        },
        30000));
    EXPECT_EQ(top, "sea");
}

TEST(GLWidgetTransform, ANullPictureHandedToTheCanvasOpensNothing)
{
    DeclineQuestions questions;
    PainterWindowRig<> rig(160, 120);
    ASSERT_TRUE(rig.ShowAndWaitForCore());
    MessageSink const previous = set_message_sink([](MessageKind, QString const&, QString const&) {});
    rig.glwidget->ImportPicture(QImage(), "/tmp");
    process_events_until([] { return false; }, 200);
    EXPECT_FALSE(rig.glwidget->GetTransformOverlay()->IsOpen());
    set_message_sink(previous);
}
