#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QSortFilterProxyModel>

#include <stdexcept>
#include <tuple>

#include "common/painter/layers_model/action_collapse_layer.h"
#include "common/painter/layers_model/action_delete_layer.h"
#include "common/painter/layers_model/action_duplicate_layer.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/corona_fields.h"
#include "common/painter/layers/layer_corona.h"
#include "layers_model_rig.h"
#include "message_capture.h"
#include "undo/action_type.h"
#include "undo/actions.h"

using Names = std::vector<std::string>;

TEST(LayersModelStack, CreateNewLayerClampsThePositionAndRecordsOnlyWhenAsked)
{
    struct Case
    {
        int layers;
        int pos;
        bool undo;
        int row;
        int actions;
    };
    Case const cases[] = {
        {3, -5, false, 0, 0},
        {3, 99, false, 3, 0},
        {3, 1, false, 1, 0},
        {3, 2, true, 2, 1},
    };
    for (Case const& c : cases) {
        StackRig rig(c.layers);
        LayerBitmap* const layer = rig.Model()->CreateNewLayer(LayerType::BITMAP, c.pos, c.undo);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(rig.Manager()->GetLayerPosition(layer->GetId()), c.row) << "pos " << c.pos;
        EXPECT_EQ(rig.Model()->rowCount(), c.layers + 1);
        EXPECT_EQ(rig.Manager()->GetCurrentLayer(), layer);
        EXPECT_EQ(rig.Undo()->GetCount(), c.actions) << "pos " << c.pos;
        EXPECT_TRUE(rig.Undo()->CanCreateNewActions());
    }
}

TEST(LayersModelStack, UndoOfANewLayerTakesItOutAndRedoPutsTheSameObjectBack)
{
    StackRig rig(2);
    LayerBitmap* const layer = rig.Model()->CreateNewLayer(LayerType::BITMAP, 1, true);
    layer->SetName("new");
    rig.mPainter.Undo();
    EXPECT_EQ(rig.Names(), (Names{"L0", "L1"}));
    rig.mPainter.Redo();
    EXPECT_EQ(rig.Names(), (Names{"L0", "new", "L1"}));
    EXPECT_EQ(rig.Manager()->GetLayerAt(1), layer);
    EXPECT_EQ(rig.CurrentName(), "new");
}

TEST(LayersModelStack, CopyNames)
{
    struct Case
    {
        Names stack;
        int source;
        std::string copy;
    };
    Case const cases[] = {
        {{"Sky", "L1"}, 0, "Sky copy (1)"},
        {{"Layer 2 copy (1)", "L1"}, 0, "Layer 2 copy (2)"},
        {{"Sky copy (1)", "Sky copy (3)"}, 0, "Sky copy (2)"},
        {{"Layer (1)", "L1"}, 0, "Layer (1) copy (1)"},
        {{"Layer (1)", "Layer (1) copy (1)"}, 0, "Layer (1) copy (2)"},
        // The base is literal text, never a pattern.
        {{"a.c", "abc copy (1)"}, 0, "a.c copy (1)"},
        {{"", "L1"}, 0, " copy (1)"},
    };
    for (Case const& c : cases) {
        StackRig rig(int(c.stack.size()));
        for (std::size_t i = 0; i < c.stack.size(); ++i)
            rig.Manager()->GetLayerAt(int(i))->SetName(c.stack[i]);
        Layer* const copy = rig.Model()->DuplicateLayerAtPos(c.source);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetName(), c.copy);
        EXPECT_EQ(rig.Manager()->GetLayerPosition(copy->GetId()), c.source);
        EXPECT_EQ(rig.Undo()->GetCount(), 0);
    }
}

TEST(LayersModelStack, ACopyOfALockedReferenceLayerIsAnUnlockedOrdinaryCopyAboveIt)
{
    StackRig rig(2);
    auto* const source = static_cast<LayerBitmap*>(rig.Manager()->GetLayerAt(1));
    source->mpImage->Fill(ColorA8(10, 20, 30, 255));
    source->SetLocked(true);
    source->SetReferential(true);
    source->SetOpacity(0.5f);
    int const current = rig.Manager()->GetCurrentLayerId();
    auto* const copy = static_cast<LayerBitmap*>(rig.Model()->DuplicateLayerAtPos(1));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(rig.Manager()->GetLayerAt(1), copy);
    EXPECT_EQ(rig.Manager()->GetLayerAt(2), source);
    EXPECT_FALSE(copy->IsLocked());
    EXPECT_FALSE(copy->IsReferential());
    EXPECT_FLOAT_EQ(copy->GetOpacity(), 0.5f);
    EXPECT_EQ(copy->mpImage->mpPixels[5].r, source->mpImage->mpPixels[5].r);
    EXPECT_EQ(rig.Manager()->GetCurrentLayerId(), current);
}

