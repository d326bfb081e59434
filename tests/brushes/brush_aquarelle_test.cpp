#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "aquarelle_rig.h"
#include "common/painter/images/image.h"
#include "settings/settings.h"
#include "test_support.h"

namespace {

// A watercolour brush of any tool id with a SIZE parameter over a given range.
class TestBrush : public BrushAquarelle
{
public:
    TestBrush(ToolId::Enum id, float lo, float hi, float size)
        : BrushAquarelle(id, &mMouse, 64, 48, nullptr), mSizeParam(&mSize, 0, "SIZE", lo, hi, size)
    {
        mSize = size;
        mCursorSize = size;
    }

    void UpdateParams() override { mSizeParam.UpdateTargetVar(); }
    void SnapshotParameters() override { ++mSnapshots; }
    ParameterFloat* GetBrushSizeParam() override { return &mSizeParam; }

    Mouse mMouse;
    ParameterFloat mSizeParam;
    int mSnapshots = 0;
};

// The red values of every pixel drawn on a transparent picture.
std::set<int> drawn_reds(QImage const& image)
{
    std::set<int> reds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                reds.insert(qRed(image.pixel(x, y)));
    return reds;
}

} // namespace

TEST(BrushAquarelle, SizeStepsFollowTheTable)
{
    struct Row
    {
        float lo, hi, size;
        float up, down;
    };
    Row const rows[] = {
        {0, 200, 10, 12, 9},     {0, 200, 11, 12, 10},   {0, 200, 100, 100, 90}, {0, 200, 150, 150, 100},
        {0, 200, 12, 14, 10},    {0, 200, 1, 2, 1},      {0, 200, 0, 1, 1},      {0, 200, 30.5f, 35, 30},
        {0, 200, 3.6f, 5, 3},    {2, 75, 70, 75, 60},    {2, 75, 75, 75, 70},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(std::to_string(r.size) + " in " + std::to_string(r.lo) + ".." + std::to_string(r.hi));
        TestBrush up(ToolId::AQUARELLE_SMUDGE, r.lo, r.hi, r.size);
        up.IncreaseBrushSize();
        EXPECT_EQ(up.mSizeParam.mValue, r.up);
        TestBrush down(ToolId::AQUARELLE_SMUDGE, r.lo, r.hi, r.size);
        down.DecreaseBrushSize();
        EXPECT_EQ(down.mSizeParam.mValue, r.down);
    }
    EXPECT_EQ(brush_size_steps().size(), 26u);
    EXPECT_EQ(brush_size_steps().back(), 100);
}

TEST(BrushAquarelle, CursorPointCountsAndRadii)
{
    struct Row
    {
        float size, scale;
        int points;
        float radius;
    };
    Row const rows[] = {{1, 1, 8, 0.9f}, {40, 1, 73, 36}, {40, 0.005f, 7, 0.5f}, {10, 2, 0, 4.5f}};
    for (Row const& r : rows) {
        SCOPED_TRACE(std::to_string(r.size) + " at scale " + std::to_string(r.scale));
        TestBrush b(ToolId::AQUARELLE_SMUDGE, 0, 200, r.size);
        BrushCursorShape const* s = b.GenerateCursor(Coord2d<float>(50, 60), r.scale);
        if (r.points) {
            EXPECT_EQ(s->mCount, r.points);
        }
        EXPECT_FLOAT_EQ(b.GetCursorRadius(r.scale), r.radius);
        EXPECT_FLOAT_EQ(s->mPoints[0], 50 + r.radius);
        EXPECT_FLOAT_EQ(s->mPoints[1], 60);
        ASSERT_EQ(s->mColors.size(), std::size_t(4 * s->mCount));
        EXPECT_EQ(s->mColors[3], 255);
    }
}

TEST(BrushAquarelle, CursorIsLightOverDarkPaintAndDarkOverLightPaper)
{
    struct Row
    {
        int mean;
        int grey;
    };
    Row const rows[] = {{0, 255}, {170, 255}, {177, 136}, {184, 17}, {185, 0}, {255, 0}};
    for (Row const& r : rows) {
        SCOPED_TRACE(r.mean);
        TestBrush b(ToolId::AQUARELLE_SMUDGE, 0, 200, 20);
        Image background(100, 100);
        for (int i = 0; i < 100 * 100; ++i)
            background.mpPixels[i] = ColorA8(std::uint8_t(r.mean), std::uint8_t(r.mean), std::uint8_t(r.mean), 255);
        QImage target(100, 100, QImage::Format_ARGB32);
        target.fill(Qt::transparent);
        QPainter painter(&target);
        AffineTransformMapper view;
        BoundingBox<int> const box = b.DrawCursor(&painter, Coord2d<float>(50, 50), view, &background, 0);
        painter.end();
        EXPECT_EQ(box.x1, 68);
        EXPECT_NEAR(box.x0, 32, 1);
        EXPECT_EQ(drawn_reds(target), std::set<int>{r.grey});
    }

    // Outside the background the outside colour decides.
    TestBrush b(ToolId::AQUARELLE_SMUDGE, 0, 200, 20);
    QImage target(100, 100, QImage::Format_ARGB32);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    AffineTransformMapper view;
    b.DrawCursor(&painter, Coord2d<float>(50, 50), view, nullptr, int(0xffffffffu));
    painter.end();
    EXPECT_EQ(drawn_reds(target), std::set<int>{0});
}

