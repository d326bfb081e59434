#include "editor_view_fixture.h"

#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/editors/editor_path.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A box editor over a stroke of two points, at zoom 1 with the canvas at
// the view origin (view pixels are canvas units), snapping on.
struct BoxFixture
{
    BoxFixture(Coord2d<float> a, Coord2d<float> b, float zoom = 1.0f)
        : mView(1000, 800, zoom)
        , mEditor(&mView.mMouse, mView.mViewport.get())
    {
        for (Coord2d<float> p : {a, b})
            mPath.AppendPoint(1, 1, p, 0.5f);
        mEditor.mpObject = &mPath;
        mEditor.SetSnapHandler(std::make_shared<BboxEditorSnapHandler>(mView.mViewport.get(), &mEditor));
        mEditor.UpdateFromObject();
    }

    Coord2d<float> Point(int i) const { return Coord2d<float>(mPath.points[std::size_t(i)].x, mPath.points[std::size_t(i)].y); }

    int Hover(float x, float y)
    {
        mView.PointerAt(x, y, false);
        return mEditor.Update(12);
    }
    int Drag(float x, float y)
    {
        mView.PointerAt(x, y, true);
        return mEditor.Update(12);
    }

    SnapHandlerInterface& Snap() { return *mEditor.GetSnapHandler(); }

    EditorViewFixture mView;
    EditorPath mPath;
    BoundingBoxEditor mEditor;
};

TEST(BoundingBoxEditor, HandlesAreCornersPivotAndEdgesInThatOrder)
{
    BoxFixture f(Coord2d<float>(100, 200), Coord2d<float>(300, 300));
    std::vector<Coord2d<float>> const expected = {{100, 200}, {300, 200}, {100, 300}, {300, 300}, {200, 250},
                                                  {200, 200}, {300, 250}, {200, 300}, {100, 250}};
    EXPECT_EQ(f.mEditor.mPoints, expected);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(f.Hover(expected[i].x + 3, expected[i].y - 2), int(i)) << i;

    f.mEditor.mNoEdgeHandles = true;
    f.mEditor.UpdateFromObject();
    EXPECT_EQ(f.mEditor.mPoints.size(), 5u);
    f.Hover(200, 200);
    for (int modifier : {0, 1, 2})
        for (float y : {200.0f, 300.0f}) {
            f.mEditor.mKeyModifier = modifier;
            f.mEditor.mCursorDirty = true;
            f.Hover(102, y);
            int const cursor = f.mEditor.GetCursorType();
            EXPECT_NE(cursor, 14);
            EXPECT_NE(cursor, 15);
        }
}

TEST(BoundingBoxEditor, TiesBetweenHandlesGoToTheLowerIndex)
{
    // A 20 x 20 box: corner 0 (0, 0), pivot (10, 10), top edge (10, 0),
    // left edge (0, 10); the radius is 12.
    struct Case
    {
        float x, y;
        int handle;
    };
    Case const cases[] = {
        {5, 0, 0},   // corner 0 and the top edge, 5 each
        {10, 5, 4},  // pivot and the top edge
        {5, 5, 0},   // corner 0, pivot, top and left edges
        {5, 10, 4},  // pivot and the left edge
        {20, 5, 1},  // corner 1 and the right edge
    };
    for (Case const& c : cases) {
        BoxFixture f(Coord2d<float>(100, 100), Coord2d<float>(120, 120));
        EXPECT_EQ(f.Hover(100 + c.x, 100 + c.y), c.handle) << c.x << " " << c.y;
    }
}

TEST(BoundingBoxEditor, TheFirstPressedUpdateOnlyShowsTheGuides)
{
    // Corner 0 sits 3 units right of the canvas edge x = 0.
    BoxFixture f(Coord2d<float>(3, 100), Coord2d<float>(53, 150));
    f.mEditor.mNoRotation = true;
    ASSERT_EQ(f.Hover(20, 110), 10);
    f.Drag(20, 110);
    EXPECT_EQ(f.Point(0), Coord2d<float>(3, 100));
    EXPECT_TRUE(f.Snap().mHasGuideX);
    EXPECT_EQ(f.Snap().mGuideX, 0.0f);

    // 5 to the right: corner 0 would be at 8, within reach of x = 0.
    f.Drag(25, 110);
    EXPECT_EQ(f.Point(0), Coord2d<float>(0, 100));
    EXPECT_EQ(f.Point(1), Coord2d<float>(50, 150));
    EXPECT_EQ(f.mEditor.mPoints[0], Coord2d<float>(0, 100));

    // Far from every line the box follows the pointer, the grabbed point
    // 3 units off since the snap.
    f.Drag(125, 210);
    EXPECT_EQ(f.Point(0), Coord2d<float>(108, 200));
    EXPECT_FALSE(f.Snap().mHasGuideX || f.Snap().mHasGuideY);

    f.Hover(125, 210);
    EXPECT_FALSE(f.mEditor.mChanging);
}