TEST(LayersModelStack, DuplicatingACoronaLayerCopiesItsParametersAndPixels)
{
    StackRig rig(1);
    Layer* const corona = rig.Model()->CreateNewLayer(LayerType::CORONA, 0, false);
    ASSERT_NE(corona, nullptr);
    auto* const source = static_cast<LayerBitmap*>(corona);
    source->mpImage->Fill(ColorA8(40, 50, 60, 200));
    source->SetOpacity(0.25f);
    source->SetBlendingMode(ColorMixMode::MULTIPLY);
    auto* const copy = dynamic_cast<LayerBitmap*>(rig.Model()->DuplicateLayerAtPos(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetType(), LayerType::CORONA);
    EXPECT_FLOAT_EQ(copy->GetOpacity(), 0.25f);
    EXPECT_EQ(copy->GetBlendingMode(), ColorMixMode::MULTIPLY);
    EXPECT_EQ(copy->mpImage->mpPixels[7].g, source->mpImage->mpPixels[7].g);
    EXPECT_EQ(copy->mpImage->mpPixels[7].a, 200);
}

TEST(LayersModelStack, DuplicatingACoronaLayerCopiesItsFieldSet)
{
    StackRig rig(1);
    auto* const source = dynamic_cast<LayerCorona*>(rig.Model()->CreateNewLayer(LayerType::CORONA, 0, false));
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->mpCoronaFields->mpParameters->GetParameter(CoronaFieldsParameterIds::COUNT)->ValueFromString("9"));
    source->mpCoronaFields->UpdateTargetVars();
    source->mpCoronaFields->mPaletteSettings.mIsSet = true;
    source->mpCoronaFields->mPaletteSettings.mUseGradient = true;
    auto* const copy = dynamic_cast<LayerCorona*>(rig.Model()->DuplicateLayerAtPos(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->mpCoronaFields, source->mpCoronaFields);
    EXPECT_EQ(*copy->mpCoronaFields, *source->mpCoronaFields);
    EXPECT_EQ(copy->mpCoronaFields->mCount, 9);
    EXPECT_TRUE(copy->mpCoronaFields->mPaletteSettings.mIsSet);
    EXPECT_TRUE(copy->mpCoronaFields->mPaletteSettings.mUseGradient);
    EXPECT_TRUE(copy->mNeedsRedraw);
}

TEST(LayersModelStack, DuplicateLayersAtPosRecordsOneActionWithTheCopiesPositions)
{
    StackRig rig(4);
    rig.Model()->DuplicateLayersAtPos({2, 0});
    EXPECT_EQ(rig.Names(), (Names{"L0 copy (1)", "L0", "L1", "L2 copy (1)", "L2", "L3"}));
    ASSERT_EQ(rig.Undo()->GetCount(), 1);
    auto* const action = dynamic_cast<ActionDuplicateLayer*>(rig.Undo()->GetCurrentAction());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->mPositions, (std::vector<int>{0, 3}));
    rig.mPainter.Undo();
    EXPECT_EQ(rig.Names(), (Names{"L0", "L1", "L2", "L3"}));
    rig.mPainter.Redo();
    EXPECT_EQ(rig.Names(), (Names{"L0 copy (1)", "L0", "L1", "L2 copy (1)", "L2", "L3"}));
}

TEST(LayersModelStack, RemoveLayersAtPos)
{
    struct Case
    {
        int layers;
        std::vector<int> positions;
        int locked;
        std::vector<int> result;
        Names names;
    };
    Case const cases[] = {
        {5, {1, 3}, -1, {1, 2}, {"L0", "L2", "L4"}},
        {5, {3, 1}, -1, {1, 2}, {"L0", "L2", "L4"}},
        {5, {1, 3}, 3, {1, 3}, {"L0", "L1", "L2", "L3", "L4"}},
        {3, {0, 1, 2}, -1, {0, 0}, {"L2"}},
        {1, {0}, -1, {}, {"L0"}},
        {3, {}, -1, {}, {"L0", "L1", "L2"}},
        // Rows from a foreign drop: outside the stack left out, repeats once.
        {5, {1, 1, 7, -2}, -1, {1}, {"L0", "L2", "L3", "L4"}},
    };
    for (Case const& c : cases) {
        StackRig rig(c.layers);
        if (c.locked >= 0)
            rig.Manager()->GetLayerAt(c.locked)->SetLocked(true);
        std::vector<int> const result = rig.Model()->RemoveLayersAtPos(c.positions, LayersModel::RemoveLayerReason::USER_DELETE);
        EXPECT_EQ(result, c.result) << "layers " << c.layers;
        EXPECT_EQ(rig.Names(), c.names) << "layers " << c.layers;
        EXPECT_EQ(rig.Undo()->GetCount(), c.names.size() < std::size_t(c.layers) ? 1 : 0);
        EXPECT_TRUE(rig.Undo()->CanCreateNewActions());
    }
}