TEST(BrushAquarelle, CursorOnTheViewIsAsWideAsTheSizeOnTheCanvasAtEveryZoom)
{
    // The canvas widget hands the brush its view (canvas to widget); the
    // circle has radius 0.9 x SIZE canvas pixels, zoom x that on screen.
    struct Row
    {
        double zoom;
        int right;
    };
    Row const rows[] = {{0.25, 104}, {0.58, 110}, {1, 118}, {2, 136}, {4, 172}};
    for (Row const& r : rows) {
        SCOPED_TRACE(r.zoom);
        TestBrush b(ToolId::AQUARELLE_ERASER, 0, 200, 20);
        AffineTransformMapper view;
        view.sx = view.sy = view.m11 = view.m22 = r.zoom;
        QImage target(300, 300, QImage::Format_ARGB32);
        target.fill(Qt::transparent);
        QPainter painter(&target);
        BoundingBox<int> const drawn = b.DrawCursor(&painter, Coord2d<float>(100, 100), view, nullptr, 0);
        painter.end();
        EXPECT_EQ(drawn.x1, r.right);
        EXPECT_NEAR(drawn.x0, 200 - r.right, 1);
        BoundingBox<int> const box = b.GetCursorBoundingBox(Coord2d<float>(100, 100), view);
        EXPECT_NEAR(box.x1, r.right, 1);
        EXPECT_NEAR(box.x0, 200 - r.right, 1);
    }
    // A view that shows nothing gets the smallest circle, not an endless one.
    TestBrush b(ToolId::AQUARELLE_ERASER, 0, 200, 20);
    AffineTransformMapper none;
    none.sx = 0;
    EXPECT_EQ(b.GetCursorBoundingBox(Coord2d<float>(100, 100), none), BoundingBox<int>(99, 99, 101, 101));
}

TEST(BrushAquarelle, PenUpDecidesTheFinishingTail)
{
    struct Row
    {
        char const* name;
        ToolId::Enum tool;
        int steps;
        bool pen;
        bool pressure;
        bool drawing;
        bool click;
    };
    Row const rows[] = {
        {"click", ToolId::AQUARELLE_ERASER, 1, false, false, true, true},
        {"mouse stroke", ToolId::AQUARELLE_ERASER, 3, false, false, true, false},
        {"tablet pressure", ToolId::AQUARELLE_ERASER, 3, false, true, false, false},
        {"pen input", ToolId::AQUARELLE_SMUDGE, 3, true, false, false, false},
        {"blow", ToolId::AQUARELLE_BLOW, 3, false, false, false, false},
        {"wet", ToolId::AQUARELLE_WET, 3, false, false, false, false},
        {"dry", ToolId::AQUARELLE_DRY, 3, false, false, false, false},
        {"dry click", ToolId::AQUARELLE_DRY, 1, false, false, true, true},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.name);
        TestBrush b(r.tool, 0, 200, 10);
        AffineTransformMapper view;
        b.StartDrawing();
        b.StartDrawingInternal(view);
        EXPECT_EQ(b.mSnapshots, 1);
        b.mStepCount = r.steps;
        b.mNoPenInput = !r.pen;
        if (r.pressure)
            b.SetPressure(0.5f);
        b.StopDrawing();
        EXPECT_EQ(b.IsDrawing(), r.drawing);
        EXPECT_EQ(b.mFinishing, r.drawing);
        EXPECT_EQ(b.Stroke().mClick, r.click);
        if (r.drawing) {
            // With no step for 40 ms the tail ends.
            EXPECT_TRUE(process_events_until([&] { return !b.IsDrawing(); }, 2000));
            EXPECT_FALSE(b.mFinishing);
        }
    }
}

TEST(BrushAquarelle, StrokeStartDrawsFreshTextureOffsetsAndResetsTheExtent)
{
    AquarelleRig rig(Family::Plain, 64, 48);
    BrushAquarelleEraser& b = *rig.eraser;
    AffineTransformMapper view;
    std::vector<std::pair<int, int>> offsets;
    for (int i = 0; i < 4; ++i) {
        b.StartDrawing();
        b.StartDrawingInternal(view);
        offsets.emplace_back(rig.prerend->mTextureOffsetX, rig.prerend->mTextureOffsetY);
        EXPECT_GE(rig.prerend->mTextureOffsetX, -50);
        EXPECT_LE(rig.prerend->mTextureOffsetX, 50);
        EXPECT_EQ(rig.fluid->mDabExtents[0], 64);
        EXPECT_EQ(rig.fluid->mDabExtents[1], 1);
        EXPECT_EQ(rig.fluid->mDabExtents[2], 48);
        EXPECT_EQ(rig.fluid->mDabExtents[3], 1);
        b.StopFinishTimer();
    }
    EXPECT_TRUE(offsets[0] != offsets[1] || offsets[1] != offsets[2] || offsets[2] != offsets[3]);
    EXPECT_EQ(rig.prerend->GetOffsetX(), 0);
}
