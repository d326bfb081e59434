#include <gtest/gtest.h>

#include <QThread>

#include <atomic>

#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/editors/editor_path.h"
#include "common/painter/editors/mouse.h"
#include "common/painter/headless_painter.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/layer_editable.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/stroke/single_stroke_question.h"
#include "common/painter/tools/tool_manager.h"
#include "test_support.h"

// A vector layer holds one stroke: a press that would paint a second one
// asks on the GUI thread, and only a yes discards the first.
TEST(SingleStrokeQuestion, APressForASecondStrokeAsksOnTheGuiThreadAndOnlyYesDiscardsTheFirst)
{
    struct Row
    {
        char const* name;
        bool editable;
        int points;
        int answer;
        bool asked;
        bool discarded;
    };
    Row const rows[] = {
        {"yes discards the stroke", true, 3, 1, true, true},
        {"no keeps it", true, 3, 0, true, false},
        {"a silenced notice that is not shown keeps it", true, 3, 5, true, false},
        {"an empty vector layer takes the stroke", true, 0, 1, false, false},
        {"a bitmap layer is not asked about", false, 3, 1, false, false},
    };
    HeadlessPainter headless;
    TestPainter* const p = headless.painter();
    LayerEditable* layer = nullptr;
    int bitmapId = -1;
    headless.Run([&] {
        p->SetupPainterCore(40, 30);
        p->StopPeriodicUpdate();
        bitmapId = p->GetLayerManager()->GetCurrentLayer()->GetId();
        layer = p->GetLayerManager()->AddNewLayerEditable();
        p->GetBrushManager()->SelectBrush(ToolId::TINDRA);
        p->ProcessEventsBuffer(false);
    });
    ASSERT_NE(layer, nullptr);
    QThread* const gui = QThread::currentThread();
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        std::atomic<int> asked{0};
        QThread* askedOn = nullptr;
        SingleStrokeAsker const previous = set_single_stroke_asker([&] {
            askedOn = QThread::currentThread();
            ++asked;
            return row.answer;
        });
        bool drawing = true;
        headless.Run([&] {
            layer->mpPath->Clear();
            for (int i = 0; i < row.points; ++i)
                layer->mpPath->AppendPoint(0, 1, Coord2d<float>(5.0f + i, 5.0f), 1.0f);
            layer->mpPathBoxEditor->mAngle = 0.5f;
            layer->mpPathBoxEditor->mScaleX = 2.0f;
            layer->mpImage->Fill(ColorA8(200, 10, 10, 255));
            layer->SetDirty(true);
            p->GetLayerManager()->SelectLayer(row.editable ? layer->GetId() : bitmapId, true);
            p->UpdateCanDraw();
            Mouse mouse;
            mouse.Press(5, 5);
            mouse.SetButtons(Mouse::LEFT_BUTTON);
            p->MousePress(mouse);
            drawing = p->GetStrokeSession()->IsBrushDrawing();
            p->GetBrushManager()->ForceStopDrawing();
        });
        // The vector brush paints a vector layer only through its editor.
        EXPECT_EQ(drawing, !row.editable);
        if (row.asked) {
            EXPECT_TRUE(process_events_until([&] { return asked.load() == 1; }));
            EXPECT_EQ(askedOn, gui);
        } else {
            process_events_until([] { return false; }, 100);
            EXPECT_EQ(asked.load(), 0);
        }
        // After the answer's work, which was posted to the painter first.
        headless.Run([&] {
            EXPECT_EQ(layer->mpPath->points.empty(), row.discarded || row.points == 0);
            EXPECT_EQ(layer->mpImage->mpPixels[0] == ColorA8(0, 0, 0, 0), row.discarded);
            EXPECT_EQ(layer->IsDirty(), !row.discarded);
            EXPECT_EQ(layer->mpPathBoxEditor->mScaleX, row.discarded ? 1.0f : 2.0f);
            EXPECT_EQ(layer->mpPathBoxEditor->mAngle, row.discarded ? 0.0f : 0.5f);
        });
        set_single_stroke_asker(previous);
    }
}
