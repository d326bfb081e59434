#include "editor_view_fixture.h"

#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/editors/snap_handler.h"
#include "common/painter/layers/canvas.h"
#include "parameters/parameter_coord.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Snaps the given points onto the given lines.
class ListSnapHandler : public SnapHandlerInterface
{
public:
    explicit ListSnapHandler(Viewport* viewport)
        : SnapHandlerInterface(viewport, 10.0f)
    {
    }
    std::vector<float> GetLinesX() override { return mLinesX; }
    std::vector<float> GetLinesY() override { return mLinesY; }
    SnappedObjects GetSnappedObjects() override
    {
        SnappedObjects objects;
        for (auto const& p : mPoints)
            objects.push_back(std::make_shared<SnappedCoord2dF>(p));
        return objects;
    }

    std::shared_ptr<Coord2d<float>> AddPoint(float x, float y)
    {
        mPoints.push_back(std::make_shared<Coord2d<float>>(x, y));
        return mPoints.back();
    }

    std::vector<float> mLinesX;
    std::vector<float> mLinesY;
    std::vector<std::shared_ptr<Coord2d<float>>> mPoints;
};

TEST(Snapping, NearerThanTheThresholdOnlyStrictly)
{
    // 10 logical pixels: 5 canvas units at zoom 2, 10 at zoom 1.
    struct Case
    {
        float zoom;
        float x;
        bool snaps;
    };
    Case const cases[] = {
        {2.0f, 104.9f, true},  {2.0f, 105.0f, false}, {2.0f, 95.1f, true},
        {1.0f, 105.0f, true},  {1.0f, 110.0f, false}, {1.0f, 90.5f, true},
    };
    for (Case const& c : cases) {
        EditorViewFixture f(1000, 800, c.zoom);
        ListSnapHandler h(f.mViewport.get());
        h.mLinesX = {100.0f};
        h.AddPoint(c.x, 50.0f);
        EXPECT_FLOAT_EQ(h.GetThreshold(), 10.0f / c.zoom);
        Coord2d<float> const r = h.SnapDeltaX(Coord2d<float>(0, 0));
        EXPECT_EQ(h.mHasGuideX, c.snaps) << c.zoom << " " << c.x;
        EXPECT_FLOAT_EQ(r.x, c.snaps ? 100.0f - c.x : 0.0f) << c.zoom << " " << c.x;
        EXPECT_EQ(r.y, 0.0f);
    }
}

TEST(Snapping, NearestLineTiesGoToTheEarlierCoordinateThenLine)
{
    struct Case
    {
        std::vector<float> coords;
        std::vector<float> lines;
        bool found;
        float correction;
        int coord;
        int line;
    };
    Case const cases[] = {
        {{10}, {14, 6}, true, 4, 0, 0},        // two lines at the same distance: the first
        {{10, 20}, {16}, true, -4, 1, 0},      // coordinates 6 and 4 away: the nearer
        {{10, 22}, {16}, true, 6, 0, 0},       // two coordinates at the same distance: the first
        {{10}, {20, 0}, false, 0, -1, -1},     // exactly the threshold away
        {{}, {1}, false, 0, -1, -1},
        {{1}, {}, false, 0, -1, -1},
    };
    for (Case const& c : cases) {
        SnapHandlerInterface::NearestLine const r = SnapHandlerInterface::FindNearestLine(c.coords, c.lines, 10.0f);
        EXPECT_EQ(r.found, c.found);
        EXPECT_FLOAT_EQ(r.correction, c.correction);
        EXPECT_EQ(r.coordIndex, c.coord);
        EXPECT_EQ(r.lineIndex, c.line);
    }
}

TEST(Snapping, GridAndLineInReachTheSmallerWinsAndEqualChoosesTheGrid)
{
    // Zoom 0.5 over a 1000 x 800 canvas at the view origin: the grid's lines
    // fall at canvas x = 0, 250, 500, ...; the threshold is 20 canvas units.
    struct Case
    {
        float line;
        float guide;
        float correction;
    };
    Case const cases[] = {
        {260.0f, 250.0f, -5.0f}, // line +5, grid -5: the grid
        {259.0f, 259.0f, 4.0f},  // line +4 beats grid -5
        {240.0f, 250.0f, -5.0f}, // line -15: the grid
    };
    for (Case const& c : cases) {
        EditorViewFixture f(1000, 800, 0.5f);
        f.mViewport->mShowGuides = true;
        f.Apply([](Viewport& v) { v.Move(0, 0, 0, 0); });
        ListSnapHandler h(f.mViewport.get());
        h.mSnapToGrid = true;
        h.mLinesX = {c.line};
        h.AddPoint(255.0f, 400.0f);
        Coord2d<float> const r = h.SnapDeltaX(Coord2d<float>(0, 0));
        EXPECT_TRUE(h.mHasGuideX) << c.line;
        EXPECT_FLOAT_EQ(h.mGuideX, c.guide) << c.line;
        EXPECT_FLOAT_EQ(r.x, c.correction) << c.line;
    }
}

TEST(Snapping, AxesKeepTheirGuidesAndClearGuidesRemovesBoth)
{
    EditorViewFixture f(1000, 800);
    ListSnapHandler h(f.mViewport.get());
    h.mLinesX = {100.0f};
    h.mLinesY = {200.0f};
    h.AddPoint(97.0f, 203.0f);
    Coord2d<float> const both = h.SnapDeltaXY(Coord2d<float>(1, 1));
    EXPECT_FLOAT_EQ(both.x, 3.0f);
    EXPECT_FLOAT_EQ(both.y, -3.0f);
    EXPECT_TRUE(h.mHasGuideX && h.mHasGuideY);

    // x out of reach: its guide goes, the y guide stays.
    h.SnapDeltaX(Coord2d<float>(50, 0));
    EXPECT_FALSE(h.mHasGuideX);
    EXPECT_TRUE(h.mHasGuideY);
    EXPECT_FLOAT_EQ(h.mOffsetY, 0.0f);

    h.ClearGuides();
    EXPECT_FALSE(h.mHasGuideX || h.mHasGuideY);
}

