#include <gtest/gtest.h>

#include "common/painter/layer_transform/layer_behaviour.h"
#include "message_capture.h"
#include "transform_rig.h"

#include <QPainter>

#include <cstring>

namespace {

AffineTransformMapper translation(double dx, double dy)
{
    AffineTransformMapper m;
    m.dx = dx;
    m.dy = dy;
    return m;
}

std::shared_ptr<LayerBehaviour> open_on(TransformRig& rig, LayerBitmap* layer)
{
    return std::make_shared<LayerBehaviour>(layer, &rig.mPainter);
}

} // namespace

TEST(LayerBehaviour, TheFrameIsTheOpaquePartOrTheWholeLayerWhenNothingIsOpaque)
{
    struct Case
    {
        char const* what;
        BoundingBox<int> opaque; // empty: nothing painted
        QRect frame;
    };
    Case const cases[] = {
        {"transparent layer", BoundingBox<int>(), QRect(QPoint(0, 0), QPoint(39, 29))},
        {"small square", BoundingBox<int>(5, 6, 9, 10), QRect(QPoint(5, 6), QPoint(9, 10))},
        {"one corner pixel", BoundingBox<int>(39, 29, 39, 29), QRect(QPoint(39, 29), QPoint(39, 29))},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TransformRig rig;
        LayerBitmap* const layer = rig.AddBitmap();
        if (!c.opaque.IsEmpty())
            layer->mpImage->FillBBox(c.opaque, ColorA8(0, 0, 255, 255));
        auto const behaviour = open_on(rig, layer);
        EXPECT_TRUE(behaviour->IsImageValid());
        EXPECT_EQ(behaviour->GetRect(), c.frame);
        EXPECT_EQ(behaviour->GetWidth(), 40.0f);
        EXPECT_EQ(behaviour->GetHeight(), 30.0f);
        EXPECT_TRUE(behaviour->IsLayerTransform());
        // Open: the layer is out of the composite and brushes do nothing.
        EXPECT_FALSE(layer->mDoRender);
        EXPECT_FALSE(rig.CanDraw());
        behaviour->Cancel();
    }
}

TEST(LayerBehaviour, CancelKeepsPixelsFlowAndMidABitForBitAndShowsTheLayerAgain)
{
    TransformRig rig;
    fill_pattern(rig.mpWet);
    Planes const before = Planes::Of(rig.mpWet);
    int const undo = rig.Undo()->GetCount();

    auto const behaviour = open_on(rig, rig.mpWet);
    EXPECT_FALSE(rig.mpWet->mDoRender);
    behaviour->Cancel();

    Planes const after = Planes::Of(rig.mpWet);
    EXPECT_EQ(0, std::memcmp(before.pixels.data(), after.pixels.data(), before.pixels.size() * 4));
    EXPECT_EQ(before.flow, after.flow);
    EXPECT_EQ(0, std::memcmp(before.midA.data(), after.midA.data(), before.midA.size() * 4));
    EXPECT_TRUE(rig.mpWet->mDoRender);
    EXPECT_TRUE(rig.CanDraw());
    EXPECT_EQ(rig.Undo()->GetCount(), undo);
}

TEST(LayerBehaviour, IdentityConfirmOfAWetLayerIsExactAndRecordsOneUndoStep)
{
    TransformRig rig;
    fill_pattern(rig.mpWet);
    Planes const before = Planes::Of(rig.mpWet);
    int const undo = rig.Undo()->GetCount();

    open_on(rig, rig.mpWet)->Confirm(AffineTransformMapper());

    Planes const after = Planes::Of(rig.mpWet);
    EXPECT_EQ(0, std::memcmp(before.pixels.data(), after.pixels.data(), before.pixels.size() * 4));
    EXPECT_EQ(before.flow, after.flow);
    EXPECT_EQ(0, std::memcmp(before.midA.data(), after.midA.data(), before.midA.size() * 4));
    EXPECT_EQ(rig.Undo()->GetCount(), undo + 1);
    EXPECT_TRUE(rig.mpWet->mDoRender);
    EXPECT_TRUE(rig.CanDraw());
}

TEST(LayerBehaviour, ATranslationByTenZeroesTheLeftTenColumnsOfAllThreePlanesAndShiftsTheRest)
{
    TransformRig rig;
    fill_pattern(rig.mpWet);
    Planes const before = Planes::Of(rig.mpWet);

    open_on(rig, rig.mpWet)->Confirm(translation(10, 0));

    Planes const after = Planes::Of(rig.mpWet);
    int const w = 40, h = 30;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int const i = y * w + x;
            if (x < 10) {
                ASSERT_EQ(after.pixels[i], ColorA8(0, 0, 0, 0)) << x << "," << y;
                ASSERT_EQ(after.flow[i], 0) << x << "," << y;
                ASSERT_EQ(after.midA[i], 0.0f) << x << "," << y;
            } else {
                ASSERT_EQ(after.pixels[i], before.pixels[i - 10]) << x << "," << y;
                ASSERT_EQ(after.flow[i], before.flow[i - 10]) << x << "," << y;
                ASSERT_EQ(after.midA[i], before.midA[i - 10]) << x << "," << y;
            }
        }
}

