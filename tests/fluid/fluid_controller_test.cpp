#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "parameters/parameter_color.h"
#include "parameters/scoped_guard.h"
#include "settings/settings.h"
#include "wet_artwork.h"

using L = FluidEngine_LayerType;

namespace {

// A 2 x 2 paper picture of greys 0, 51, 102 and 255.
QString write_paper(QTemporaryDir& dir)
{
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    picture.setPixel(1, 0, qRgb(51, 51, 51));
    picture.setPixel(0, 1, qRgb(102, 102, 102));
    picture.setPixel(1, 1, qRgb(255, 255, 255));
    QString const path = dir.filePath("paper.png");
    EXPECT_TRUE(picture.save(path));
    return path;
}

template <class P, class V>
void set_parameter(P* parameter, V value)
{
    parameter->mValue = value;
    parameter->OnChange();
}

Parameters<FluidParameterIds::Enum>& registry(WetArtwork& art)
{
    return *art.fluid->mParams.mParameters;
}

} // namespace

TEST(FluidController, WithoutOutputImageNothingChanges)
{
    WetArtwork art(10, 8);
    art.fluid->mpOutputImage = nullptr;
    set_parameter(registry(art).GetBool(FluidParameterIds::showWater), true);
    int const steps = art.engine->GetStepCounter();
    art.fluid->Update(2);
    EXPECT_FALSE(art.fluid->mParams.showWater);
    EXPECT_EQ(art.engine->GetStepCounter(), steps);
}

TEST(FluidController, RendersOneStepIntoTheWetLayerImage)
{
    WetArtwork art(10, 8);
    LayerFluid* layer = art.AddWetLayer();
    art.MakeCurrent(layer);
    art.F(L::LayerMidA, 2, 3) = 3000.0f;
    art.F(L::LayerMidR, 2, 3) = 30.0f;
    art.F(L::LayerMidG, 2, 3) = 20.0f;
    art.F(L::LayerMidB, 2, 3) = 10.0f;
    art.fluid->mDebugPlane = L::LayerNone;

    art.fluid->Update(0);
    EXPECT_EQ(art.engine->GetStepCounter(), 1);
    ColorA8 const* px = layer->mpImage->mpPixels;
    EXPECT_EQ(px[3 * 10 + 2], ColorA8(10, 20, 30, 255));
    EXPECT_EQ(px[0], ColorA8(0, 0, 0, 0));
    EXPECT_EQ(art.fluid->mDebugCount, 0);

    // A debug view of one plane counts its nonzero cells.
    art.fluid->mDebugPlane = L::LayerMidA;
    art.fluid->Update(0);
    EXPECT_EQ(art.fluid->mDebugCount, 1);
}

TEST(FluidController, PaperColourMarksTheSheetButScaleAlsoReloadsThePaper)
{
    // The artwork stores its paper at its end and the next one in the process
    // starts from it: forgotten, or a later run here would set a colour the
    // paper already has and see nothing drawn.
    ScopedGuard const forget([] {
        Settings settings;
        settings.remove("fluid");
    });
    QTemporaryDir dir;
    WetArtwork art(10, 8);
    LayerFluid* layer = art.AddWetLayer();
    art.MakeCurrent(layer);
    Image* image = layer->mpImage;

    set_parameter(registry(art).GetString(FluidParameterIds::mPaperFilename), write_paper(dir).toStdString());
    set_parameter(registry(art).GetBool(FluidParameterIds::mPaperTile), true);
    set_parameter(registry(art).GetFloat(FluidParameterIds::mPaperScale), 1.0f);
    art.fluid->Update(0);
    FluidPlaneView const paper = art.View(L::LayerPaper);
    // Tiled at scale 1: cell (1, 0) shows grey 51.
    EXPECT_FLOAT_EQ(paper.At<float>(1), 153.0f * 0.0013071897f);

    // Nothing changed: a render-only pass draws nothing.
    image->ResetUpdate();
    art.fluid->Update(0);
    EXPECT_FALSE(image->mUpdated);

    // The colour alone: the whole sheet is drawn again, the paper is not reloaded.
    paper.At<float>(0) = 0.75f;
    set_parameter(registry(art).GetColor(FluidParameterIds::mPaperColor), ColorA8(1, 2, 3, 255));
    image->ResetUpdate();
    art.fluid->Update(0);
    EXPECT_EQ(image->mUpdatedBBox, BoundingBox<int>(0, 0, 9, 7));
    EXPECT_EQ(paper.At<float>(0), 0.75f);
    EXPECT_EQ(art.fluid->mParams.mPaperColor, ColorA8(1, 2, 3, 255));

    // The scale: reloaded in the same pass, at twice the size.
    set_parameter(registry(art).GetFloat(FluidParameterIds::mPaperScale), 2.0f);
    image->ResetUpdate();
    art.fluid->Update(0);
    EXPECT_EQ(image->mUpdatedBBox, BoundingBox<int>(0, 0, 9, 7));
    EXPECT_NE(paper.At<float>(0), 0.75f);
    EXPECT_EQ(art.fluid->mParams.mPaperScale, 2.0f);
}

