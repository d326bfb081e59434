#include <gtest/gtest.h>

#include "common/painter/layer_transform/scalable_image.h"
#include "message_capture.h"
#include "test_support.h"
#include "transform_rig.h"

#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/editors/mouse.h"

#include <QPainter>
#include <QSignalSpy>
#include <QWidget>

namespace {

QImage picture_of(int w, int h)
{
    QImage picture(w, h, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 255));
    return picture;
}

// The placed picture over a widget, on a painter of a 1000 x 800 canvas
// (its steps run at once on the test's thread).
struct PlacedRig
{
    PlacedRig(int width = 1000, int height = 800) : rig(width, height), image(&rig.mPainter, &widget) {}
    // The box editor as the painter core's set-up makes it, on a pointer of
    // the test's (the view is the canvas, zoom 1).
    BoundingBoxEditor& Editor()
    {
        if (!image.GetEditor()) {
            QMetaObject::invokeMethod(&image, "OnPainterCoreInitialized");
            image.GetEditor()->mpMouse = &mouse;
        }
        return *image.GetEditor();
    }
    void Pointer(float x, float y, bool pressed)
    {
        mouse.mPosPrev = mouse.mPos;
        mouse.mPos = Coord2d<float>(x, y);
        mouse.mButtons = pressed ? Mouse::LEFT_BUTTON : Mouse::NO_BUTTON;
        Editor().Update(12);
    }
    // Hover, press and drag: the press acts on what the hover found.
    void Drag(Coord2d<float> from, Coord2d<float> to)
    {
        Pointer(from.x, from.y, false);
        Pointer(from.x, from.y, true);
        Pointer(to.x, to.y, true);
        Pointer(to.x, to.y, false);
    }
    void Settle() { process_events_until([] { return false; }, 50); }
    Mouse mouse;
    void Place(QImage const& picture, QString const& name = "sea.view.png")
    {
        image.InitImage(picture, name, nullptr);
    }
    TransformRig rig;
    QWidget widget;
    ScalableImage image;
};

} // namespace

TEST(ScalableImage, ALargePictureIsPreviewedHalvedBesideTheFullOne)
{
    PlacedRig p;
    p.Place(picture_of(5000, 4000));
    ASSERT_TRUE(p.image.IsReady());
    EXPECT_EQ(p.image.GetPreviewFactor(), 0.5f);
    EXPECT_EQ(p.image.GetPicture().size(), QSize(2500, 2000));
    EXPECT_TRUE(p.image.HasFullPicture());

    p.Place(picture_of(4095, 4095));
    EXPECT_EQ(p.image.GetPreviewFactor(), 1.0f);
    EXPECT_FALSE(p.image.HasFullPicture());
}

TEST(ScalableImage, APictureIsFittedIntoTheCanvasNeverEnlargedAndCentred)
{
    struct Case
    {
        QSize size;
        BoundingBox<float> box;
    };
    Case const cases[] = {
        {QSize(400, 200), BoundingBox<float>(300, 300, 700, 500)},
        {QSize(2000, 500), BoundingBox<float>(0, 275, 1000, 525)},
        {QSize(500, 2000), BoundingBox<float>(400, 0, 600, 800)},
    };
    PlacedRig p;
    for (Case const& c : cases) {
        p.Place(picture_of(c.size.width(), c.size.height()));
        BoundingBox<float> const box = p.image.GetBox();
        EXPECT_EQ(box.x0, c.box.x0) << c.size.width();
        EXPECT_EQ(box.y0, c.box.y0) << c.size.width();
        EXPECT_EQ(box.x1, c.box.x1) << c.size.width();
        EXPECT_EQ(box.y1, c.box.y1) << c.size.width();
    }
}

TEST(ScalableImage, TheNameIsTheFileNameWithoutSuffixesOrImportedPicture)
{
    PlacedRig p;
    p.Place(picture_of(4, 4), "/far/away/sea.view.png");
    EXPECT_EQ(p.image.GetName(), "sea");
    p.Place(picture_of(4, 4), "");
    EXPECT_EQ(p.image.GetName(), "imported picture");
}