TEST(BoundingBoxEditor, ATopEdgeDraggedPastItsAxisFlipsTheObjectOnce)
{
    BoxFixture f(Coord2d<float>(100, 100), Coord2d<float>(200, 200));
    ASSERT_EQ(f.Hover(150, 100), 5);
    struct Step
    {
        float y;
        int mirror;
        float firstY;  // the first stroke point, from (100, 100)
        float secondY; // the second, from (200, 200)
    };
    Step const steps[] = {
        {100, 1, 100, 200}, // the first pressed update acts on nothing
        {125, 1, 125, 175}, // half the height about the centre 150
        {175, -1, 175, 125}, // across the axis y = 150: mirrored
        {180, -1, 180, 120}, // further on the far side: no second flip
        {140, 1, 140, 160},  // back across
    };
    for (Step const& s : steps) {
        f.Drag(150, s.y);
        EXPECT_EQ(f.mEditor.mMirror, s.mirror) << s.y;
        EXPECT_NEAR(f.Point(0).y, s.firstY, 1e-3) << s.y;
        EXPECT_NEAR(f.Point(1).y, s.secondY, 1e-3) << s.y;
        EXPECT_NEAR(f.mEditor.mPoints[5].y, s.firstY, 1e-3) << s.y;
        EXPECT_EQ(f.Point(0).x, 100.0f);
    }
}

TEST(BoundingBoxEditor, ShiftCornerDragAcrossThePivotReflectsTheBox)
{
    BoxFixture f(Coord2d<float>(100, 100), Coord2d<float>(200, 200));
    f.mEditor.mKeyModifier = 2;
    ASSERT_EQ(f.Hover(100, 100), 0);
    f.Drag(100, 100);
    f.Drag(200, 100); // onto the pivot's vertical line x = 150 and past it
    // Distance to the pivot (150, 150) unchanged: a point reflection.
    EXPECT_NEAR(f.Point(0).x, 200, 1e-3);
    EXPECT_NEAR(f.Point(0).y, 200, 1e-3);
    EXPECT_NEAR(f.Point(1).x, 100, 1e-3);
    EXPECT_NEAR(f.Point(1).y, 100, 1e-3);
}

TEST(BoundingBoxEditor, AnEditablePivotReturnsToTheCentreWithinItsMagnet)
{
    BoxFixture f(Coord2d<float>(100, 100), Coord2d<float>(300, 300));
    f.mEditor.mPivotEditable = true;
    ASSERT_EQ(f.Hover(200, 200), 4);
    f.Drag(200, 200);
    f.Drag(250, 230);
    EXPECT_FALSE(f.mEditor.mPivotAtCentre);
    EXPECT_EQ(f.mEditor.mPoints[4], Coord2d<float>(250, 230));
    f.Drag(210, 215); // 18 from the centre: within 24
    EXPECT_TRUE(f.mEditor.mPivotAtCentre);
    EXPECT_EQ(f.mEditor.mPoints[4], Coord2d<float>(200, 200));
}

TEST(BoundingBoxEditor, WithoutAnEditablePivotGrabbingItMovesTheBox)
{
    BoxFixture f(Coord2d<float>(100, 100), Coord2d<float>(300, 300));
    ASSERT_EQ(f.Hover(200, 200), 4);
    f.Drag(200, 200);
    f.Drag(240, 230);
    EXPECT_EQ(f.Point(0), Coord2d<float>(140, 130));
    EXPECT_TRUE(f.mEditor.mPivotAtCentre);
}

