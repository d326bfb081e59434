#include "common/painter/corona/corona_field_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/core/messages.h"
#include "corona_fields_rig.h"

namespace {

namespace CommandMode = CoronaFieldEditor_SelectionMode;

// The messages shown while it lives.
struct MessageCatcher
{
    MessageCatcher()
    {
        mPrevious = set_message_sink([this](MessageKind kind, QString const&, QString const& text) {
            mKinds.push_back(kind);
            mTexts.push_back(text);
        });
    }
    ~MessageCatcher() { set_message_sink(mPrevious); }

    MessageSink mPrevious;
    std::vector<MessageKind> mKinds;
    std::vector<QString> mTexts;
};

TEST(CoronaFieldCommands, PastesLandTwentyUnitsFurtherRightAndUpAfterACopyAndInPlaceFirstAfterACut)
{
    struct Case
    {
        bool cut;
        std::vector<float> offsets;
    };
    for (Case const& c : std::vector<Case>{{false, {20, 40, 60}}, {true, {0, 20, 40}}}) {
        SCOPED_TRACE(c.cut ? "cut" : "copy");
        FieldsRig rig;
        AnimationManager::GetInstance()->mAutoKeyframe = false;
        rig.mpEditor->SetSelectedFields({2});
        ASSERT_TRUE(c.cut ? rig.mpEditor->CutFields() : rig.mpEditor->CopyFields());
        int const base = rig.mFields.mCount;
        EXPECT_EQ(base, c.cut ? 2 : 3);
        for (std::size_t k = 0; k < c.offsets.size(); ++k) {
            ASSERT_TRUE(rig.mpEditor->PasteFields(rig.mMouse));
            int const pasted = base + int(k);
            EXPECT_EQ(rig.mFields.mCount, pasted + 1);
            EXPECT_EQ(rig.Pos(pasted), Coord2d<float>(160 + c.offsets[k], 80 - c.offsets[k])) << k;
            EXPECT_EQ(rig.mpEditor->GetSelectedFields(), std::unordered_set<int>{pasted});
            EXPECT_EQ(rig.Input(pasted, CoronaIds::FIELD_MASS), 10);
        }
        // Each paste is one step; the cut another.
        EXPECT_EQ(rig.Stack().GetCount(), c.cut ? 4 : 3);
        rig.Stack().Undo();
        EXPECT_EQ(rig.mFields.mCount, base + 2);
    }
}

TEST(CoronaFieldCommands, PastingPastTwelveFieldsShowsTheLimitAndChangesNothing)
{
    FieldsRig rig;
    MessageCatcher messages;
    for (int i = 3; i < 11; ++i)
        rig.Place(i, Coord2d<float>(float(10 * i), 10), 1, 1, 1);
    ASSERT_EQ(rig.mFields.mCount, 11);
    rig.mpEditor->SetSelectedFields({0, 1});
    ASSERT_TRUE(rig.mpEditor->CopyFields());
    rig.mpEditor->SetSelectedFields({5});
    EXPECT_FALSE(rig.mpEditor->PasteFields(rig.mMouse));
    EXPECT_EQ(messages.mTexts, std::vector<QString>{"Maximum number of fields is 12."});
    EXPECT_EQ(messages.mKinds, std::vector<MessageKind>{MessageKind::Information});
    EXPECT_EQ(rig.mFields.mCount, 11);
    EXPECT_EQ(rig.mpEditor->GetSelectedFields(), std::unordered_set<int>{5});
    EXPECT_EQ(rig.Stack().GetCount(), 0);

    // One field still fits; then adding one more does nothing, silently.
    rig.mpEditor->SetSelectedFields({0});
    ASSERT_TRUE(rig.mpEditor->CopyFields());
    EXPECT_TRUE(rig.mpEditor->PasteFields(rig.mMouse));
    EXPECT_EQ(rig.mFields.mCount, 12);
    rig.mpEditor->AddField();
    EXPECT_EQ(rig.mFields.mCount, 12);
    EXPECT_EQ(messages.mTexts.size(), 1u);
}

TEST(CoronaFieldCommands, PastingSeveralAfterACutRestoresThemInPlaceInABox)
{
    FieldsRig rig;
    rig.mpEditor->SetSelectedFields({0, 1});
    ASSERT_TRUE(rig.mpEditor->CutFields());
    EXPECT_EQ(rig.mFields.mCount, 1);
    EXPECT_TRUE(rig.mpEditor->GetSelectedFields().empty());
    ASSERT_TRUE(rig.mpEditor->PasteFields(rig.mMouse));
    EXPECT_EQ(rig.mFields.mCount, 3);
    std::vector<Coord2d<float>> pasted = {rig.Pos(1), rig.Pos(2)};
    std::sort(pasted.begin(), pasted.end(), [](auto a, auto b) { return a.x < b.x; });
    EXPECT_EQ(pasted, (std::vector<Coord2d<float>>{{40, 40}, {120, 40}}));
    EXPECT_EQ(rig.mpEditor->GetSelectedFields(), (std::unordered_set<int>{1, 2}));
    EXPECT_TRUE(rig.mpEditor->HasBoundingBoxEditor());
    EXPECT_EQ(rig.mpEditor->mEditState, CoronaFieldEditor_EditState::BOX);
}

TEST(CoronaFieldCommands, ZoomScalesPositionsAboutTheCentreAndStoredValuesBySquares)
{
    struct Case
    {
        int steps;
        float position, value;
    };
    std::vector<Case> const cases = {
        {2, 0.95f * 0.95f, 0.9025f * 0.9025f},
        {-1, 1.05f, 1.1025f},
        {0, 1, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.steps);
        FieldsRig rig;
        Coord2d<float> const centre = rig.mFields.GetFieldsCentre();
        float const mass = rig.Stored(0, CoronaIds::FIELD_MASS);
        float const z = rig.Stored(1, CoronaIds::FIELD_DIST_Z);
        rig.mpEditor->ZoomFields(c.steps);
        EXPECT_NEAR(rig.Pos(0).x, centre.x + c.position * (40 - centre.x), 1e-3);
        EXPECT_NEAR(rig.Pos(2).y, centre.y + c.position * (80 - centre.y), 1e-3);
        EXPECT_NEAR(rig.Stored(0, CoronaIds::FIELD_MASS), mass * c.value, 1e-3);
        EXPECT_NEAR(rig.Stored(1, CoronaIds::FIELD_DIST_Z), z * c.value, 1e-3);
        EXPECT_EQ(rig.mpEditor->mFieldsModified, c.steps != 0);
        EXPECT_EQ(rig.Stack().GetCount(), 0);
    }
}

TEST(CoronaFieldCommands, ZoomingWithNoActiveFieldDoesNothing)
{
    FieldsRig rig;
    rig.SetCount(0);
    rig.mpEditor->ZoomFields(3);
    for (int i = 0; i < CoronaFields::FIELD_COUNT; ++i) {
        Coord2d<float> const p = rig.mFields.mpFields[i].mpParameters->GetCoord2f(CoronaIds::FIELD_POS)->mValue;
        EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y)) << i;
    }
    EXPECT_EQ(rig.Pos(0), Coord2d<float>(40, 40));
    EXPECT_FALSE(rig.mpEditor->mFieldsModified);
}

