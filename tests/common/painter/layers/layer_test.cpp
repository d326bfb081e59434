#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/editors/editor_path.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_editable.h"
#include "settings/settings.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <memory>
#include <stdexcept>
#include <thread>

namespace {

ColorA8 pixel_at(LayerBitmap const& layer, int x, int y)
{
    return layer.mpImage->mpPixels[y * layer.mpImage->mWidth + x];
}

TEST(Layer, Defaults)
{
    LayerBitmap layer(4, 3, 0);
    EXPECT_EQ(layer.GetName(), "Layer 1");
    EXPECT_FLOAT_EQ(layer.GetOpacity(), 1.0f);
    EXPECT_TRUE(layer.IsVisible());
    EXPECT_FALSE(layer.IsLocked());
    EXPECT_FALSE(layer.IsReferential());
    EXPECT_EQ(layer.GetBlendingMode(), ColorMixMode::NORMAL);
    EXPECT_TRUE(layer.mDoRender);
    EXPECT_FALSE(layer.mShowWater);
    EXPECT_EQ(layer.GetType(), LayerType::BITMAP);
    EXPECT_EQ(LayerBitmap(4, 3, 41).GetName(), "Layer 42");
    EXPECT_EQ(layer.GetParameters().GetParameter(LayerParameterIds::OPACITY)->mName, "LayerParameterIds::OPACITY");
    EXPECT_EQ(layer.GetParameters().GetParameter(LayerParameterIds::IS_REFERENTIAL)->mName,
              "LayerParameterIds::IS_REFERENTIAL");
}

TEST(Layer, OpacityIsShownInPercent)
{
    LayerBitmap layer(2, 2, 0);
    ParameterFloat* const opacity = layer.GetParameters().GetFloat(LayerParameterIds::OPACITY);
    opacity->SetInputValue(50.0f);
    EXPECT_FLOAT_EQ(layer.GetOpacity(), 0.5f);
    layer.SetOpacity(1.7f);
    EXPECT_FLOAT_EQ(layer.GetOpacity(), 1.0f);
    layer.SetOpacity(-0.2f);
    EXPECT_FLOAT_EQ(layer.GetOpacity(), 0.0f);
    EXPECT_EQ(opacity->GetInputValue(), 0.0f);
}

TEST(Layer, MirrorsFollowOnlyInUpdateParameters)
{
    LayerBitmap layer(2, 2, 0);
    layer.Update();
    EXPECT_FALSE(layer.UpdateParameters());
    layer.SetVisible(false);
    EXPECT_TRUE(layer.mVisible);
    EXPECT_TRUE(layer.UpdateParameters());
    EXPECT_FALSE(layer.mVisible);
    EXPECT_FALSE(layer.UpdateParameters());

    // The picture takes the opacity at the first update after a change.
    layer.SetOpacity(0.25f);
    EXPECT_FLOAT_EQ(layer.mpImage->mOpacity, 1.0f);
    layer.Update();
    EXPECT_FLOAT_EQ(layer.mpImage->mOpacity, 0.25f);
}

TEST(Layer, ListenersHearChanges)
{
    LayerBitmap layer(2, 2, 0);
    int calls = 0;
    layer.AddOnParameterChangeCallback(QThread::currentThread(), [&](Parameter*) { ++calls; }, true);
    EXPECT_EQ(calls, 6);

    int changes = 0;
    std::vector<int> ids;
    layer.AddOnChangeCallback(QThread::currentThread(), [&] { ++changes; }, false);
    layer.AddOnParameterChangeCallback(QThread::currentThread(), [&](Parameter* p) { ids.push_back(p->mId); }, false);
    layer.SetVisible(true);
    EXPECT_EQ(changes, 0) << "the same value tells nobody";
    layer.SetName("Sky");
    EXPECT_EQ(ids, std::vector<int>({LayerParameterIds::NAME}));
    EXPECT_GE(changes, 1);
    int const before = changes;
    layer.mpImage->Update(BoundingBox<int>(0, 0, 0, 0));
    EXPECT_EQ(changes, before + 1) << "an update of the picture is a change of the layer";
}

// A change made on another thread reaches the layer's thread as a posted
// call; one still queued when the layer is removed ran on the freed layer.
TEST(Layer, AChangePostedToTheLayersThreadAfterTheLayerIsGoneIsDropped)
{
    auto layer = std::make_unique<LayerBitmap>(4, 4, 0);
    int changes = 0;
    layer->AddOnChangeCallback(QThread::currentThread(), [&] { ++changes; }, false);
    auto const change_elsewhere = [&] {
        std::thread painter([&] {
            layer->mpImage->Update(BoundingBox<int>(0, 0, 1, 1));
            layer->SetOpacity(0.25f);
        });
        painter.join();
    };
    layer->mThumbnailDirty = false;
    change_elsewhere();
    EXPECT_EQ(changes, 0) << "posted, not run on the other thread";
    ASSERT_TRUE(process_events_until([&] { return changes >= 2; }));
    EXPECT_TRUE(layer->mThumbnailDirty);

    changes = 0;
    change_elsewhere();
    layer.reset();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0);
}