TEST(LayerBehaviour, ConfirmingAPlainBitmapLayerMovesItsPixelsShowsItAgainAndUndoesInOneStep)
{
    TransformRig rig;
    LayerBitmap* const layer = rig.AddBitmap();
    layer->mpImage->FillBBox(BoundingBox<int>(0, 0, 4, 4), ColorA8(0, 0, 200, 200));
    rig.mPainter.UpdateOldSnapPix();
    Planes const before = Planes::Of(layer);
    int const undo = rig.Undo()->GetCount();

    open_on(rig, layer)->Confirm(translation(20, 10));

    Image const& image = *layer->mpImage;
    EXPECT_EQ(image.mpPixels[10 * 40 + 20], ColorA8(0, 0, 200, 200));
    EXPECT_EQ(image.mpPixels[14 * 40 + 24], ColorA8(0, 0, 200, 200));
    EXPECT_EQ(image.mpPixels[0], ColorA8(0, 0, 0, 0));
    EXPECT_TRUE(layer->mDoRender);
    EXPECT_TRUE(rig.CanDraw());
    ASSERT_EQ(rig.Undo()->GetCount(), undo + 1);

    rig.mPainter.Undo();
    EXPECT_EQ(Planes::Of(layer).pixels, before.pixels);
}

TEST(LayerBehaviour, AFailedConfirmIsReportedAndLeavesTheLayerShownWholeWithBrushesOn)
{
    TransformRig rig;
    fill_pattern(rig.mpWet);
    Planes const before = Planes::Of(rig.mpWet);
    rig.mPainter.mFail = true;
    MessageCapture messages;

    open_on(rig, rig.mpWet)->Confirm(AffineTransformMapper());

    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, "Unable to transform the layer.\n\nError: Not enough memory");
    EXPECT_TRUE(rig.mpWet->mDoRender);
    EXPECT_TRUE(rig.CanDraw());
    EXPECT_EQ(Planes::Of(rig.mpWet).flow, before.flow);
}

TEST(LayerBehaviour, ThePreviewNeverDanglesAfterConfirmOrWhenTheLayerIsReallocated)
{
    TransformRig rig;
    LayerBitmap* const layer = rig.AddBitmap();
    layer->mpImage->FillBBox(BoundingBox<int>(0, 0, 39, 29), ColorA8(0, 0, 255, 255));
    auto const behaviour = open_on(rig, layer);
    QImage target(80, 60, QImage::Format_ARGB32_Premultiplied);

    // A bigger buffer replaces the one the overlay opened on.
    layer->Resize(80, 60, false, 0, 0);
    layer->mpImage->FillBBox(BoundingBox<int>(0, 0, 79, 59), ColorA8(0, 0, 255, 255));
    target.fill(Qt::transparent);
    {
        QPainter p(&target);
        behaviour->Draw(p, AffineTransformMapper(), AffineTransformMapper());
    }
    EXPECT_EQ(target.pixelColor(70, 50), QColor(255, 0, 0)) << "the preview shows the new buffer";
    behaviour->Confirm(AffineTransformMapper());

    target.fill(Qt::transparent);
    {
        QPainter p(&target);
        behaviour->Draw(p, AffineTransformMapper(), AffineTransformMapper());
    }
    EXPECT_EQ(target.pixelColor(5, 5).alpha(), 0) << "a confirmed behaviour still draws the layer";
}

TEST(LayerBehaviour, ThePreviewIsSmoothedOnlyWhenShownReduced)
{
    struct Case
    {
        double content, view;
        bool smoothed;
    };
    Case const cases[] = {{1, 1, false}, {0.5, 1, true}, {1, 0.5, true}, {2, 0.5, false}, {4, 1, false}};
    for (Case const& c : cases) {
        AffineTransformMapper content, view;
        content.sx = content.sy = c.content;
        view.sx = view.sy = c.view;
        EXPECT_EQ(BitmapBehaviour::PreviewSmoothed(content, view), c.smoothed) << c.content << " x " << c.view;
    }
}

TEST(LayerBehaviour, AConfirmOnALayerNoLongerCurrentActsOnItAndMakesItCurrentAgain)
{
    TransformRig rig;
    LayerBitmap* const layer = rig.AddBitmap();
    layer->mpImage->FillBBox(BoundingBox<int>(0, 0, 0, 0), ColorA8(0, 0, 255, 255));
    auto const behaviour = open_on(rig, layer);
    rig.Layers()->SelectLayer(rig.mpWet->GetId(), true);

    behaviour->Confirm(translation(3, 0));

    EXPECT_EQ(rig.Layers()->GetCurrentLayer(), layer);
    EXPECT_EQ(layer->mpImage->mpPixels[3], ColorA8(0, 0, 255, 255));
}