TEST(CoronaFieldCommands, PasteFieldValuesCopiesMassAndDistancesOnlyWhenTheyDiffer)
{
    FieldsRig rig;
    AnimationManager::GetInstance()->mAutoKeyframe = false;
    rig.Place(2, Coord2d<float>(160, 80), 30, 20, 15);
    rig.mpEditor->SetSelectedFields({2});
    ASSERT_TRUE(rig.mpEditor->CopyField());
    EXPECT_FALSE(rig.mpEditor->PasteFieldValues()); // onto itself: equal
    EXPECT_EQ(rig.Stack().GetCount(), 0);
    rig.mpEditor->SetSelectedFields({0});
    EXPECT_TRUE(rig.mpEditor->PasteFieldValues());
    EXPECT_NEAR(rig.Input(0, CoronaIds::FIELD_MASS), 30, 1e-3);
    EXPECT_NEAR(rig.Input(0, CoronaIds::FIELD_DIST_Z), 20, 1e-3);
    EXPECT_NEAR(rig.Input(0, CoronaIds::FIELD_DIST_LENGTH), 15, 1e-3);
    EXPECT_EQ(rig.Pos(0), Coord2d<float>(40, 40));
    EXPECT_EQ(rig.Stack().GetCount(), 1);
}

TEST(CoronaFieldCommands, AddDeleteCountAndSelectAll)
{
    FieldsRig rig;
    AnimationManager::GetInstance()->mAutoKeyframe = false;
    rig.mpEditor->AddField();
    EXPECT_EQ(rig.mFields.mCount, 4);
    EXPECT_EQ(rig.mpEditor->GetSelectedFields(), std::unordered_set<int>{3});
    EXPECT_EQ(rig.mpEditor->GetSelectionMode(), CommandMode::CENTRE);

    rig.mpEditor->ClearSelection();
    rig.mpEditor->DeleteFields(); // nothing selected: the last goes
    EXPECT_EQ(rig.mFields.mCount, 3);
    rig.mpEditor->SetSelectedFields({0});
    rig.mpEditor->DeleteFields();
    EXPECT_EQ(rig.mFields.mCount, 2);
    EXPECT_EQ(rig.Pos(0), Coord2d<float>(120, 40));
    EXPECT_TRUE(rig.mpEditor->GetSelectedFields().empty());

    EXPECT_TRUE(rig.mpEditor->SelectAll(rig.mMouse));
    EXPECT_EQ(rig.mpEditor->GetSelectedFields(), (std::unordered_set<int>{0, 1}));
    EXPECT_FALSE(rig.mpEditor->SelectAll(rig.mMouse));
    int const steps = rig.Stack().GetCount();
    EXPECT_EQ(steps, 4);

    rig.mpEditor->SetFieldCount(0);
    EXPECT_EQ(rig.mFields.mCount, 0);
    rig.mpEditor->DeleteFields(); // none active: nothing
    EXPECT_EQ(rig.mFields.mCount, 0);
    EXPECT_EQ(rig.Stack().GetCount(), steps + 1);
    rig.Stack().Undo();
    EXPECT_EQ(rig.mFields.mCount, 2);
}

