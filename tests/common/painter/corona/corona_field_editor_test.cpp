#include "common/painter/corona/corona_field_editor.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <vector>

#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/layers/layer_corona.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/brush_corona.h"
#include "corona_editor_rig.h"

namespace {

namespace Mode = CoronaFieldEditor_SelectionMode;
namespace State = CoronaFieldEditor_EditState;
using Hit = CoronaFieldEditor::Hit;

TEST(CoronaFieldEditor, HandlesAreHitWithinEightPixelsAndTheCentreWithinTwentyFiveStrictly)
{
    CoronaEditorRig rig;
    ASSERT_EQ(DpiManager::GetInstance().GetScaledPixels(8, 72), 8);
    // Handles far apart: mass at (140, 50), z at (100, 10), length at (100, 90).
    rig.Place(0, Coord2d<float>(100, 50), 40, 40, 40);
    struct Case
    {
        float x, y;
        Hit expected;
    };
    std::vector<Case> const cases = {
        {140 + 7.9f, 50, {Mode::MASS, 0}},   {140 + 8, 50, {Mode::NONE, -1}},
        {100, 10 - 7.9f, {Mode::Z, 0}},      {100, 10 - 8, {Mode::NONE, -1}},
        {100, 90 + 7.9f, {Mode::LENGTH, 0}}, {100 - 8, 90, {Mode::NONE, -1}},
        {100 + 24.9f, 50, {Mode::CENTRE, 0}}, {100 - 25, 50, {Mode::NONE, -1}},
        {100, 50 + 24.9f, {Mode::CENTRE, 0}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(rig.mpEditor->PickAt(rig.At(c.x, c.y)), c.expected);
    }
}

TEST(CoronaFieldEditor, HitsComeMassZLengthCentreWithTheSelectedFieldFirst)
{
    CoronaEditorRig rig;
    // All of a field's handles on its centre; two such fields on one spot.
    rig.Place(0, Coord2d<float>(60, 40), 0, 0, 0);
    rig.Place(1, Coord2d<float>(60, 40), 0, 0, 0);
    rig.mpEditor->CollectHits(rig.At(60, 40));
    EXPECT_EQ(rig.mpEditor->mHits, (std::vector<Hit>{{3, 0}, {2, 0}, {1, 0}, {0, 0}, {3, 1}, {2, 1}, {1, 1}, {0, 1}}));

    rig.mpEditor->SetSelectedFields({1});
    rig.mpEditor->mHits.clear();
    rig.mpEditor->CollectHits(rig.At(60, 40));
    EXPECT_EQ(rig.mpEditor->mHits, (std::vector<Hit>{{3, 1}, {2, 1}, {1, 1}, {0, 1}, {3, 0}, {2, 0}, {1, 0}, {0, 0}}));
    EXPECT_EQ(rig.mpEditor->PickAt(rig.At(60, 40)), Hit(3, 1));

    // The same pairs found again keep the list's order, so clicks can walk it.
    rig.mpEditor->SetSelectedFields({0});
    rig.mpEditor->CollectHits(rig.At(60, 40));
    EXPECT_EQ(rig.mpEditor->mHits.front(), Hit(3, 1));
}

TEST(CoronaFieldEditor, RepeatedClicksAlternateBetweenACentreAndAnotherFieldsHandle)
{
    CoronaEditorRig rig;
    rig.Place(0, Coord2d<float>(50, 50), 0, 0, 0);
    rig.Place(1, Coord2d<float>(50, 10), 0, 0, 40); // its length handle lies on field 0's centre
    // Keep field 0's own handles off its centre.
    rig.Place(0, Coord2d<float>(50, 50), 30, 30, 30);
    rig.mpEditor->SetSelectedFields({0});
    std::vector<Hit> seen;
    for (int i = 0; i < 4; ++i) {
        rig.Click(50, 50);
        seen.emplace_back(rig.mpEditor->GetSelectionMode(), rig.mpEditor->GetFirstSelectedField());
    }
    EXPECT_EQ(seen, (std::vector<Hit>{{Mode::LENGTH, 1}, {Mode::CENTRE, 0}, {Mode::LENGTH, 1}, {Mode::CENTRE, 0}}));
}

TEST(CoronaFieldEditor, ADragOverSeveralHitsWaitsForMoreThanThreePixels)
{
    struct Case
    {
        bool overlapping;
        float moveBy;
        bool moves;
    };
    std::vector<Case> const cases = {
        {true, 3, false},
        {true, 4, true},
        {false, 1, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.overlapping << " by " << c.moveBy);
        CoronaEditorRig rig;
        rig.Place(0, Coord2d<float>(50, 50), 30, 30, 30);
        if (c.overlapping)
            rig.Place(1, Coord2d<float>(60, 50), 30, 30, 30); // centres 10 apart: both hit
        else
            rig.Place(1, Coord2d<float>(150, 50), 30, 30, 30);
        rig.mpEditor->SetSelectedFields({0});
        rig.Press(50, 50);
        ASSERT_EQ(rig.mpEditor->mEditState, State::DRAG);
        EXPECT_EQ(rig.mpEditor->mHits.size() >= 2, c.overlapping);
        rig.Move(50 + c.moveBy, 50);
        Coord2d<float> const p = rig.Pos(0);
        EXPECT_EQ(p != Coord2d<float>(50, 50), c.moves) << p.x << ", " << p.y;
        if (c.moves)
            EXPECT_FLOAT_EQ(p.x, 50 + c.moveBy);
        rig.Release();
    }
}

TEST(CoronaFieldEditor, HandleDragsLetTheMassGoNegativeAndStopTheLengthAtZero)
{
    struct Case
    {
        char const* what;
        Coord2d<float> grab, to;
        CoronaIds::Enum id;
        float expected;
    };
    // Field at (100, 50): mass handle (130, 50), z (100, 20), length (100, 80).
    std::vector<Case> const cases = {
        {"mass left of the centre", {130, 50}, {80, 50}, CoronaIds::FIELD_MASS, -20},
        {"z below the centre", {100, 20}, {100, 65}, CoronaIds::FIELD_DIST_Z, -15},
        {"length above the centre", {100, 80}, {100, 30}, CoronaIds::FIELD_DIST_LENGTH, 0},
        {"length below", {100, 80}, {100, 95}, CoronaIds::FIELD_DIST_LENGTH, 45},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CoronaEditorRig rig;
        rig.Place(0, Coord2d<float>(100, 50), 30, 30, 30);
        rig.mpEditor->SetSelectedFields({0});
        // The grab point plus the half pixel of the hit test lands on the handle.
        rig.Press(c.grab.x - 0.5f, c.grab.y - 0.5f);
        ASSERT_EQ(rig.mpEditor->mEditState, State::DRAG);
        rig.Move(c.to.x, c.to.y);
        EXPECT_NEAR(rig.Input(0, c.id), c.expected, 1e-3);
        EXPECT_EQ(rig.Pos(0), Coord2d<float>(100, 50));
        EXPECT_TRUE(rig.mpEditor->mFieldsModified);
        rig.Release();
    }
}

TEST(CoronaFieldEditor, ACropIsValidOnlyAboveFivePixels)
{
    CoronaEditorRig rig;
    rig.mpEditor->SetCropMode(true);
    rig.Press(20, 20);
    rig.Move(24, 40); // five pixels wide
    EXPECT_FALSE(rig.mpEditor->IsCropRectValid());
    rig.Move(25, 40);
    EXPECT_TRUE(rig.mpEditor->IsCropRectValid());
    rig.Move(25, 24);
    EXPECT_FALSE(rig.mpEditor->IsCropRectValid());
    // Outside crop mode a rubber band of one pixel already counts.
    rig.mpEditor->SetCropMode(false);
    EXPECT_TRUE(rig.mpEditor->IsCropRectValid());

    // Released invalid: nothing moves.
    rig.Place(0, Coord2d<float>(30, 35), 10, 10, 10);
    rig.mpEditor->SetCropMode(true);
    rig.Press(20, 20);
    rig.Move(24, 40);
    rig.Release();
    EXPECT_EQ(rig.Pos(0), Coord2d<float>(30, 35));
    EXPECT_FALSE(rig.mpEditor->HasCropRect());
}

TEST(CoronaFieldEditor, ACropIsWidenedToTheCanvasAspectAndScalesDistancesBySquare)
{
    // Canvas 200 x 100: aspect 2.
    struct Case
    {
        char const* what;
        Coord2d<float> from, to;
        Coord2d<float> topLeft;
        float f;
    };
    std::vector<Case> const cases = {
        // 40 x 10, twice the canvas aspect: grows to 40 x 20 about its centre.
        {"wide", {20, 30}, {59, 39}, {20, 25}, 200.0f / 39.0f},
        // 10 x 40: grows to 80 x 40.
        {"tall", {50, 10}, {59, 49}, {15, 10}, 200.0f / 79.0f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CoronaEditorRig rig(200, 100);
        rig.Place(0, Coord2d<float>(30, 35), 10, 10, 10);
        // An inactive slot is cropped as well.
        auto& spare = *rig.mFields.mpFields[rig.mFields.mpFieldOrder[11]].mpParameters;
        spare.GetCoord2f(CoronaIds::FIELD_POS)->mValue = Coord2d<float>(40, 40);
        spare.GetFloat(CoronaIds::FIELD_MASS)->SetOutputValue(9);
        float const mass = rig.Stored(0, CoronaIds::FIELD_MASS);
        float const z = rig.Stored(0, CoronaIds::FIELD_DIST_Z);
        rig.mpEditor->SetCropMode(true);
        rig.Press(c.from.x, c.from.y);
        rig.Move(c.to.x, c.to.y);
        rig.Release();
        Coord2d<float> const p = rig.Pos(0);
        EXPECT_NEAR(p.x, (30 - c.topLeft.x) * c.f, 1e-3);
        EXPECT_NEAR(p.y, (35 - c.topLeft.y) * c.f, 1e-3);
        EXPECT_NEAR(rig.Stored(0, CoronaIds::FIELD_MASS), mass * c.f * c.f, 1e-2);
        EXPECT_NEAR(rig.Stored(0, CoronaIds::FIELD_DIST_Z), z * c.f * c.f, 1e-2);
        EXPECT_NEAR(spare.GetCoord2f(CoronaIds::FIELD_POS)->mValue.x, (40 - c.topLeft.x) * c.f, 1e-3);
        EXPECT_NEAR(spare.GetFloat(CoronaIds::FIELD_MASS)->mValue, 9 * c.f * c.f, 1e-2);
        EXPECT_TRUE(rig.mpEditor->mFieldsModified);
        // A crop is one gesture.
        EXPECT_FALSE(rig.mpEditor->IsCropMode());
    }
}

TEST(CoronaFieldEditor, AClickOnEmptyCanvasHidesTheOverlayAndTheNextShowsIt)
{
    CoronaEditorRig rig;
    rig.Place(0, Coord2d<float>(100, 50), 30, 30, 30);
    std::vector<bool> announced;
    rig.mpEditor->mOnActiveChanged.Add(CALLBACKS_ANY_THREAD, [&](bool a) { announced.push_back(a); });
    int selectionChanges = 0;
    rig.mpEditor->mOnSelectionChanged.Add(CALLBACKS_ANY_THREAD,
                                          [&](std::unordered_set<int> const&) { ++selectionChanges; });
    rig.Click(10, 90);
    EXPECT_FALSE(rig.mpEditor->IsActive());
    rig.Click(10, 90);
    EXPECT_TRUE(rig.mpEditor->IsActive());
    EXPECT_TRUE(rig.mpEditor->GetSelectedFields().empty());
    EXPECT_EQ(announced, (std::vector<bool>{false, true}));
    EXPECT_EQ(selectionChanges, 0);

    // A click that had a selection at the press only clears it.
    rig.mpEditor->SetSelectedFields({0});
    rig.Click(10, 90);
    EXPECT_TRUE(rig.mpEditor->IsActive());
    EXPECT_TRUE(rig.mpEditor->GetSelectedFields().empty());
}

TEST(CoronaFieldEditor, ARubberBandTogglesTheFieldsWhoseCentresItCovers)
{
    CoronaEditorRig rig;
    rig.Place(0, Coord2d<float>(20, 20), 5, 5, 5);
    rig.Place(1, Coord2d<float>(40, 20), 5, 5, 5);
    rig.Place(2, Coord2d<float>(150, 80), 5, 5, 5);
    rig.mpEditor->SetSelectedFields({0});
    rig.mShift = true;
    rig.Press(100, 5); // empty canvas: Shift starts a band from the selection
    rig.Move(10, 30);
    EXPECT_EQ(rig.mpEditor->GetSelectedFields(), (std::unordered_set<int>{1}));
    rig.Move(10, 95);
    EXPECT_EQ(rig.mpEditor->GetSelectedFields(), (std::unordered_set<int>{1}));
    rig.Move(160, 95);
    EXPECT_EQ(rig.mpEditor->GetSelectedFields(), (std::unordered_set<int>{0, 2}));
    EXPECT_EQ(rig.mpEditor->GetSelectionMode(), Mode::SEVERAL);
    rig.Release();
    // Several selected: the box editor takes the next gestures.
    EXPECT_TRUE(rig.mpEditor->HasBoundingBoxEditor());
    EXPECT_EQ(rig.mpEditor->mEditState, State::BOX);
}

TEST(CoronaFieldEditor, TheBoxEditorMovesAndTurnsTheSelectedFieldsOnly)
{
    CoronaEditorRig rig;
    rig.Place(0, Coord2d<float>(20, 20), 10, 10, 10);
    rig.Place(1, Coord2d<float>(60, 20), 10, 10, 10);
    rig.Place(2, Coord2d<float>(150, 80), 10, 10, 10);
    rig.mpEditor->SetSelectedFields({0, 1});
    BoundingBox<float> const box = rig.mpEditor->GetBoundingBox();
    EXPECT_EQ(box, BoundingBox<float>(20, 20, 60, 20));

    rig.mpEditor->MoveBy(Coord2d<float>(5, -3));
    EXPECT_EQ(rig.Pos(0), Coord2d<float>(25, 17));
    EXPECT_EQ(rig.Pos(1), Coord2d<float>(65, 17));
    EXPECT_EQ(rig.Pos(2), Coord2d<float>(150, 80));

    // Half the spread: positions about the centre, distances by the square.
    float const mass = rig.Stored(0, CoronaIds::FIELD_MASS);
    rig.mpEditor->RotateScale(2, 0, Coord2d<float>(45, 17));
    EXPECT_EQ(rig.Pos(0), Coord2d<float>(35, 17));
    EXPECT_EQ(rig.Pos(1), Coord2d<float>(55, 17));
    EXPECT_NEAR(rig.Stored(0, CoronaIds::FIELD_MASS), mass / 4, 1e-3);

    rig.mpEditor->RotateScale(1, float(M_PI), Coord2d<float>(45, 17));
    EXPECT_NEAR(rig.Pos(0).x, 55, 1e-3);
    EXPECT_NEAR(rig.Pos(1).x, 35, 1e-3);

    // No change at all is no change in the gesture.
    rig.mpEditor->mChangedInGesture = false;
    rig.mpEditor->RotateScale(1, 0, Coord2d<float>(45, 17));
    rig.mpEditor->ScaleAxis(0, 2, 0, Coord2d<float>(45, 17));
    EXPECT_FALSE(rig.mpEditor->mChangedInGesture);
}

// The fields are the painter thread's: a drag on the GUI thread hands each
// change there, and the editor may go before the work runs.
TEST(CoronaFieldEditor, FieldDragsAreHandedToThePainterThread)
{
    PainterThread headless;
    TestPainter* const painter = headless.painter();
    headless.Run([&] { install_core(*painter, 200, 100); });
    CoronaFields fields;
    ParameterInt* const count = fields.mpParameters->GetInt(CoronaIds::COUNT);
    count->mValue = 1;
    count->OnChange();
    ParameterCoord2f* const position = fields.FieldAt(0).mpParameters->GetCoord2f(CoronaIds::FIELD_POS);
    position->mValue = Coord2d<float>(50, 50);
    for (CoronaIds::Enum id : {CoronaIds::FIELD_MASS, CoronaIds::FIELD_DIST_Z, CoronaIds::FIELD_DIST_LENGTH})
        fields.FieldAt(0).mpParameters->GetFloat(id)->SetInputValue(30);
    std::atomic<QThread*> changedOn{nullptr};
    position->mOnChangeCallbacks.Add(CALLBACKS_ANY_THREAD, [&](Parameter*) { changedOn = QThread::currentThread(); });
    auto editor = std::make_unique<CoronaFieldEditor>(painter);
    editor->SetCoronaFields(&fields);
    editor->SetActive(true);
    editor->SetSelectedFields({0});

    QSemaphore hold, held;
    exec_in_thread(&headless.mThread, [&] {
        held.release();
        hold.acquire();
    }, false, "");
    held.acquire();
    Mouse m;
    m.SetButtons(Mouse::LEFT_BUTTON);
    m.mPos = m.mPosPress = Coord2d<float>(50, 50);
    editor->MousePress(m);
    m.mPos = Coord2d<float>(57, 52);
    editor->MouseMove(m);
    EXPECT_EQ(position->mValue, Coord2d<float>(50, 50));
    editor.reset();
    hold.release();
    headless.Run([] {});
    EXPECT_EQ(position->mValue, Coord2d<float>(57, 52));
    EXPECT_EQ(changedOn.load(), &headless.mThread);
}

TEST(CoronaFieldEditor, ADragRendersRoughlyAndTheReleaseAsksForAFullRedraw)
{
    struct Case
    {
        bool renderMode;
        float sampleFactor;
        bool highQualityAfter, antiAliasingAfter;
    };
    std::vector<Case> const cases = {
        {true, 1.0f, true, true},
        {true, 2.0f, true, false},
        {false, 1.0f, false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.renderMode << " " << c.sampleFactor);
        CoronaEditorRig rig;
        rig.mPainter.mArtwork.mpBrushCorona = std::make_unique<BrushCorona>(rig.mPainter.GetMouse(), 200, 100);
        BrushCorona& brush = *rig.mPainter.mArtwork.mpBrushCorona;
        auto* const layer = dynamic_cast<LayerCorona*>(rig.mPainter.mArtwork.mpLayerManager->AddNewLayerCorona());
        ASSERT_NE(layer, nullptr);
        rig.mPainter.SetRenderMode(c.renderMode);
        rig.mPainter.mArtwork.mpCanvas->mSampleFactor = c.sampleFactor;
        rig.Place(0, Coord2d<float>(50 / c.sampleFactor, 50 / c.sampleFactor), 10, 10, 10);
        rig.mpEditor->SetSelectedFields({0});
        rig.Press(50, 50);
        rig.Move(60, 55);
        EXPECT_FALSE(brush.mHighQuality);
        EXPECT_FALSE(brush.mAntiAliasing);
        layer->mNeedsRedraw = false;
        rig.Release();
        EXPECT_TRUE(layer->mNeedsRedraw);
        EXPECT_EQ(brush.mHighQuality, c.highQualityAfter);
        EXPECT_EQ(brush.mAntiAliasing, c.antiAliasingAfter);
        rig.mpEditor.reset();
        rig.mPainter.mArtwork.mpBrushCorona.reset();
    }
}

TEST(CoronaFieldEditor, WithoutFieldsNothingIsPickedOrChanged)
{
    CoronaEditorRig rig;
    rig.mpEditor->SetCoronaFields(nullptr);
    EXPECT_EQ(rig.mpEditor->PickAt(rig.At(10, 10)), Hit(Mode::NONE, -1));
    EXPECT_FALSE(rig.mpEditor->SelectAtPress(rig.At(10, 10)));
    EXPECT_FALSE(rig.mpEditor->HasSelectedFields());
    rig.mpEditor->MoveBy(Coord2d<float>(1, 1));
    EXPECT_FALSE(rig.mpEditor->mFieldsModified);
}

// Undo and the timeline hand selections in; one that names a position past
// the active fields must not reach a slot behind them.
TEST(CoronaFieldEditor, SelectedPositionsPastTheActiveFieldsAreLeftAlone)
{
    CoronaEditorRig rig;
    rig.Place(0, Coord2d<float>(20, 20), 10, 10, 10);
    rig.mpEditor->SetSelectedFields({0, 3, 40});
    EXPECT_EQ(rig.mpEditor->GetBoundingBox(), BoundingBox<float>(20, 20, 20, 20));
    rig.mpEditor->MoveBy(Coord2d<float>(2, 2));
    EXPECT_EQ(rig.Pos(0), Coord2d<float>(22, 22));
    EXPECT_EQ(rig.mFields.FieldAt(3).mpParameters->GetCoord2f(CoronaIds::FIELD_POS)->mValue, Coord2d<float>(0, 0));
    rig.mpEditor->SetSelectedFields({40});
    rig.mpEditor->SetSelectionMode(CoronaFieldEditor_SelectionMode::CENTRE);
    rig.Press(22, 22);
    rig.Move(30, 30);
    rig.Release();
    EXPECT_EQ(rig.mpEditor->mpCurveEditor->HitTest(rig.At(22, 22)), -1);
}

} // namespace
