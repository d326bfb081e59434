#include "common/painter/corona/corona_field_editor.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <vector>

#include "common/painter/corona/corona_field_snap_handlers.h"
#include "common/painter/editors/bounding_box_editor.h"
#include "corona_fields_rig.h"

namespace {

namespace OverlayMode = CoronaFieldEditor_SelectionMode;
namespace OverlayState = CoronaFieldEditor_EditState;

QColor const kGrey(170, 170, 170), kBlue(100, 160, 240), kGold(255, 200, 60);

TEST(CoronaFieldOverlay, MarkerColoursFollowSelectionModeAndEditing)
{
    FieldsRig rig;
    CoronaFieldEditor& editor = *rig.mpEditor;
    struct Case
    {
        char const* name;
        std::unordered_set<int> selected;
        int mode;
        bool editing;
        int position, handle;
        QColor colour;
        int state; // the image's row: 0 unselected, 1 selected, 2 current
    };
    std::vector<Case> const cases = {
        {"several: a centre is current", {0, 1}, OverlayMode::SEVERAL, true, 0, 0, kGold, 2},
        {"several: a handle is selected", {0, 1}, OverlayMode::SEVERAL, true, 1, 3, kBlue, 1},
        {"unselected field", {0, 1}, OverlayMode::SEVERAL, true, 2, 0, kGrey, 0},
        {"one field, its mass current", {0}, OverlayMode::MASS, true, 0, 3, kGold, 2},
        {"one field, its centre then", {0}, OverlayMode::MASS, true, 0, 0, kBlue, 1},
        {"editing off: all unselected", {0}, OverlayMode::CENTRE, false, 0, 0, kGrey, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        editor.SetSelectedFields(c.selected);
        editor.SetSelectionMode(c.mode);
        editor.SetEditingEnabled(c.editing);
        CoronaFieldEditor::MarkerStyle const style = editor.GetMarkerStyle(c.position, c.handle);
        EXPECT_EQ(style.colour, c.colour);
        EXPECT_EQ(style.image, &editor.mMarkerImages[std::size_t(c.handle)][std::size_t(c.state)]);
    }
    editor.SetEditingEnabled(true);
    for (auto const& row : editor.mMarkerImages)
        for (QImage const& image : row)
            EXPECT_FALSE(image.isNull());
}

TEST(CoronaFieldOverlay, EveryMarkerStyleShowsItsBuiltInPictureAtFourTimesItsDrawnSize)
{
    FieldsRig rig;
    CoronaFieldEditor& editor = *rig.mpEditor;
    editor.SetEditingEnabled(true);
    // The centre is drawn 17 interface pixels wide, the handles 13.
    int const sides[4] = {68, 52, 52, 52};
    std::vector<QImage> seen;
    for (int handle = 0; handle < 4; ++handle)
        for (int state = 0; state < 3; ++state) {
            SCOPED_TRACE(testing::Message() << "handle " << handle << ", state " << state);
            // Unselected, selected with another handle current, current.
            editor.SetSelectedFields(state == 0 ? std::unordered_set<int>{1} : std::unordered_set<int>{0});
            editor.SetSelectionMode(state == 2 ? handle : (handle + 1) % 4);
            QImage const* const image = editor.GetMarkerStyle(0, handle).image;
            ASSERT_NE(image, nullptr);
            ASSERT_FALSE(image->isNull());
            EXPECT_EQ(image->size(), QSize(sides[handle], sides[handle]));
            // Transparent around the mark, which has a visible middle.
            EXPECT_EQ(qAlpha(image->pixel(0, 0)), 0);
            EXPECT_GT(qAlpha(image->pixel(image->width() / 2, image->height() / 2)), 0);
            for (QImage const& other : seen)
                EXPECT_NE(*image, other) << "two styles share one picture";
            seen.push_back(*image);
        }
}

TEST(CoronaFieldOverlay, CurveModeGreysTheHandlesAndLeavesThemWithoutImages)
{
    FieldsRig rig;
    CoronaFieldEditor& editor = *rig.mpEditor;
    editor.mpCurveEditor->SetCurveMode(true);
    editor.SetSelectedFields({0});
    EXPECT_EQ(editor.GetMarkerStyle(0, 0).colour, kBlue);
    EXPECT_EQ(editor.GetMarkerStyle(1, 0).colour, QColor(170, 170, 170, 80));
    CoronaFieldEditor::MarkerStyle const handle = editor.GetMarkerStyle(0, 2);
    EXPECT_EQ(handle.image, nullptr);
    EXPECT_EQ(handle.colour, QColor(170, 170, 170, 80));
    editor.mpCurveEditor->SetCurveMode(false);
}

// The overlay drawn into an image of the view's size.
QImage draw(CoronaFieldEditor& editor)
{
    QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    editor.Draw(&painter);
    painter.end();
    return image;
}

TEST(CoronaFieldOverlay, ANegativeMassDrawsItsRingByItsSizeAndItsHandleToTheLeft)
{
    FieldsRig rig;
    rig.SetCount(1);
    rig.Place(0, Coord2d<float>(300, 200), -60, 0, 0);
    QImage const image = draw(*rig.mpEditor);
    // The ring crosses the row of the centre 60 pixels out, beyond the disc.
    EXPECT_GT(qAlpha(image.pixel(300 + 60, 200)), 0);
    EXPECT_EQ(qAlpha(image.pixel(300 + 45, 200)), 0);
    // The mass line runs to the left only: the right side has only the ring.
    EXPECT_GT(qAlpha(image.pixel(300 - 45, 200)), 0);
    EXPECT_EQ(qAlpha(image.pixel(300, 200 - 45)), 0);
}

TEST(CoronaFieldOverlay, TheRubberBandIsSolidAndTheCropRectangleDashedAndShownWhileHidden)
{
    FieldsRig rig;
    rig.SetCount(0);
    CoronaFieldEditor& editor = *rig.mpEditor;
    editor.mpRect = std::make_unique<BoundingBox<int>>(100, 100, 300, 200);
    auto const gaps = [](QImage const& image) {
        int gaps = 0;
        for (int x = 100; x <= 300; ++x)
            gaps += qAlpha(image.pixel(x, 100)) == 0;
        return gaps;
    };
    EXPECT_EQ(gaps(draw(editor)), 0);
    editor.SetCropMode(true);
    EXPECT_GT(gaps(draw(editor)), 20);
    editor.SetActive(false);
    EXPECT_GT(gaps(draw(editor)), 20);
    editor.SetCropMode(false);
    EXPECT_EQ(gaps(draw(editor)), 201);
}

TEST(CoronaFieldOverlay, TheBoxOfASeveralSelectionIsDrawnWithItsHandlesOnlyWhileEditing)
{
    FieldsRig rig;
    CoronaFieldEditor& editor = *rig.mpEditor;
    editor.SetSelectedFields({0, 1});
    editor.UpdateBoundingBoxEditor(rig.mMouse);
    ASSERT_TRUE(editor.HasBoundingBoxEditor());
    std::vector<Coord2d<float>> const corners = editor.GetBoundingBoxEditor()->mPoints;
    ASSERT_GE(corners.size(), 5u);
    // The box's handles are white squares; nothing else of the overlay is white.
    auto const whiteAt = [](QImage const& image, Coord2d<float> c) {
        int const x = int(std::lround(c.x)), y = int(std::lround(c.y));
        return image.valid(x, y) && image.pixel(x, y) == qRgba(255, 255, 255, 255);
    };
    QImage const shown = draw(editor);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(whiteAt(shown, corners[std::size_t(i)])) << "corner " << i;
    editor.SetEditingEnabled(false);
    QImage const hidden = draw(editor);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(whiteAt(hidden, corners[std::size_t(i)])) << "corner " << i;
}

TEST(CoronaFieldOverlay, TheCursorByState)
{
    FieldsRig rig;
    CoronaFieldEditor& editor = *rig.mpEditor;
    EXPECT_EQ(editor.GetCursorType(rig.At(40, 40)), 11); // over a field
    EXPECT_EQ(editor.GetCursorType(rig.At(300, 300)), 3);
    editor.mEditState = OverlayState::DRAG;
    EXPECT_EQ(editor.GetCursorType(rig.At(40, 40)), 3); // the last type stays while dragging
    editor.mEditState = OverlayState::IDLE;
    editor.SetCropMode(true);
    EXPECT_EQ(editor.GetCursorType(rig.At(40, 40)), 29);
    editor.SetCropMode(false);
    editor.SetEditingEnabled(false);
    EXPECT_EQ(editor.GetCursorType(rig.At(40, 40)), 3);
    editor.SetEditingEnabled(true);
}

TEST(CoronaFieldSnapping, ADraggedCentreSnapsToAnotherFieldsXAndAHandleNever)
{
    FieldsRig rig;
    AnimationManager::GetInstance()->mAutoKeyframe = false;
    rig.mpEditor->SetSnapType(CoronaFieldEditor_SnapType::FIELDS_AND_GRID);
    // Field 1 sits at x 120: a centre dragged to x 116 lands on 120.
    rig.Press(40, 40);
    rig.Move(80, 70);
    rig.Move(116, 70);
    rig.Release();
    EXPECT_EQ(rig.Pos(0).x, 120);
    EXPECT_FALSE(rig.mpEditor->mpFieldsSnapHandler->mHasGuideX);

    // A mass handle dragged near field 1's x is not pulled.
    rig.Place(2, Coord2d<float>(100, 150), 10, 10, 10);
    rig.mpEditor->SetSelectedFields({2});
    rig.mpEditor->SetSelectionMode(OverlayMode::MASS);
    EXPECT_TRUE(rig.mpEditor->mpFieldsSnapHandler->GetSnappedObjects().empty());

    // Snapping off: no pull.
    rig.mpEditor->SetSnapType(CoronaFieldEditor_SnapType::NONE);
    rig.mpEditor->SetSelectedFields({0});
    rig.Press(120, 70);
    rig.Move(140, 70);
    rig.Move(164, 70);
    rig.Release();
    EXPECT_EQ(rig.Pos(0).x, 164);
}

TEST(CoronaFieldSnapping, TheBoxOfSeveralFieldsSnapsItsCentreToOtherFieldsNotTheCanvasEdges)
{
    FieldsRig rig;
    rig.mpEditor->SetSnapType(CoronaFieldEditor_SnapType::FIELDS_AND_GRID);
    rig.mpEditor->SetSelectedFields({0, 1});
    rig.mpEditor->UpdateBoundingBoxEditor(rig.mMouse);
    ASSERT_TRUE(rig.mpEditor->HasBoundingBoxEditor());
    auto* const snap
        = dynamic_cast<CoronaBboxSnapHandler*>(rig.mpEditor->GetBoundingBoxEditor()->GetSnapHandler().get());
    ASSERT_NE(snap, nullptr);
    EXPECT_TRUE(snap->mEnabled);
    EXPECT_TRUE(snap->mSnapToGrid);
    EXPECT_EQ(snap->GetLinesX(), std::vector<float>{160});
    EXPECT_EQ(snap->GetLinesY(), std::vector<float>{80});
    snap->mMode = 0;
    EXPECT_EQ(snap->GetSnappedObjects().size(), 1u);
    // A copy made for an undo step gets a handler of its own once restored.
    BoundingBoxEditor const copy(*rig.mpEditor->GetBoundingBoxEditor());
    rig.mpEditor->SetBoundingBoxEditor(&copy);
    EXPECT_NE(rig.mpEditor->GetBoundingBoxEditor()->GetSnapHandler().get(), snap);
    rig.mpEditor->SetSnapType(CoronaFieldEditor_SnapType::NONE);
    EXPECT_FALSE(rig.mpEditor->GetBoundingBoxEditor()->GetSnapHandler()->mEnabled);
}

} // namespace
