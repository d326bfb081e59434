#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/painter/editors/affine_transform.h"
#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/editors/editor_path_paint_params.h"
#include "common/painter/images/image_one_frame_tindra.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_editable.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/brush_pick_color.h"
#include "common/painter/tools/brush_tindra.h"
#include "common/painter/tools/tool_manager.h"
#include "common/core/gradient.h"
#include "debug/events_buffer.h"
#include "headless_painter.h"

// The Tindra brush inside the painter as the core set-up builds it: picked
// from code only, with a frame of its own made on first use.

namespace {

using B = BrushTindraParameterIds::Enum;
using S = StringsParameterIds::Enum;

void select_from_code(TestPainter& p, ToolId::Enum id)
{
    p.GetBrushManager()->SelectBrush(id);
    p.ProcessEventsBuffer(false);
}

} // namespace

TEST(PainterTindra, ItsFrameIsMadeOnFirstUseAndFollowsTheCanvas)
{
    HeadlessPainter headless;
    TestPainter* const p = headless.painter();
    headless.Run([p] {
        p->SetupPainterCore(120, 80);
        p->StopPeriodicUpdate();
        BrushTindra* const brush = p->GetBrushTindra();
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(brush->mpPalette, p->GetPalette());
        EXPECT_EQ(brush->mpLayerManager, p->GetLayerManager());

        // Other tools and layer switches leave it unmade, and the frame the
        // other brushes share is not handed to the Tindra brush.
        p->mArtwork.mpImageOneFrame = std::make_unique<ImageOneFrameTindra>(120, 80);
        select_from_code(*p, ToolId::PICK_COLOR);
        p->UpdateBrushTargets();
        EXPECT_EQ(p->mArtwork.mpImageOneFrameTindra, nullptr);
        EXPECT_EQ(p->GetBrushPickColor()->mpImageOneFrame, p->mArtwork.mpImageOneFrame.get());
        EXPECT_EQ(brush->mpImageOneFrame, nullptr);

        select_from_code(*p, ToolId::TINDRA);
        EXPECT_EQ(p->GetBrushManager()->mpActiveBrush.load(), static_cast<Brush*>(brush));
        ImageOneFrameTindra* const frame = p->mArtwork.mpImageOneFrameTindra.get();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->mWidth, 120);
        EXPECT_EQ(frame->mHeight, 80);
        EXPECT_EQ(frame->mpPalette, p->GetPalette());
        EXPECT_EQ(brush->mpImageOneFrame, frame);

        // A new artwork of another size: the same frame, resized, still the brush's.
        p->SetupNewArtwork(150, 60, [] {}, false);
        EXPECT_EQ(p->mArtwork.mpImageOneFrameTindra.get(), frame);
        EXPECT_EQ(frame->mWidth, 150);
        EXPECT_EQ(frame->mHeight, 60);
        EXPECT_EQ(brush->mpImageOneFrame, frame);
        EXPECT_EQ(p->PrepareImageOneFrameTindra(), frame);
        EXPECT_NE(p->mArtwork.mpImageOneFrame.get(), frame);

        // A stroke released before its first step ends at that step.
        ToolManager* const tools = p->GetBrushManager();
        AffineTransformMapper const view;
        ASSERT_TRUE(tools->StartDrawing(view));
        tools->StopDrawing();
        EXPECT_TRUE(brush->IsDrawing());
        tools->Update(view);
        EXPECT_FALSE(brush->IsDrawing());
    });
}

TEST(PainterTindra, StoredStrokeSettingsReachThePaintersBrush)
{
    // What undoing a vector stroke does: pick the brush from code, then load
    // the stroke's settings into it.
    HeadlessPainter headless;
    TestPainter* const p = headless.painter();
    headless.Run([p] {
        p->SetupPainterCore(64, 48);
        p->StopPeriodicUpdate();
        QColor seen;
        p->mSetBasicColorFunc = [&seen](QColor const& c) { seen = c; };

        BrushTindra stored;
        stored.mParameters.GetFloat(B::FADE)->SetOutputValue(6.0f);
        stored.mStrings.mStringsParameters.GetInt(S::PART_NUM)->SetOutputValue(42);
        stored.mStrings.mStringsParameters.GetEnum(S::MOUSE_FOLLOW_MODE)->mValue = StringsMouseFollowMode::HEAD;
        EditorPathPaintParams params;
        Gradient const gradient(QColor(1, 2, 3));
        params.Init(&stored.mParameters, &stored.mStrings.mStringsParameters, &gradient, QColor(9, 8, 7), false);

        select_from_code(*p, ToolId::TINDRA);
        params.ApplyToPainter(p);
        BrushTindra* const brush = p->GetBrushTindra();
        EXPECT_EQ(brush->mFade, 6.0f);
        EXPECT_EQ(brush->mStrings.mPartNum, 42);
        EXPECT_EQ(brush->mStrings.mMouseFollowMode, StringsMouseFollowMode::HEAD);
        EXPECT_EQ(seen, QColor(9, 8, 7));
        EXPECT_TRUE(p->IsStrokeRepaintEnabled());

        // The mode switch ran before the stroke's values came: going back
        // to mode 0 gives the user's values, not the stroke's.
        ParameterEnum* const mode = brush->mStrings.mStringsParameters.GetEnum(S::MOUSE_FOLLOW_MODE);
        mode->mValue = StringsMouseFollowMode::FREE;
        mode->OnChange();
        EXPECT_EQ(brush->mStrings.mStringsParameters.GetInt(S::PART_NUM)->mValue, 100);
        EXPECT_EQ(brush->mParameters.GetFloat(B::FADE)->mValue, 1.0f);
    });
}

