#include <gtest/gtest.h>

#include "common/painter/layer_transform/import_behaviour.h"
#include "message_capture.h"
#include "transform_rig.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

std::string top_name(TransformRig& rig) { return rig.Layers()->GetLayerAt(0)->GetName(); }

QImage opaque_picture(int w, int h, QColor colour)
{
    QImage picture(w, h, QImage::Format_ARGB32);
    picture.fill(colour);
    return picture;
}

} // namespace

TEST(ImportBehaviour, TheNewLayerIsNamedAfterThePictureAndMadeUniqueAmongTheLayers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString const path = QDir(dir.path()).filePath("sea.view.png");
    ASSERT_TRUE(opaque_picture(8, 6, Qt::blue).save(path));

    struct Case
    {
        char const* what;
        std::function<std::shared_ptr<ImportBehaviour>(Painter*)> make;
        char const* name;
    };
    TransformRig rig;
    Case const cases[] = {
        {"file", [&](Painter* p) { return std::make_shared<ImportBehaviour>(path, p); }, "sea"},
        {"the same file again", [&](Painter* p) { return std::make_shared<ImportBehaviour>(path, p); }, "sea 02"},
        {"picture without a name",
         [](Painter* p) { return std::make_shared<ImportBehaviour>(opaque_picture(4, 4, Qt::red), QString(), p); },
         "imported picture"},
        {"another one without a name",
         [](Painter* p) { return std::make_shared<ImportBehaviour>(opaque_picture(4, 4, Qt::red), QString(), p); },
         "imported picture 02"},
        {"picture with a dotted name",
         [](Painter* p) {
             return std::make_shared<ImportBehaviour>(opaque_picture(4, 4, Qt::red), "/web/cat.large.jpg", p);
         },
         "cat"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<ImportBehaviour> const behaviour = c.make(&rig.mPainter);
        ASSERT_TRUE(behaviour->IsImageValid());
        EXPECT_FALSE(behaviour->IsLayerTransform());
        EXPECT_FALSE(rig.CanDraw()) << "brushes paint while the picture is placed";
        int const count = rig.Layers()->GetLayersCount();
        behaviour->Confirm(AffineTransformMapper());
        ASSERT_EQ(rig.Layers()->GetLayersCount(), count + 1);
        EXPECT_EQ(top_name(rig), c.name);
        EXPECT_TRUE(rig.CanDraw());
    }
}

TEST(ImportBehaviour, ConfirmPutsTheWetLayerOnTopMakesItCurrentAndLeavesTwoUndoRecords)
{
    TransformRig rig;
    int const undo = rig.Undo()->GetCount();
    auto const behaviour = std::make_shared<ImportBehaviour>(opaque_picture(10, 5, Qt::red), "red", &rig.mPainter);
    EXPECT_EQ(behaviour->GetRect(), QRect(0, 0, 10, 5));

    AffineTransformMapper place;
    place.dx = 3;
    place.dy = 2;
    behaviour->Confirm(place);

    auto* const layer = dynamic_cast<LayerFluid*>(rig.Layers()->GetLayerAt(0));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(rig.Layers()->GetCurrentLayer(), layer);
    EXPECT_EQ(rig.Undo()->GetCount(), undo + 2);
    Image const& image = *layer->mpImage;
    EXPECT_EQ(image.mpPixels[2 * 40 + 3], ColorA8(0, 0, 255, 255));
    EXPECT_EQ(image.mpPixels[6 * 40 + 12], ColorA8(0, 0, 255, 255));
    EXPECT_EQ(image.mpPixels[0].a, 0);
    EXPECT_EQ(image.mpPixels[7 * 40 + 13].a, 0);
    EXPECT_GT(layer->mpMidA[4 * 40 + 5], 0.0f) << "the wet state follows the picture";
}

TEST(ImportBehaviour, AHalfTransparentPictureKeepsItsAlphaInTheLayer)
{
    TransformRig rig;
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(QColor(255, 0, 0, 128));
    std::make_shared<ImportBehaviour>(picture, "glass", &rig.mPainter)->Confirm(AffineTransformMapper());

    ColorA8 const pixel = static_cast<LayerFluid*>(rig.Layers()->GetLayerAt(0))->mpImage->mpPixels[41];
    EXPECT_NEAR(pixel.a, 128, 1);
    EXPECT_NEAR(pixel.r, 128, 1);
    EXPECT_EQ(pixel.g, 0);
}

TEST(ImportBehaviour, AHalfTransparentPngFileKeepsItsAlphaInTheLayer)
{
    QTemporaryDir dir;
    QString const path = QDir(dir.path()).filePath("glass.png");
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 255, 128));
    picture.setPixelColor(3, 3, QColor(0, 0, 255, 0));
    ASSERT_TRUE(picture.save(path, "PNG"));
    TransformRig rig;
    std::make_shared<ImportBehaviour>(path, &rig.mPainter)->Confirm(AffineTransformMapper());

    auto* const layer = static_cast<LayerFluid*>(rig.Layers()->GetLayerAt(0));
    EXPECT_EQ(layer->GetName(), "glass");
    Image const& image = *layer->mpImage;
    ColorA8 const half = image.mpPixels[1 * 40 + 1];
    EXPECT_NEAR(half.a, 128, 1);
    EXPECT_NEAR(half.b, 128, 1) << "kept premultiplied";
    EXPECT_EQ(half.r, 0);
    EXPECT_EQ(image.mpPixels[3 * 40 + 3].a, 0) << "a clear pixel stays clear";
}