TEST(Layer, CopyFromTakesEveryParameterButNotTheId)
{
    LayerBitmap source(3, 2, 5);
    source.SetName("Clouds");
    source.SetOpacity(0.5f);
    source.SetBlendingMode(ColorMixMode::MULTIPLY);
    source.mpImage->mpPixels[4] = ColorA8(1, 2, 3, 4);
    LayerBitmap copy(3, 2, 7);
    copy.CopyFrom(&source);
    EXPECT_EQ(copy.GetName(), "Clouds");
    EXPECT_FLOAT_EQ(copy.GetOpacity(), 0.5f);
    EXPECT_EQ(copy.GetBlendingMode(), ColorMixMode::MULTIPLY);
    EXPECT_EQ(copy.GetId(), 7);
    EXPECT_EQ(copy.mpImage->mpPixels[4], ColorA8(1, 2, 3, 4));
}

TEST(LayerBitmap, ThumbnailSizes)
{
    struct Case
    {
        int width, height;
        bool atLeastOne;
        int tw, th;
    };
    Case const cases[] = {
        {1000, 500, true, 56, 28},
        {10000, 10, true, 56, 1},
        {10000, 10, false, 56, 0},
        {0, 0, true, 1, 1},
        {0, 0, false, 0, 0},
        {0, 7, false, 0, 56},
    };
    for (Case const& c : cases) {
        int tw = -1, th = -1;
        LayerBitmap::ThumbnailSize(c.width, c.height, c.atLeastOne, tw, th);
        EXPECT_EQ(tw, c.tw) << c.width << "x" << c.height;
        EXPECT_EQ(th, c.th) << c.width << "x" << c.height;
    }
}

TEST(LayerBitmap, ZeroSizeThumbnailDoesNotDivideByZero)
{
    LayerBitmap empty(3);
    EXPECT_EQ(empty.mpImage->mWidth, 0);
    EXPECT_EQ(empty.mpThumbnail->mWidth, 1);
    EXPECT_EQ(empty.mpThumbnail->mHeight, 1);
    empty.Update();
    empty.UpdateThumbnail();
    empty.Resize(0, 0);
    EXPECT_EQ(empty.mpThumbnail->mWidth, 0);
    empty.UpdateThumbnail();
}

TEST(LayerBitmap, ThumbnailPointSamplesThePicture)
{
    LayerBitmap layer(1000, 500, 0);
    for (int i = 0; i < layer.mpImage->mCount; ++i)
        layer.mpImage->mpPixels[i] = ColorA8(i % 251, (i / 1000) % 256, i % 256, 255);
    layer.UpdateThumbnail();
    ASSERT_EQ(layer.mpThumbnail->mWidth, 56);
    ASSERT_EQ(layer.mpThumbnail->mHeight, 28);
    for (int k : {0, 1, 13, 27}) {
        for (int l : {0, 5, 55}) {
            int const x = int(float(l) * 17.857143f), y = int(float(k) * 17.857143f);
            EXPECT_EQ(layer.mpThumbnail->mpPixels[k * 56 + l], layer.mpImage->mpPixels[y * 1000 + x]);
        }
    }
}