TEST(LayersModelStack, MergingMakesOneLayerAtTheTopmostPositionWithOneAction)
{
    StackRig rig(5);
    LayerBitmap* const merged = rig.Model()->CollapseLayers({3, 1});
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(rig.Names(), (Names{"L0", "L1", "L2", "L4"}));
    EXPECT_EQ(rig.Manager()->GetLayerAt(1), merged);
    EXPECT_EQ(rig.Manager()->GetCurrentLayer(), merged);
    ASSERT_EQ(rig.Undo()->GetCount(), 1);
    EXPECT_EQ(rig.Undo()->GetCurrentAction()->GetType(), ActionType::ACTION_COLLAPSE_LAYER);
    EXPECT_EQ(rig.Model()->CollapseLayers({2}), nullptr);
    EXPECT_EQ(rig.Model()->CollapseLayers({2, 2}), nullptr);
    EXPECT_EQ(rig.Undo()->GetCount(), 1);
}

TEST(LayersModelStack, UndoOfAMergeBringsTheSourcesBackAndRedoTheMergedLayer)
{
    StackRig rig(5);
    LayerBitmap* const merged = rig.Model()->CollapseLayers({2, 4});
    merged->SetName("merged");
    rig.mPainter.Undo();
    EXPECT_EQ(rig.Names(), (Names{"L0", "L1", "L2", "L3", "L4"}));
    EXPECT_EQ(rig.CurrentName(), "L2");
    rig.mPainter.Redo();
    EXPECT_EQ(rig.Names(), (Names{"L0", "L1", "merged", "L3"}));
}

TEST(LayersModelStack, MergingAFluidLayerGivesAFluidLayer)
{
    StackRig rig(3);
    rig.Model()->CreateNewLayer(LayerType::FLUID, 1, false);
    LayerBitmap* const merged = rig.Model()->CollapseLayers({0, 1});
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->GetType(), LayerType::FLUID);
}

TEST(LayersModelStack, ConvertingKeepsNameAndPixelsInTheSourcesPlace)
{
    for (int pos : {0, 2}) {
        StackRig rig(4);
        auto* const source = static_cast<LayerBitmap*>(rig.Manager()->GetLayerAt(pos));
        source->mpImage->Fill(ColorA8(1, 2, 3, 255));
        LayerBitmap* const layer = rig.Model()->ConvertLayersToBitmapLayers(pos);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(rig.Manager()->GetLayerAt(pos), layer);
        EXPECT_EQ(layer->GetName(), "L" + std::to_string(pos));
        ColorA8 const want = source->mpImage->mpPixels[3];
        ColorA8 const got = layer->mpImage->mpPixels[3];
        EXPECT_EQ(std::make_tuple(got.r, got.g, got.b, got.a), std::make_tuple(want.r, want.g, want.b, want.a));
        EXPECT_EQ(got.a, 255);
        EXPECT_EQ(rig.Manager()->GetLayersCount(), 4);
        EXPECT_FALSE(rig.Manager()->GetLayer(source->GetId()));
        // Taking the source back is the undo action's business (the panel's).
        delete source;
    }
}

TEST(LayersModelStack, MovingRowsRecordsAnOrderActionThatUndoes)
{
    struct Case
    {
        std::vector<int> rows;
        int target;
        Names moved;
    };
    Case const cases[] = {
        {{1, 3}, 5, {"L0", "L2", "L4", "L1", "L3", "L5"}},
        {{3, 4}, 1, {"L0", "L3", "L4", "L1", "L2", "L5"}},
        {{2}, 2, {"L0", "L1", "L2", "L3", "L4", "L5"}},
        {{2}, 3, {"L0", "L1", "L2", "L3", "L4", "L5"}},
        {{0, 1, 2}, 6, {"L3", "L4", "L5", "L0", "L1", "L2"}},
    };
    for (Case const& c : cases) {
        StackRig rig(6);
        rig.Model()->MoveRow(c.rows, c.target, true);
        EXPECT_EQ(rig.Names(), c.moved) << "target " << c.target;
        ASSERT_EQ(rig.Undo()->GetCount(), 1);
        rig.mPainter.Undo();
        EXPECT_EQ(rig.Names(), (Names{"L0", "L1", "L2", "L3", "L4", "L5"})) << "target " << c.target;
        rig.mPainter.Redo();
        EXPECT_EQ(rig.Names(), c.moved) << "target " << c.target;
    }
}