TEST(ImportBehaviour, ANullPictureIsAnErrorNeverTakenAsAFilePath)
{
    QTemporaryDir dir;
    QString const path = QDir(dir.path()).filePath("real.png");
    ASSERT_TRUE(opaque_picture(4, 4, Qt::red).save(path));
    TransformRig rig;
    MessageCapture messages;

    auto const behaviour = std::make_shared<ImportBehaviour>(QImage(), path, &rig.mPainter);

    EXPECT_FALSE(behaviour->IsImageValid());
    EXPECT_TRUE(rig.CanDraw());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, "Unable to import the image.\n\nError: Invalid image");
}

TEST(ImportBehaviour, AFileThatCannotBeReadIsReportedWithItsAbsolutePathAndBrushesStayOn)
{
    QTemporaryDir dir;
    QString const damaged = QDir(dir.path()).filePath("damaged.png");
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all");
    }
    for (QString const& path : {damaged, QDir(dir.path()).filePath("missing.png")}) {
        SCOPED_TRACE(path.toStdString());
        TransformRig rig;
        MessageCapture messages;
        auto const behaviour = std::make_shared<ImportBehaviour>(path, &rig.mPainter);
        EXPECT_FALSE(behaviour->IsImageValid());
        EXPECT_TRUE(rig.CanDraw());
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_TRUE(messages.Messages()[0].text.startsWith("Unable to import the file '" + path + "'.\n\nError: "))
            << messages.Messages()[0].text.toStdString();
    }
}

TEST(ImportBehaviour, CancelLeavesLayersUndoAndCanvasUnchangedAndBrushesOn)
{
    TransformRig rig;
    int const count = rig.Layers()->GetLayersCount();
    int const undo = rig.Undo()->GetCount();
    auto const behaviour = std::make_shared<ImportBehaviour>(opaque_picture(4, 4, Qt::red), "x", &rig.mPainter);
    EXPECT_FALSE(rig.CanDraw());
    behaviour->Cancel();
    EXPECT_EQ(rig.Layers()->GetLayersCount(), count);
    EXPECT_EQ(rig.Undo()->GetCount(), undo);
    EXPECT_TRUE(rig.CanDraw());
}

TEST(ImportBehaviour, AFailureWhileConfirmingIsReportedAndBrushesComeBack)
{
    TransformRig rig;
    rig.mPainter.mFail = true;
    MessageCapture messages;
    std::make_shared<ImportBehaviour>(opaque_picture(4, 4, Qt::red), "x", &rig.mPainter)
        ->Confirm(AffineTransformMapper());
    EXPECT_TRUE(rig.CanDraw());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, "Unable to import the picture.\n\nError: Not enough memory");
}

TEST(ImportBehaviour, WithoutALayersModelTheNamedLayerStillLandsOnTopWithTheFluidRecord)
{
    TransformRig rig;
    rig.mPainter.SetLayersModel(nullptr);
    int const count = rig.Layers()->GetLayersCount();
    int const undo = rig.Undo()->GetCount();
    std::make_shared<ImportBehaviour>(opaque_picture(4, 4, Qt::red), "/x/boat.jpg", &rig.mPainter)
        ->Confirm(AffineTransformMapper());
    ASSERT_EQ(rig.Layers()->GetLayersCount(), count + 1);
    EXPECT_EQ(top_name(rig), "boat");
    EXPECT_EQ(rig.Layers()->GetCurrentLayer(), rig.Layers()->GetLayerAt(0));
    EXPECT_EQ(rig.Undo()->GetCount(), undo + 1);
    EXPECT_TRUE(rig.CanDraw());
}