TEST(PainterTindra, OnAnEditableLayerStrokesTakeTheHorizontalScaleOfItsBox)
{
    HeadlessPainter headless;
    TestPainter* const p = headless.painter();
    headless.Run([p] {
        p->SetupPainterCore(120, 80);
        p->StopPeriodicUpdate();
        BrushTindra* const brush = p->GetBrushTindra();
        ASSERT_NE(brush, nullptr);
        LayerEditable* const layer = p->GetLayerManager()->AddNewLayerEditable();
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(layer->mpPathBoxEditor, nullptr);
        struct Row
        {
            char const* name;
            bool editableCurrent;
            float boxScale;
            float expected;
        };
        // The scale a step starts from is the one the last row left.
        Row const rows[] = {
            {"another layer keeps the scale", false, 3.0f, 1.0f},
            {"the editable layer's box", true, 2.0f, 2.0f},
            {"a mirrored box scales as much", true, -0.5f, 0.5f},
            {"a collapsed box is no scale", true, 0.0f, 0.5f},
            {"nor one that is not a number", true, std::nanf(""), 0.5f},
        };
        int const bitmapId = p->GetLayerManager()->GetCurrentLayer()->GetId();
        for (Row const& row : rows) {
            SCOPED_TRACE(row.name);
            p->GetLayerManager()->SelectLayer(row.editableCurrent ? layer->GetId() : bitmapId, true);
            layer->mpPathBoxEditor->mScaleX = row.boxScale;
            brush->Update(AffineTransformMapper());
            EXPECT_EQ(brush->mStrokeScale, row.expected);
            EXPECT_EQ(brush->mStrings.mStringsScaleRatio, row.expected);
        }

        // A stroke on the editable layer is painted as much stronger as its
        // box is larger; on another layer the box does not count.
        brush->mFadeSteps = 0;
        brush->mStrokeScale = 2.0f;
        p->GetLayerManager()->SelectLayer(bitmapId, true);
        float const plain = brush->ComputeChunkAlpha(100, 10, 1.0f);
        EXPECT_FLOAT_EQ(plain, 8700.0f);
        p->GetLayerManager()->SelectLayer(layer->GetId(), true);
        EXPECT_FLOAT_EQ(brush->ComputeChunkAlpha(100, 10, 1.0f), 2.0f * plain);
    });
}

TEST(PainterTindra, AStrokeFromCodePaintsTheCurrentBitmapLayerAndFadesOut)
{
    HeadlessPainter headless;
    TestPainter* const p = headless.painter();
    headless.Run([p] {
        p->SetupPainterCore(120, 80);
        p->StopPeriodicUpdate();
        select_from_code(*p, ToolId::TINDRA);
        BrushTindra* const brush = p->GetBrushTindra();
        ASSERT_NE(brush, nullptr);
        brush->mStrings.mStringsParameters.GetInt(S::PART_NUM)->SetOutputValue(30);
        auto* const layer = dynamic_cast<LayerBitmap*>(p->GetLayerManager()->GetCurrentLayer());
        ASSERT_NE(layer, nullptr);
        Image const* const image = layer->mpImage;
        std::vector<ColorA8> const before(image->mpPixels, image->mpPixels + 120 * 80);

        auto const push = [p](int kind, std::function<void()> const& f) {
            p->PushToEventsBuffer(EventsBuffer::Event(kind, f));
        };
        Mouse press;
        press.Press(20, 40);
        press.SetButtons(Mouse::LEFT_BUTTON);
        push(2, [p, press] { p->MousePress(press); });
        p->MainLoop();
        for (int i = 1; i <= 12; ++i) {
            Coord2d<float> const at(20.0f + 6.0f * float(i), 40.0f + 2.0f * float(i % 3));
            push(1, [p, at] { p->MouseMove(at, Mouse::Clock::now()); });
            p->MainLoop();
        }
        push(3, [p] { p->MouseRelease(p->GetMouse()->mPos, Mouse::LEFT_BUTTON); });
        p->MainLoop();
        // The release only starts the fade-out; the stroke ends by itself.
        int passes = 0;
        while (p->GetStrokeSession()->IsBrushDrawing() && passes < 200) {
            push(1, [p] { p->MouseMove(p->GetMouse()->mPos, Mouse::Clock::now()); });
            p->MainLoop();
            ++passes;
        }
        EXPECT_FALSE(p->GetStrokeSession()->IsBrushDrawing());
        // The brush has no hook of the painter's: it composed straight
        // onto the layer.
        int changed = 0;
        for (int k = 0; k < 120 * 80; ++k)
            changed += !(image->mpPixels[k] == before[std::size_t(k)]);
        EXPECT_GT(changed, 50);
        // The frame is left empty for the next stroke.
        ImageOneFrameTindra const* const frame = p->mArtwork.mpImageOneFrameTindra.get();
        ASSERT_NE(frame, nullptr);
        for (int k = 0; k < 120 * 80; ++k)
            ASSERT_EQ(frame->mpPixelData[k], 0) << k;
    });
}