TEST(LayersModelStack, UndoOfAMoveSelectsTheMovedLayersAtTheirOldPositions)
{
    StackRig rig(6);
    QVector<int> selected;
    QObject::connect(rig.Manager(), &LayerManager::Select_signal, [&](QVector<int> rows) { selected = rows; });
    rig.Model()->MoveRow({1, 3}, 5, true);
    rig.mPainter.Undo();
    EXPECT_EQ(selected, (QVector<int>{1, 3}));
    rig.mPainter.Redo();
    EXPECT_EQ(selected, (QVector<int>{3, 4}));
}

TEST(LayersModelStack, ForeignRowsNeverReachAMove)
{
    StackRig rig(4);
    rig.Model()->MoveRow({-1, 9}, 0, false);
    rig.Model()->MoveRow({3, 3}, 0, false);
    EXPECT_EQ(rig.Names(), (Names{"L3", "L0", "L1", "L2"}));
    rig.Model()->MoveRow({0}, 99, false);
    EXPECT_EQ(rig.Names(), (Names{"L0", "L1", "L2", "L3"}));
}

TEST(LayersModelUndo, DeletingTwoOfFiveAndUndoBringsBothBackWithTheLaterCurrent)
{
    StackRig rig(5);
    rig.Model()->RemoveLayersAtPos({1, 3}, LayersModel::RemoveLayerReason::USER_DELETE);
    rig.mPainter.Undo();
    EXPECT_EQ(rig.Names(), (Names{"L0", "L1", "L2", "L3", "L4"}));
    EXPECT_EQ(rig.CurrentName(), "L3");
    rig.mPainter.Redo();
    EXPECT_EQ(rig.Names(), (Names{"L0", "L2", "L4"}));
}

TEST(LayersModelUndo, ADeleteSkippingAMissingLayerKeepsPositionsAndLayersPaired)
{
    StackRig rig(5);
    ActionDeleteLayer action({1, 7, 3}, &rig.mPainter, rig.Model());
    EXPECT_EQ(action.mPositions, (std::vector<int>{1, 3}));
    ASSERT_EQ(action.mLayers.size(), 2u);
    EXPECT_EQ(action.mLayers[1]->GetName(), "L3");
    // Never applied: the layers are still in the stack and stay there.
}

TEST(LayersModelUndo, LayersHeldByActionsAreFreedExactlyOnce)
{
    // Each case: the change, how many undos before the stack goes, and how
    // many of the watched layers the stack's end frees.
    struct Case
    {
        char const* what;
        int undos;
        int freed;
    };
    Case const cases[] = {
        {"delete", 0, 2}, {"delete", 1, 0}, {"new", 0, 0}, {"new", 1, 1},
        {"duplicate", 0, 0}, {"duplicate", 1, 2}, {"merge", 0, 2}, {"merge", 1, 1},
    };
    for (Case const& c : cases) {
        StackRig rig(5);
        auto freed = std::make_shared<int>(0);
        std::string const what = c.what;
        if (what == "delete") {
            StackRig::CountFreed({rig.Manager()->GetLayerAt(1), rig.Manager()->GetLayerAt(3)}, freed);
            rig.Model()->RemoveLayersAtPos({1, 3}, LayersModel::RemoveLayerReason::USER_DELETE);
        } else if (what == "new") {
            StackRig::CountFreed({rig.Model()->CreateNewLayer(LayerType::BITMAP, 2, true)}, freed);
        } else if (what == "duplicate") {
            rig.Model()->DuplicateLayersAtPos({0, 2});
            StackRig::CountFreed({rig.Manager()->GetLayerAt(0), rig.Manager()->GetLayerAt(3)}, freed);
        } else {
            std::vector<Layer*> sources{rig.Manager()->GetLayerAt(1), rig.Manager()->GetLayerAt(3)};
            LayerBitmap* const merged = rig.Model()->CollapseLayers({1, 3});
            StackRig::CountFreed(c.undos ? std::vector<Layer*>{merged} : sources, freed);
        }
        ASSERT_EQ(rig.Undo()->GetCount(), 1) << what;
        for (int i = 0; i < c.undos; ++i)
            rig.mPainter.Undo();
        EXPECT_EQ(*freed, 0) << what;
        rig.Undo()->Clear();
        EXPECT_EQ(*freed, c.freed) << what << " undos " << c.undos;
        EXPECT_TRUE(rig.Manager()->CheckConsistency());
    }
}