TEST(ScalableImage, ScalingAnUnknownAxisChangesNothingAndMinusOneMirrorsKeepingTheWidth)
{
    PlacedRig p;
    QImage picture = picture_of(400, 200);
    picture.setPixelColor(0, 0, Qt::red);
    p.Place(picture);
    BoundingBox<float> const before = p.image.GetBox();
    for (int axis : {2, -1}) {
        p.image.ScaleAxis(axis, 0.5f, 0, Coord2d<float>(500, 400));
        EXPECT_EQ(p.image.GetBox().x0, before.x0) << axis;
        EXPECT_EQ(p.image.GetBox().x1, before.x1) << axis;
    }
    p.image.ScaleAxis(0, -1, 0, Coord2d<float>(500, 400));
    BoundingBox<float> const after = p.image.GetBox();
    EXPECT_FLOAT_EQ(after.x1 - after.x0, before.x1 - before.x0);
    EXPECT_EQ(p.image.GetPicture().pixelColor(399, 0), QColor(Qt::red));
}

TEST(ScalableImage, OkWithoutAReadyPictureDoesNothingAndAnnouncesNoPlacing)
{
    PlacedRig p;
    QSignalSpy placed(&p.image, &ScalableImage::ImagePlaced);
    int const count = p.rig.Layers()->GetLayersCount();
    // A set-up that failed: the placement is open, but no picture is ready.
    {
        MessageCapture failed;
        p.image.InitImage(QImage(), "/nonexistent/picture.png", nullptr);
        EXPECT_EQ(failed.Messages().size(), 1u);
    }
    MessageCapture messages;
    EXPECT_TRUE(p.image.IsActive());
    EXPECT_FALSE(p.image.IsReady());

    QMetaObject::invokeMethod(&p.image, "PlaceImage");
    process_events_until([] { return false; }, 100);
    EXPECT_EQ(placed.count(), 0);
    EXPECT_TRUE(messages.Messages().empty()) << "a message after Ok without a picture";
    EXPECT_EQ(p.rig.Layers()->GetLayersCount(), count);
    EXPECT_TRUE(p.rig.CanDraw());
}

TEST(ScalableImage, OkPaintsTheFittedPictureIntoANewNamedWetLayerAndCancelCreatesNothing)
{
    PlacedRig p;
    QSignalSpy placed(&p.image, &ScalableImage::ImagePlaced);
    QSignalSpy canceled(&p.image, &ScalableImage::ImageCanceled);
    int const count = p.rig.Layers()->GetLayersCount();

    p.Place(picture_of(400, 200), "/x/boat.png");
    EXPECT_FALSE(p.rig.CanDraw());
    QMetaObject::invokeMethod(&p.image, "CancelImage");
    ASSERT_TRUE(process_events_until([&] { return canceled.count() == 1; }));
    EXPECT_EQ(p.rig.Layers()->GetLayersCount(), count);
    EXPECT_TRUE(p.rig.CanDraw());

    p.Place(picture_of(400, 200), "/x/boat.png");
    QMetaObject::invokeMethod(&p.image, "PlaceImage");
    ASSERT_TRUE(process_events_until([&] { return placed.count() == 1; }));
    ASSERT_EQ(p.rig.Layers()->GetLayersCount(), count + 1);
    auto* const layer = dynamic_cast<LayerFluid*>(p.rig.Layers()->GetLayerAt(0));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetName(), "boat");
    EXPECT_EQ(p.rig.Layers()->GetCurrentLayer(), layer);
    Image const& image = *layer->mpImage;
    EXPECT_EQ(image.mpPixels[400 * 1000 + 500], ColorA8(255, 0, 0, 255));
    EXPECT_EQ(image.mpPixels[250 * 1000 + 500].a, 0);
    EXPECT_FALSE(p.image.IsActive());
    EXPECT_TRUE(p.rig.CanDraw());
}

namespace {

void expect_box(BoundingBox<float> const& box, float x0, float y0, float x1, float y1)
{
    EXPECT_NEAR(box.x0, x0, 0.01f);
    EXPECT_NEAR(box.y0, y0, 0.01f);
    EXPECT_NEAR(box.x1, x1, 0.01f);
    EXPECT_NEAR(box.y1, y1, 0.01f);
}

} // namespace