TEST(FluidController, OtherLayersChangingRaiseTheFlag)
{
    WetArtwork art(6, 4);
    LayerFluid* current = art.AddWetLayer();
    LayerFluid* other = art.AddWetLayer();
    art.MakeCurrent(current);
    art.engine->TakeOtherLayersChanged();

    current->SetVisible(false);
    current->SetOpacity(0.3f);
    EXPECT_FALSE(art.engine->TakeOtherLayersChanged());
    // Neither opacity nor visibility: the name.
    other->SetName("renamed");
    EXPECT_FALSE(art.engine->TakeOtherLayersChanged());
    other->SetVisible(false);
    EXPECT_TRUE(art.engine->TakeOtherLayersChanged());
    other->SetOpacity(0.5f);
    EXPECT_TRUE(art.engine->TakeOtherLayersChanged());
    art.manager->AddNewLayerBitmap(ColorA8());
    EXPECT_TRUE(art.engine->TakeOtherLayersChanged());
}

TEST(FluidController, BackgroundFollowsThePaperWhileItShows)
{
    WetArtwork art(6, 4);
    set_parameter(registry(art).GetBool(FluidParameterIds::mPaperVisible), true);
    set_parameter(registry(art).GetColor(FluidParameterIds::mPaperColor), ColorA8(9, 8, 7, 255));
    EXPECT_EQ(art.manager->GetBackgroundColor(), ColorA8(9, 8, 7, 255));

    set_parameter(registry(art).GetBool(FluidParameterIds::mPaperVisible), false);
    EXPECT_EQ(art.manager->GetBackgroundColor(), ColorA8(0, 0, 0, 0));
    // A colour picked while the paper is hidden waits for it to show.
    set_parameter(registry(art).GetColor(FluidParameterIds::mPaperColor), ColorA8(1, 1, 1, 255));
    EXPECT_EQ(art.manager->GetBackgroundColor(), ColorA8(0, 0, 0, 0));
    set_parameter(registry(art).GetBool(FluidParameterIds::mPaperVisible), true);
    EXPECT_EQ(art.manager->GetBackgroundColor(), ColorA8(1, 1, 1, 255));
}

TEST(FluidController, ListenersLeftInTheLayerManagerOutliveTheController)
{
    WetArtwork art(6, 4);
    LayerFluid* a = art.AddWetLayer();
    LayerFluid* b = art.AddWetLayer();
    art.MakeCurrent(a);
    // The painter replaces its controller on a new set-up; the old one's
    // listeners stay in the manager and must not reach it.
    art.fluid.reset();
    Fluid replacement;
    replacement.SetEngine(art.engine.get());
    replacement.SetLayerManager(art.manager.get());
    art.engine->TakeOtherLayersChanged();
    b->SetVisible(false);
    art.manager->AddNewLayerBitmap(ColorA8());
    EXPECT_TRUE(art.engine->TakeOtherLayersChanged());
    art.manager.reset();
}

TEST(FluidController, ToolsReachItsParametersAndEngineThroughTheFluidInterface)
{
    WetArtwork art(10, 8);
    FluidInterface* seen = art.fluid.get();
    ASSERT_EQ(seen->GetFluidParameters(), art.fluid->mParams.mParameters.get());
    EXPECT_EQ(seen->GetEngine(), art.engine.get());

    // A change made through the interface reaches the engine's members at
    // the controller's next pass.
    set_parameter(seen->GetFluidParameters()->GetBool(FluidParameterIds::showWater), true);
    art.fluid->Update(0);
    EXPECT_TRUE(art.fluid->mParams.showWater);
}