TEST(CoronaFieldCommands, WithoutFieldsEveryCommandDoesNothing)
{
    FieldsRig rig;
    rig.mpEditor->SetSelectedFields({0});
    rig.mpEditor->SetCoronaFields(nullptr);
    EXPECT_FALSE(rig.mpEditor->CopyFields());
    EXPECT_FALSE(rig.mpEditor->CopyField());
    EXPECT_FALSE(rig.mpEditor->CutFields());
    EXPECT_FALSE(rig.mpEditor->PasteFields(rig.mMouse));
    EXPECT_FALSE(rig.mpEditor->DuplicateFields(rig.mMouse));
    EXPECT_FALSE(rig.mpEditor->PasteFieldValues());
    EXPECT_FALSE(rig.mpEditor->SelectAll(rig.mMouse));
    rig.mpEditor->AddField();
    rig.mpEditor->DeleteFields();
    rig.mpEditor->SetFieldCount(1);
    rig.mpEditor->ZoomFields(1);
    rig.mpEditor->RandomizeFields();
    rig.mpEditor->SetCoronaFields(&rig.mFields);
    EXPECT_EQ(rig.mFields.mCount, 3);
    EXPECT_EQ(rig.Pos(0), Coord2d<float>(40, 40));
    EXPECT_EQ(rig.Stack().GetCount(), 0);
}

} // namespace