TEST(ScalableImage, TheBoxScalesFromTheOppositeCornerOrSideAndASideDraggedPastTheOtherMirrorsThePicture)
{
    PlacedRig p;
    p.Editor();
    QImage picture(400, 200, QImage::Format_ARGB32);
    picture.fill(QColor(255, 0, 0));
    for (int y = 0; y < 200; ++y)
        for (int x = 200; x < 400; ++x)
            picture.setPixelColor(x, y, QColor(0, 0, 255));
    p.Place(picture);
    expect_box(p.image.GetBox(), 300, 300, 700, 500);

    // A corner scales both ways about the corner opposite, never turning,
    // also when dragged off the diagonal.
    p.Drag({700, 500}, {900, 500});
    expect_box(p.image.GetBox(), 300, 300, 300 + 400 * 632.4555f / 447.2136f, 300 + 200 * 632.4555f / 447.2136f);
    EXPECT_EQ(p.Editor().mAngle, 0.0f);
    p.Place(picture);
    p.Drag({700, 500}, {900, 600});
    expect_box(p.image.GetBox(), 300, 300, 900, 600);
    // The middle moves it; a side moves alone while the opposite one stays.
    p.Drag({600, 450}, {650, 450});
    expect_box(p.image.GetBox(), 350, 300, 950, 600);
    p.Drag({950, 450}, {750, 450});
    expect_box(p.image.GetBox(), 350, 300, 750, 600);
    EXPECT_EQ(p.image.GetPicture().pixelColor(0, 0), QColor(255, 0, 0));
    // Past the left side: mirrored, the left side where it was.
    p.Drag({750, 450}, {250, 450});
    expect_box(p.image.GetBox(), 250, 300, 350, 600);
    EXPECT_EQ(p.image.GetPicture().pixelColor(0, 0), QColor(0, 0, 255));

    QSignalSpy placed(&p.image, &ScalableImage::ImagePlaced);
    QMetaObject::invokeMethod(&p.image, "PlaceImage");
    ASSERT_TRUE(process_events_until([&] { return placed.count() == 1; }));
    auto* const layer = dynamic_cast<LayerFluid*>(p.rig.Layers()->GetLayerAt(0));
    ASSERT_NE(layer, nullptr);
    Image const& image = *layer->mpImage;
    auto at = [&image](int x, int y) { return image.mpPixels[y * image.mWidth + x]; };
    ColorA8 const blue(255, 0, 0, 255), red(0, 0, 255, 255);
    EXPECT_EQ(at(260, 450), blue) << "mirrored: blue on the left";
    EXPECT_EQ(at(340, 450), red);
    EXPECT_EQ(at(245, 450).a, 0) << "outside the box";
    EXPECT_EQ(at(355, 450).a, 0) << "outside the box";
    EXPECT_EQ(at(300, 295).a, 0) << "outside the box";
}

TEST(ScalableImage, AMovedWetLayerIsHiddenWhileOpenShiftedWithItsPlanesOnOkAndLeftBitForBitOnCancel)
{
    PlacedRig p(40, 30);
    p.Editor();
    LayerFluid* const wet = p.rig.mpWet;
    fill_pattern(wet);
    Planes const before = Planes::Of(wet);
    int const undo = p.rig.Undo()->GetCount();
    QSignalSpy canceled(&p.image, &ScalableImage::ImageCanceled);
    QSignalSpy placed(&p.image, &ScalableImage::ImagePlaced);

    // Cancel after a drag: nothing of the layer changed.
    p.image.InitImage(QImage(), QString(), wet);
    ASSERT_TRUE(p.image.IsReady());
    EXPECT_EQ(p.image.GetSourceKind(), 1);
    EXPECT_FALSE(wet->mDoRender) << "the layer shows only as the picture while it is moved";
    expect_box(p.image.GetBox(), 0, 0, 40, 30);
    p.Drag({20, 15}, {30, 15});
    expect_box(p.image.GetBox(), 10, 0, 50, 30);
    QMetaObject::invokeMethod(&p.image, "CancelImage");
    ASSERT_TRUE(process_events_until([&] { return canceled.count() == 1; }));
    EXPECT_TRUE(wet->mDoRender);
    Planes const kept = Planes::Of(wet);
    EXPECT_EQ(kept.pixels, before.pixels);
    EXPECT_EQ(kept.flow, before.flow);
    EXPECT_EQ(kept.midA, before.midA);
    EXPECT_EQ(p.rig.Undo()->GetCount(), undo);

    // Ok after the same drag: every plane ten columns to the right, the
    // columns uncovered empty, one undo step.
    int const layers = p.rig.Layers()->GetLayersCount();
    p.image.InitImage(QImage(), QString(), wet);
    p.Drag({20, 15}, {30, 15});
    QMetaObject::invokeMethod(&p.image, "PlaceImage");
    ASSERT_TRUE(process_events_until([&] { return placed.count() == 1; }));
    EXPECT_EQ(p.rig.Layers()->GetLayersCount(), layers) << "the layer itself was moved";
    EXPECT_TRUE(wet->mDoRender);
    EXPECT_TRUE(p.rig.CanDraw());
    EXPECT_EQ(p.rig.Undo()->GetCount(), undo + 1);
    Planes const moved = Planes::Of(wet);
    int mismatches = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            std::size_t const i = std::size_t(y * 40 + x), from = std::size_t(y * 40 + x - 10);
            bool const uncovered = x < 10;
            ColorA8 const pixel = uncovered ? ColorA8(0, 0, 0, 0) : before.pixels[from];
            std::int32_t const flow = uncovered ? 0 : before.flow[from];
            float const midA = uncovered ? 0.0f : before.midA[from];
            if (!(moved.pixels[i] == pixel) || moved.flow[i] != flow || moved.midA[i] != midA)
                ++mismatches;
        }
    EXPECT_EQ(mismatches, 0);
}