TEST(LayerBitmap, BadgeGoesTopRightAndBlends)
{
    Image badge(16, 16);
    badge.Fill(ColorA8(0, 0, 255, 255));
    badge.mpPixels[0] = ColorA8(0, 0, 0, 0);
    badge.mpPixels[1] = ColorA8(0, 0, 64, 128);
    Image thumbnail(20, 10);
    thumbnail.Fill(ColorA8(200, 200, 200, 255));
    LayerBitmap::DrawBadge(&thumbnail, &badge);
    EXPECT_EQ(thumbnail.mpPixels[3], ColorA8(200, 200, 200, 255)) << "left of the badge";
    EXPECT_EQ(thumbnail.mpPixels[4], ColorA8(200, 200, 200, 255)) << "transparent badge pixel";
    // g = 1 - 128/255: 200 g + 0 = 99.6, red 200 g + 64 = 163.6, alpha 255.
    EXPECT_EQ(thumbnail.mpPixels[5], ColorA8(100, 100, 164, 255));
    EXPECT_EQ(thumbnail.mpPixels[9 * 20 + 19], ColorA8(0, 0, 255, 255)) << "row 9 of the badge, right-aligned";
}

TEST(LayerBitmap, ReferentialMarkLocks)
{
    LayerBitmap layer(4, 4, 0);
    layer.SetLocked(true);
    layer.SetReferential(true);
    EXPECT_TRUE(layer.IsLocked());
    layer.SetReferential(false);
    EXPECT_FALSE(layer.IsLocked()) << "unmarking unlocks, also a layer locked before";
}

TEST(LayerBitmap, TracingColor)
{
    {
        Settings settings;
        settings.BeginGroup("palette");
        settings.setValue("tracing_size", 1);
        settings.endGroup();
    }
    LayerBitmap layer(4, 4, 0);
    layer.mpImage->Fill(ColorA8(30, 60, 90, 255));
    EXPECT_EQ(layer.GetTracingColor(1, 1), ColorA8(30, 60, 90, 255));

    // At (0, 0) only (0,0), (1,0), (0,1) and (1,1) count, weights 100, 100, 100, 75.
    layer.mpImage->Fill(ColorA8(0, 0, 0, 0));
    layer.mpImage->mpPixels[0] = ColorA8(0, 0, 200, 200);
    layer.mpImage->mpPixels[5] = ColorA8(0, 0, 0, 100);
    layer.mpImage->mpPixels[1] = ColorA8(0, 0, 5, 5);
    ColorA8 const c = layer.GetTracingColor(0, 0);
    // Straight reds 255 and 0 with weights 100 and 75: 145.7 -> 145; alpha (20000 + 7500) / 175 = 157.
    EXPECT_EQ(c.a, 157);
    EXPECT_EQ(c.r, int(145.0f * (157.0f * 0.003921569f) + 0.5f));
    EXPECT_EQ(c.g, 0);

    layer.mpImage->Fill(ColorA8(1, 1, 1, 5));
    EXPECT_EQ(layer.GetTracingColor(2, 2), ColorA8(0, 0, 0, 0));
}

