#include <gtest/gtest.h>

#include "common/painter/layer_transform/scalable_image.h"
#include "message_capture.h"
#include "test_support.h"
#include "transform_rig.h"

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
    PlacedRig() : rig(1000, 800), image(&rig.mPainter, &widget) {}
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