TEST(ScalableImage, TheBoxIsDrawnInBlackWithItsHandlesAndNoRotationRing)
{
    PlacedRig p;
    p.Editor();
    p.Place(picture_of(400, 200));
    QImage view(1000, 800, QImage::Format_ARGB32_Premultiplied);
    QColor const ground(128, 128, 128);
    view.fill(ground);
    {
        QPainter painter(&view);
        p.image.Draw(painter);
    }
    // Without a viewport the view is the canvas at zoom 1 (and the picture
    // itself is not drawn).
    EXPECT_EQ(view.pixelColor(400, 300), QColor(0, 0, 0)) << "the top side";
    EXPECT_EQ(view.pixelColor(700, 450), QColor(0, 0, 0)) << "the right side";
    EXPECT_EQ(view.pixelColor(302, 302), QColor(255, 255, 255)) << "a corner handle";
    EXPECT_EQ(view.pixelColor(500, 302), QColor(255, 255, 255)) << "an edge handle";
    EXPECT_EQ(view.pixelColor(550, 400), ground) << "a ring where rotation is off";
    EXPECT_EQ(view.pixelColor(450, 350), ground);
}

TEST(ScalableImage, APlacedPictureIsTwoUndoStepsTheNewLayerThenItsWetStateAndComesBackOnRedo)
{
    PlacedRig p(40, 30);
    int const undo = p.rig.Undo()->GetCount();
    int const layers = p.rig.Layers()->GetLayersCount();
    QSignalSpy placed(&p.image, &ScalableImage::ImagePlaced);
    p.Place(picture_of(20, 10), "/x/boat.png");
    QMetaObject::invokeMethod(&p.image, "PlaceImage");
    ASSERT_TRUE(process_events_until([&] { return placed.count() == 1; }));
    ASSERT_EQ(p.rig.Undo()->GetCount(), undo + 2);
    Layer* const placedLayer = p.rig.Layers()->GetLayerAt(0);
    ASSERT_EQ(placedLayer->GetName(), "boat");

    p.rig.mPainter.Undo();
    EXPECT_EQ(p.rig.Layers()->GetLayersCount(), layers + 1) << "the wet state goes first";
    p.rig.mPainter.Undo();
    EXPECT_EQ(p.rig.Layers()->GetLayersCount(), layers);
    EXPECT_EQ(p.rig.Layers()->GetLayerIndex(placedLayer->GetId()), -1);

    p.rig.mPainter.Redo();
    p.rig.mPainter.Redo();
    ASSERT_EQ(p.rig.Layers()->GetLayersCount(), layers + 1);
    auto* const back = dynamic_cast<LayerFluid*>(p.rig.Layers()->GetLayerAt(0));
    ASSERT_EQ(back, placedLayer);
    EXPECT_EQ(back->mpImage->mpPixels[15 * 40 + 20], ColorA8(255, 0, 0, 255)) << "the picture, blue";
}
