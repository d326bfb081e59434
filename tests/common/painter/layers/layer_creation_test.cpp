#include "layers_test_support.h"

#include "common/painter/layers/layer_editable.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(LayerCreation, IdsAndDefaultNames)
{
    ManagerFixture f(6, 4);
    LayerManager& m = *f.mManager;
    Layer* const first = m.CreateNewLayerBitmap(ColorA8());
    Layer* const second = m.CreateNewLayerBitmap(ColorA8());
    EXPECT_EQ(first->GetId(), 0);
    EXPECT_EQ(first->GetName(), "Layer 1");
    EXPECT_EQ(second->GetId(), 1);
    EXPECT_EQ(second->GetName(), "Layer 1") << "named by the count of added layers";
    EXPECT_EQ(m.GetLayersCount(), 0) << "creating does not add";
    EXPECT_EQ(f.mHost.mFlushes, 2);
    m.AddLayer(first, -1);
    m.AddLayer(second, -1);
    EXPECT_EQ(m.CreateNewLayerBitmap(ColorA8())->GetName(), "Layer 3");
}

TEST(LayerCreation, InvalidTypeUsesUpItsId)
{
    ManagerFixture f(6, 4);
    LayerManager& m = *f.mManager;
    Layer* const before = m.AddNewLayerBitmap(ColorA8());
    try {
        m.CreateNewLayer(LayerType::Enum(2), ColorA8());
        ADD_FAILURE() << "type 2 made a layer";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "Invalid layer type.");
    }
    EXPECT_EQ(m.AddNewLayerBitmap(ColorA8())->GetId(), before->GetId() + 2);
}

TEST(LayerCreation, TypesAndSize)
{
    ManagerFixture f(6, 4);
    LayerManager& m = *f.mManager;
    for (LayerType::Enum type : {LayerType::BITMAP, LayerType::EDITABLE, LayerType::CORONA, LayerType::FLUID}) {
        auto* const layer = dynamic_cast<LayerBitmap*>(m.CreateNewLayer(type, ColorA8()));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->GetType(), type);
        EXPECT_EQ(layer->mpImage->mWidth, 6);
        EXPECT_EQ(layer->mpImage->mHeight, 4);
        delete layer;
    }
    EXPECT_NE(m.AddNewLayerEditable(), nullptr);
}

TEST(LayerCreation, FillsWithTheColourAndEntersTheRedrawBox)
{
    ManagerFixture f(6, 4);
    LayerManager& m = *f.mManager;
    m.Update(true);
    EXPECT_TRUE(m.GetRedrawBox().IsEmpty());
    LayerBitmap* const red = m.AddNewLayerBitmap(ColorA8(0, 0, 255, 255));
    for (int i = 0; i < red->mpImage->mCount; ++i)
        ASSERT_EQ(red->mpImage->mpPixels[i], ColorA8(0, 0, 255, 255));
    EXPECT_EQ(red->mpImage->mFillColor, ColorA8(0, 0, 255, 255));
    EXPECT_EQ(m.GetRedrawBox(), BoundingBox<int>(0, 0, 5, 3));

    LayerBitmap* const half = m.CreateNewLayerBitmap(ColorA8(200, 100, 50, 128));
    EXPECT_EQ(half->mpImage->mpPixels[0], ColorA8(100, 50, 25, 128)) << "filled premultiplied";
    delete half;
}

TEST(LayerCreation, DuplicateCopiesParametersAndPixels)
{
    ManagerFixture f(6, 4);
    LayerManager& m = *f.mManager;
    LayerBitmap* const source = m.AddNewLayerBitmap(ColorA8(0, 255, 0, 255));
    source->SetName("Grass");
    source->SetBlendingMode(ColorMixMode::SCREEN);
    Layer* const copy = m.DuplicateLayerAt(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(m.GetLayerPosition(copy->GetId()), 1);
    EXPECT_EQ(copy->GetName(), "Grass");
    EXPECT_EQ(copy->GetBlendingMode(), ColorMixMode::SCREEN);
    EXPECT_EQ(static_cast<LayerBitmap*>(copy)->mpImage->mpPixels[7], ColorA8(0, 255, 0, 255));

    m.AddNewLayerCorona();
    EXPECT_EQ(m.DuplicateLayerAt(2), nullptr) << "the Corona layer is not duplicated";
    EXPECT_EQ(m.DuplicateLayerAt(9), nullptr);
    EXPECT_EQ(m.GetLayersCount(), 3);
}

// Unique names, with the names already in the manager.
TEST(LayerCreation, UniqueNamesFromEscapedText)
{
    struct Case
    {
        std::vector<char const*> existing;
        char const* name;
        char const* result;
    };
    Case const cases[] = {
        {{}, "Sketch", "Sketch"},
        {{"Other"}, "Sketch", "Sketch"},
        {{"Sketch"}, "Sketch", "Sketch 02"},
        {{"Sketch", "Sketch 02"}, "Sketch", "Sketch 03"},
        {{"Sketch", "Sketch 03"}, "Sketch", "Sketch 02"},
        {{"Layer 1"}, "Layer 1", "Layer 1 02"},
        // The name is text: "a+b" is not the pattern of "aab".
        {{"a+b", "aab 02"}, "a+b", "a+b 02"},
        {{"a+b", "a+b 02"}, "a+b", "a+b 03"},
        {{"sea (2)", "sea (2) 02"}, "sea (2)", "sea (2) 03"},
        {{"x[", "x[ 02"}, "x[", "x[ 03"},
        // Only this name's suffixes count.
        {{"Sketch", "My Sketch 02"}, "Sketch", "Sketch 02"},
    };
    for (Case const& c : cases) {
        ManagerFixture f(2, 2);
        for (char const* existing : c.existing)
            f.mManager->AddNewLayerBitmap(ColorA8())->SetName(existing);
        EXPECT_EQ(f.mManager->MakeUniqueLayerName(c.name), c.result) << c.name;
    }
}

TEST(LayerCreation, UniqueNamesGoOnPastNinetyNine)
{
    ManagerFixture f(2, 2);
    f.mManager->AddNewLayerBitmap(ColorA8())->SetName("S");
    for (int n = 2; n <= 100; ++n)
        f.mManager->AddNewLayerBitmap(ColorA8())->SetName("S " + QString("%1").arg(n, 2, 10, QChar('0')).toStdString());
    EXPECT_EQ(f.mManager->MakeUniqueLayerName("S"), "S 101");
}

} // namespace