TEST(Snapping, ObjectsFormMovesEveryPointByTheCorrection)
{
    EditorViewFixture f(1000, 800);
    ListSnapHandler h(f.mViewport.get());
    h.mLinesX = {100.0f};
    h.mLinesY = {300.0f};
    auto a = h.AddPoint(50.0f, 296.0f);
    auto b = h.AddPoint(98.0f, 10.0f);
    h.SnapObjectsXY();
    EXPECT_EQ(*a, Coord2d<float>(52.0f, 300.0f));
    EXPECT_EQ(*b, Coord2d<float>(100.0f, 14.0f));
}

TEST(Snapping, ADisabledHandlerChangesNothingAndKeepsItsGuides)
{
    EditorViewFixture f(1000, 800);
    ListSnapHandler h(f.mViewport.get());
    h.mLinesX = {100.0f};
    auto p = h.AddPoint(98.0f, 10.0f);
    h.SnapDeltaX(Coord2d<float>(0, 0));
    ASSERT_TRUE(h.mHasGuideX);

    h.mEnabled = false;
    Coord2d<float> const r = h.SnapDeltaXY(Coord2d<float>(1, 1));
    EXPECT_EQ(r, Coord2d<float>(1, 1));
    h.SnapObjectsXY();
    EXPECT_EQ(*p, Coord2d<float>(98.0f, 10.0f));
    EXPECT_TRUE(h.mHasGuideX);

    QImage image(1000, 800, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    h.DrawGuides(painter);
    painter.end();
    QImage blank(1000, 800, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    EXPECT_EQ(image, blank);
}

// The view rows and columns a drawing touched.
struct Touched
{
    std::vector<int> rows;
    std::vector<int> columns;
};

Touched touched(QImage const& image)
{
    Touched t;
    for (int y = 0; y < image.height(); ++y) {
        int n = 0;
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
        if (n == image.width())
            t.rows.push_back(y);
    }
    for (int x = 0; x < image.width(); ++x) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            n += qAlpha(image.pixel(x, y)) > 0;
        if (n == image.height())
            t.columns.push_back(x);
    }
    return t;
}

TEST(Snapping, AVerticalGuideInAQuarterTurnedViewIsAHorizontalLine)
{
    struct Case
    {
        float angle;
        bool horizontal;
    };
    for (Case c : {Case{0.0f, false}, Case{90.0f, true}}) {
        EditorViewFixture f(1000, 800, 1.0f, c.angle);
        f.PlaceOrigin(500, 100);
        ListSnapHandler h(f.mViewport.get());
        h.mLinesX = {200.0f};
        h.AddPoint(199.0f, 0.0f);
        h.SnapDeltaX(Coord2d<float>(0, 0));
        ASSERT_TRUE(h.mHasGuideX);

        QImage image(f.mViewport->mWidth, f.mViewport->mHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        h.DrawGuides(painter);
        painter.end();
        Touched const t = touched(image);
        Coord2d<float> const at = f.ToView(200.0f, 0.0f);
        if (c.horizontal) {
            ASSERT_EQ(t.rows.size(), 1u);
            EXPECT_NEAR(t.rows[0], at.y, 1.0);
            EXPECT_TRUE(t.columns.empty());
        } else {
            ASSERT_EQ(t.columns.size(), 1u);
            EXPECT_NEAR(t.columns[0], at.x, 1.0);
            EXPECT_TRUE(t.rows.empty());
        }
    }
}

TEST(Snapping, BoxHandlerLinesAreTheCanvasEdgesAndTheBorder)
{
    struct Case
    {
        int border;
        float factor;
        std::vector<float> x;
        std::vector<float> y;
    };
    Case const cases[] = {
        {0, 1.0f, {0, 0, 1000, 1000}, {0, 0, 800, 800}},
        {50, 1.0f, {0, 50, 950, 1000}, {0, 50, 750, 800}},
        {0, 2.0f, {0, 0, 1000, 1000}, {0, 0, 800, 800}},
    };
    for (Case const& c : cases) {
        EditorViewFixture f(1000, 800);
        f.mCanvas->mBorder = c.border;
        f.mCanvas->SetSampleFactor(c.factor);
        BoundingBoxEditor editor(&f.mMouse, f.mViewport.get());
        BboxEditorSnapHandler h(f.mViewport.get(), &editor);
        EXPECT_EQ(h.GetLinesX(), c.x) << c.border << " " << c.factor;
        EXPECT_EQ(h.GetLinesY(), c.y) << c.border << " " << c.factor;
    }
}

TEST(Snapping, AParameterPointTellsItsListenersOnlyOfANewValue)
{
    Coord2d<float> target(0, 0);
    ParameterCoord2f parameter(&target, 1, "pos", Coord2d<float>(1, 2));
    int told = 0;
    parameter.mOnChangeCallbacks.Add(CALLBACKS_ANY_THREAD, [&](Parameter*) { ++told; });
    SnappedParamCoord2dF point(&parameter);
    EXPECT_EQ(point.GetValue(), Coord2d<float>(1, 2));
    point.SetValue(Coord2d<float>(1, 2));
    EXPECT_EQ(told, 0);
    point.SetValue(Coord2d<float>(3, 4));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(parameter.mValue, Coord2d<float>(3, 4));
}

} // namespace