TEST(LayerBitmap, BorderResizeLandsTheOldArtworkOnTheNew)
{
    LayerBitmap layer(1000, 800, 0);
    layer.mpImage->Fill(ColorA8(0, 0, 0, 0));
    // The old artwork area (border 100) opaque red, the border transparent.
    for (int y = 100; y < 700; ++y)
        for (int x = 100; x < 900; ++x)
            layer.mpImage->mpPixels[y * 1000 + x] = ColorA8(0, 0, 255, 255);
    layer.Resize(400, 300, false, 100, 50);
    ASSERT_EQ(layer.mpImage->mWidth, 500);
    ASSERT_EQ(layer.mpImage->mHeight, 400);
    EXPECT_EQ(pixel_at(layer, 250, 200), ColorA8(0, 0, 255, 255));
    EXPECT_EQ(pixel_at(layer, 60, 60), ColorA8(0, 0, 255, 255));
    EXPECT_EQ(pixel_at(layer, 10, 10).a, 0);
    EXPECT_EQ(layer.mpThumbnail->mWidth, 56);
}

TEST(LayerBitmap, InvalidBorderResizeIsReportedAsSuch)
{
    LayerBitmap layer(100, 80, 0);
    struct Case
    {
        int width, height, oldBorder, newBorder;
    };
    Case const cases[] = {{50, 50, 40, 0}, {50, 50, 50, 0}, {50, 50, -1, 0}, {0, 50, 0, 0}, {50, 50, 0, -3}};
    for (Case const& c : cases) {
        try {
            layer.Resize(c.width, c.height, false, c.oldBorder, c.newBorder);
            ADD_FAILURE() << "no error for border " << c.oldBorder;
        } catch (std::bad_alloc const&) {
            ADD_FAILURE() << "reported as a memory shortage";
        } catch (std::runtime_error const& e) {
            EXPECT_NE(std::string(e.what()).find("Invalid"), std::string::npos);
        }
        EXPECT_EQ(layer.mpImage->mWidth, 100) << "the layer is unchanged";
    }
}

TEST(LayerBitmap, MergeFromAnInvisibleLayerOnlyAnnounces)
{
    LayerBitmap target(3, 3, 0);
    LayerBitmap other(3, 3, 1);
    other.mpImage->Fill(ColorA8(0, 0, 255, 255));
    other.SetVisible(false);
    target.mpImage->ResetUpdate();
    target.MergeFrom(&other);
    EXPECT_TRUE(target.mpImage->IsTransparent());
    EXPECT_EQ(target.mpImage->mUpdatedBBox, BoundingBox<int>(0, 0, 2, 2));
    other.SetVisible(true);
    target.MergeFrom(&other);
    EXPECT_EQ(target.mpImage->mpPixels[4], ColorA8(0, 0, 255, 255));
}

TEST(LayerEditable, CopyAndClearCarryTheStroke)
{
    LayerEditable source(20, 10, 0, nullptr, nullptr);
    EXPECT_EQ(source.GetType(), LayerType::EDITABLE);
    source.mpPath->AppendPoint(1, 1, Coord2d<float>(1, 1), 0.5f);
    source.mpPath->AppendPoint(1, 1, Coord2d<float>(5, 3), 0.5f);
    EXPECT_TRUE(source.IsDirty());
    source.mHq = true;
    source.mpPathBoxEditor->UpdateFromObject();

    LayerEditable copy(20, 10, 1, nullptr, nullptr);
    copy.CopyFrom(&source);
    EXPECT_TRUE(*copy.mpPath == *source.mpPath);
    EXPECT_TRUE(copy.mHq);
    EXPECT_EQ(copy.mpPathBoxEditor->mpObject, copy.mpPath) << "the copy's editor moves the copy's stroke";
    EXPECT_EQ(copy.mpStringBoxEditor->mpObject, &copy.mpPath->first_frame_string);
    copy.mpPathBoxEditor->mpObject->MoveBy(Coord2d<float>(2, 0));
    EXPECT_EQ(source.mpPath->points[0].x, 1.0f);
    EXPECT_EQ(copy.mpPath->points[0].x, 3.0f);

    copy.mpImage->Fill(ColorA8(0, 0, 9, 9));
    copy.Clear();
    EXPECT_TRUE(copy.mpPath->points.empty());
    EXPECT_TRUE(copy.mpImage->IsTransparent());
    EXPECT_FALSE(copy.mHq);
}

} // namespace