TEST(LayersModelUndo, CuttingARedoTailFreesTheUndoneLayers)
{
    StackRig rig(3);
    auto freed = std::make_shared<int>(0);
    StackRig::CountFreed({rig.Model()->CreateNewLayer(LayerType::BITMAP, 0, true)}, freed);
    rig.Model()->DuplicateLayersAtPos({1});
    StackRig::CountFreed({rig.Manager()->GetLayerAt(1)}, freed);
    rig.mPainter.Undo();
    rig.mPainter.Undo();
    EXPECT_EQ(*freed, 0);
    // A new change cuts both undone actions; their layers are nowhere else.
    rig.Model()->CreateNewLayer(LayerType::BITMAP, 0, true);
    EXPECT_EQ(*freed, 2);
    EXPECT_EQ(rig.Manager()->GetLayersCount(), 4);
}

TEST(LayersModelUndo, AFailingCopyIsReportedWithoutWaitingForTheParkedGuiThread)
{
    // The copies run on the painter thread with the GUI thread (the test's)
    // parked: a report that waited for the GUI thread would never return.
    StackPainterThread headless;
    StackPainter* const painter = headless.painter();
    headless.Run([&] {
        install_core(*painter, 16, 12);
        painter->mArtwork.mpLayerManager->GetLayerAt(0)->SetName("L0");
    });
    LayersModel model(painter);
    headless.Run([&] {
        model.CreateNewLayer(LayerType::CORONA, 0, false)->SetName("fields");
        painter->mFailCorona = true;
    });
    MessageCapture messages;
    headless.Run([&] { model.DuplicateLayersAtPos({0, 1}); });
    ASSERT_TRUE(process_events_until([&] { return messages.Messages().size() == 1; }));
    EXPECT_EQ(messages.Messages()[0].kind, MessageKind::Critical);
    EXPECT_EQ(messages.Messages()[0].text, "Unable to create a new layer.\n\nError: no room for the field set");
    headless.Run([&] {
        std::vector<std::string> names;
        for (int i = 0; i < painter->mArtwork.mpLayerManager->GetLayersCount(); ++i)
            names.push_back(painter->mArtwork.mpLayerManager->GetLayerAt(i)->GetName());
        EXPECT_EQ(names, (Names{"fields", "L0 copy (1)", "L0"}));
        auto* const action = dynamic_cast<ActionDuplicateLayer*>(painter->mArtwork.mpActions->GetCurrentAction());
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->mPositions, (std::vector<int>{1}));
        painter->mArtwork.mpActions->Clear();
    });
}

// A view keeps its own count of rows and learns of changes only from the
// model's notifications; a proxy model counts the same way.
TEST(LayersModelReset, AnArtworkSetUpAnewReachesAViewWithAllItsLayers)
{
    struct Case
    {
        char const* what;
        bool keepLayers;
        int added;
        bool fails;
        int rows;
    };
    Case const cases[] = {
        {"an opened artwork of three layers", false, 3, false, 3},
        {"a new artwork whose fill adds nothing", false, 0, false, 1},
        {"a resize keeping the two layers and adding one", true, 1, false, 3},
        {"a load that fails after two layers", false, 2, true, 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        StackRig rig(2);
        rig.mPainter.SetLayersModel(rig.Model());
        QSortFilterProxyModel view;
        view.setSourceModel(rig.Model());
        ASSERT_EQ(view.rowCount(), 2);
        QSignalSpy resets(rig.Model(), &QAbstractItemModel::modelReset);
        LayerManager* const layers = rig.Manager();
        auto fill = [&] {
            for (int i = 0; i < c.added; ++i)
                layers->AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
            if (c.fails)
                throw std::runtime_error("Unable to load the artwork.");
        };
        if (c.fails)
            EXPECT_THROW(rig.mPainter.SetupNewArtwork(16.0f, 12.0f, fill, c.keepLayers), std::runtime_error);
        else
            rig.mPainter.SetupNewArtwork(16.0f, 12.0f, fill, c.keepLayers);
        EXPECT_EQ(layers->GetLayersCount(), c.rows);
        EXPECT_EQ(view.rowCount(), c.rows);
        EXPECT_GE(resets.count(), 1);
        rig.mPainter.SetLayersModel(nullptr);
    }
}