bool finite(Coord2d<float> p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

TEST(BoundingBoxEditor, AZeroSizeBoxGivesNoNaN)
{
    // Every handle, a drag away from the single point and back onto it.
    for (int handle : {0, 3, 4, 5, 6, 7, 8, 9, 10}) {
        BoxFixture f(Coord2d<float>(50, 50), Coord2d<float>(50, 50));
        f.mPath.points.resize(1);
        f.mEditor.UpdateFromObject();
        for (Coord2d<float> const& p : f.mEditor.mPoints)
            ASSERT_EQ(p, Coord2d<float>(50, 50));
        f.Hover(50, 50);
        f.mEditor.mActiveHandle = handle;
        for (Coord2d<float> p : {Coord2d<float>(50, 50), Coord2d<float>(50, 80), Coord2d<float>(90, 80),
                                 Coord2d<float>(50, 50)})
            f.Drag(p.x, p.y);
        for (Coord2d<float> const& p : f.mEditor.mPoints)
            EXPECT_TRUE(finite(p)) << handle;
        EXPECT_TRUE(finite(f.Point(0))) << handle;
        EXPECT_TRUE(std::isfinite(f.mEditor.mScaleX) && std::isfinite(f.mEditor.mScaleY)) << handle;
        EXPECT_TRUE(std::isfinite(f.mEditor.mAngle)) << handle;
    }
}

TEST(BoundingBoxEditor, AnInvertedBoxTakesTheObjectsOwn)
{
    BoxFixture f(Coord2d<float>(10, 20), Coord2d<float>(40, 60));
    f.mEditor.SetBoundingBox(Coord2d<float>(5, 5), Coord2d<float>(1, 1));
    EXPECT_EQ(f.mEditor.mPoints[0], Coord2d<float>(10, 20));
    EXPECT_EQ(f.mEditor.mPoints[3], Coord2d<float>(40, 60));

    // An empty object leaves no handles, and updates do nothing.
    f.mPath.points.clear();
    f.mEditor.SetBoundingBox(Coord2d<float>(5, 5), Coord2d<float>(1, 1));
    EXPECT_TRUE(f.mEditor.mPoints.empty());
    EXPECT_EQ(f.Hover(10, 20), -1);
}

TEST(BoundingBoxEditor, ContainsPointIsTheTurnedQuadrilateral)
{
    BoxFixture f(Coord2d<float>(0, 0), Coord2d<float>(100, 100));
    f.mPath.points.clear();
    for (Coord2d<float> p : {Coord2d<float>(0, 0), Coord2d<float>(100, 0), Coord2d<float>(0, 100), Coord2d<float>(100, 100)})
        f.mPath.AppendPoint(1, 1, p, 0.5f);
    f.mEditor.mAngle = float(M_PI / 4);
    f.mEditor.SetRotatedBox(Coord2d<float>(50, 50), 0);
    struct Case
    {
        float x, y;
        bool inside;
    };
    // The frame turned by 45 degrees is a diamond around (50, 50) that holds
    // the whole square: its corners reach about 100 from the centre.
    for (Case c : {Case{50, 50, true}, Case{2, 2, true}, Case{50, -40, true}, Case{-30, -30, false},
                   Case{140, 50, true}, Case{160, 50, false}})
        EXPECT_EQ(f.mEditor.ContainsPoint(Coord2d<float>(c.x, c.y)), c.inside) << c.x << " " << c.y;
}

TEST(BoundingBoxEditor, CursorFollowsTheHandleAndTheModifier)
{
    BoxFixture f(Coord2d<float>(100, 100), Coord2d<float>(300, 300));
    struct Case
    {
        float x, y;
        int modifier;
        int cursor;
    };
    Case const cases[] = {
        {100, 100, 0, 13}, {100, 100, 1, 18}, {100, 100, 2, 16}, {300, 100, 2, 17}, {300, 300, 2, 16},
        {200, 100, 0, 14}, {200, 300, 0, 14}, {300, 200, 0, 15}, {100, 200, 0, 15}, {600, 600, 0, 3},
    };
    for (Case const& c : cases) {
        f.mEditor.mKeyModifier = c.modifier;
        f.Hover(c.x, c.y);
        EXPECT_EQ(f.mEditor.GetCursorType(), c.cursor) << c.x << " " << c.y << " " << c.modifier;
    }
    // Held down, the cursor stays until it is marked dirty.
    f.Hover(200, 100);
    f.mEditor.GetCursorType();
    f.Drag(200, 100);
    f.mEditor.mActiveHandle = -1;
    EXPECT_EQ(f.mEditor.GetCursorType(), 14);
    f.mEditor.mCursorDirty = true;
    EXPECT_EQ(f.mEditor.GetCursorType(), 3);
}

} // namespace

TEST(BoundingBoxEditor, DrawsTheFrameAndHandlesInTheViewAndTheRingOnlyWithRotation)
{
    struct Case
    {
        float zoom;
        bool rotation;
    };
    for (Case const c : {Case{1.0f, true}, Case{2.0f, false}}) {
        SCOPED_TRACE(c.zoom);
        BoxFixture f(Coord2d<float>(100, 100), Coord2d<float>(300, 200), c.zoom);
        f.mEditor.mNoRotation = !c.rotation;
        QImage view(1000, 800, QImage::Format_ARGB32_Premultiplied);
        QColor const ground(40, 40, 40);
        view.fill(ground);
        {
            QPainter painter(&view);
            f.mEditor.Draw(painter);
        }
        auto at = [&](float x, float y) {
            Coord2d<float> const v = f.mView.ToView(x, y);
            return view.pixelColor(int(std::lround(v.x)), int(std::lround(v.y)));
        };
        QColor const frame(0xc8, 0xc8, 0xc8);
        EXPECT_EQ(at(150, 100), frame) << "the top side";
        EXPECT_EQ(at(300, 130), frame) << "the right side";
        EXPECT_EQ(at(250, 200), frame) << "the bottom side";
        for (Coord2d<float> const& handle : f.mEditor.mPoints) {
            Coord2d<float> const v = f.mView.ToView(handle.x, handle.y);
            // Just inside the handle's own mark.
            EXPECT_EQ(view.pixelColor(int(std::lround(v.x)) + 2, int(std::lround(v.y)) + 1), QColor(Qt::white))
                << handle.x << ", " << handle.y;
        }
        EXPECT_EQ(at(130, 120), ground) << "inside the box, off the ring";
        // The ring lies 50 view pixels about the pivot, as its grab zone.
        Coord2d<float> const pivot = f.mView.ToView(200, 150);
        bool ring = false;
        for (int dx = -1; dx <= 1; ++dx)
            ring = ring || view.pixelColor(int(std::lround(pivot.x)) + 50 + dx, int(std::lround(pivot.y))) == frame;
        EXPECT_EQ(ring, c.rotation);
    }
}
