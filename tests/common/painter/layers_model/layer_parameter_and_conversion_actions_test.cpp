#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "common/painter/images/image.h"
#include "common/painter/layers/layer_editable.h"
#include "common/painter/layers_model/action_convert_layer_to_bitmap.h"
#include "common/painter/layers_model/action_layer_parameters_change.h"
#include "layers_model_rig.h"
#include "undo/action_type.h"
#include "undo/actions.h"
#include "undo/multi_action.h"

namespace {

float opacity_of(Layer* layer)
{
    return layer->GetParameters().GetFloat(LayerParameterIds::OPACITY)->mValue;
}

// What the layers panel does for one edit of the opacity box over the layers
// at the rows: one group, one child per layer.
bool change_opacity(StackRig& rig, std::vector<int> const& rows, float percent)
{
    auto group = std::make_unique<MultiAction>(ActionType::MULTIACTION);
    for (int row : rows) {
        Layer* const layer = rig.Manager()->GetLayerAt(row);
        auto action = std::make_unique<ActionLayerParametersChange>(layer->GetParameters(), &rig.mPainter,
                                                                    layer->GetId());
        layer->GetParameters().GetFloat(LayerParameterIds::OPACITY)->SetInputValue(percent);
        action->Finish(layer->GetParameters());
        group->AddAction(std::move(action));
    }
    group->RemoveInvalidActions();
    return rig.Undo()->Add(std::move(group));
}

// One change of the layer at the row, recorded.
std::unique_ptr<ActionLayerParametersChange> change_of(StackRig& rig, int row, std::function<void(Layer*)> const& edit)
{
    Layer* const layer = rig.Manager()->GetLayerAt(row);
    auto action = std::make_unique<ActionLayerParametersChange>(layer->GetParameters(), &rig.mPainter, layer->GetId());
    edit(layer);
    action->Finish(layer->GetParameters());
    return action;
}

// The panel's conversion.
void convert(StackRig& rig, std::vector<int> const& rows)
{
    ASSERT_TRUE(rig.Model()->ConvertEditableLayersToBitmapLayers(rows));
}

// A stack of three with a vector layer "V" at the row.
LayerEditable* put_vector_layer(StackRig& rig, int row)
{
    LayerEditable* const layer = rig.Manager()->CreateNewLayerEditable();
    layer->SetName("V");
    layer->mpImage->Fill(ColorA8(10, 20, 30, 255));
    rig.Model()->CopyLayerToLayersModel(layer, row);
    return layer;
}

} // namespace

TEST(ActionLayerParametersChange, ThreeOpacityChangesOfOneLayerAreOneStepBackToTheFirstValue)
{
    StackRig rig(3);
    rig.Undo()->SetMemoryFigures([] { return 0; }, [] { return 0; });
    Layer* const layer = rig.Manager()->GetLayerAt(1);
    for (float percent : {80.0f, 60.0f, 35.0f})
        EXPECT_TRUE(change_opacity(rig, {1}, percent));
    EXPECT_EQ(rig.Undo()->GetCount(), 1);
    EXPECT_FLOAT_EQ(opacity_of(layer), 0.35f);
    rig.Undo()->Undo();
    EXPECT_FLOAT_EQ(opacity_of(layer), 1.0f);
    rig.Undo()->Redo();
    EXPECT_FLOAT_EQ(opacity_of(layer), 0.35f);

    // The value it already has records nothing.
    EXPECT_FALSE(change_opacity(rig, {1}, 35.0f));
    EXPECT_EQ(rig.Undo()->GetCount(), 1);
}

// Merged across layers, the second layer's whole registry was written into
// the first on Redo and its own change could no longer be undone.
TEST(ActionLayerParametersChange, AChangeOnAnotherLayerDoesNotMerge)
{
    StackRig rig(3);
    rig.Undo()->SetMemoryFigures([] { return 0; }, [] { return 0; });
    Layer* const a = rig.Manager()->GetLayerAt(0);
    Layer* const b = rig.Manager()->GetLayerAt(2);
    EXPECT_TRUE(change_opacity(rig, {0}, 50.0f));
    EXPECT_TRUE(change_opacity(rig, {2}, 20.0f));
    EXPECT_EQ(rig.Undo()->GetCount(), 2);
    rig.Undo()->Undo();
    EXPECT_FLOAT_EQ(opacity_of(b), 1.0f);
    EXPECT_FLOAT_EQ(opacity_of(a), 0.5f);
    EXPECT_EQ(a->GetName(), "L0");
    rig.Undo()->Undo();
    EXPECT_FLOAT_EQ(opacity_of(a), 1.0f);
    rig.Undo()->Redo();
    rig.Undo()->Redo();
    EXPECT_FLOAT_EQ(opacity_of(a), 0.5f);
    EXPECT_FLOAT_EQ(opacity_of(b), 0.2f);
    EXPECT_EQ(a->GetName(), "L0");
    EXPECT_EQ(b->GetName(), "L2");
}

TEST(ActionLayerParametersChange, MergesOnlyChangesOfTheSameParametersOfTheSameLayer)
{
    StackRig rig(2);
    auto opacity = [](float v) { return [v](Layer* l) { l->SetOpacity(v); }; };
    auto first = change_of(rig, 0, opacity(0.5f));
    struct Case
    {
        char const* what;
        std::function<std::unique_ptr<Action>()> other;
        bool mergeable;
    };
    Case const cases[] = {
        {"opacity again", [&] { return change_of(rig, 0, opacity(0.4f)); }, true},
        {"nothing changed", [&] { return change_of(rig, 0, [](Layer*) {}); }, true},
        {"the blend mode",
         [&] { return change_of(rig, 0, [](Layer* l) { l->SetBlendingMode(ColorMixMode::MULTIPLY); }); },
         false},
        {"opacity of another layer", [&] { return change_of(rig, 1, opacity(0.3f)); },
         false},
        {"another kind of action", [] { return std::make_unique<MultiAction>(ActionType::MULTIACTION); }, false},
        {"null", [] { return std::unique_ptr<Action>(); }, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Action> other = c.other();
        EXPECT_EQ(first->IsMergableWith(other.get()), c.mergeable);
    }
    EXPECT_EQ(first->GetType(), ActionType::ACTION_LAYER_PARAMETERS_CHANGE);
    EXPECT_EQ(first->WorksOnLayerWithId(), rig.Manager()->GetLayerIdAt(0));
}

TEST(ActionLayerParametersChange, PrintWritesTheIdAndBothCopiesOneParameterALine)
{
    StackRig rig(1);
    Layer* const layer = rig.Manager()->GetLayerAt(0);
    auto action = change_of(rig, 0, [](Layer* l) { l->SetOpacity(0.25f); });
    std::ostringstream out;
    action->Print(out);
    std::string const text = out.str();
    std::string const head = "ACTION_LAYER_PARAMETERS_CHANGE mLayerId:" + std::to_string(layer->GetId()) +
                             " mParametersOld:\n";
    ASSERT_EQ(text.substr(0, head.size()), head);
    std::ostringstream expected;
    expected << head;
    action->mParametersOld.ForEachParameter([&](LayerParameterIds::Enum, Parameter* p) { expected << *p << "\n"; });
    expected << " mParametersNew:\n";
    action->mParametersNew.ForEachParameter([&](LayerParameterIds::Enum, Parameter* p) { expected << *p << "\n"; });
    EXPECT_EQ(text, expected.str());
    // Six parameters in each copy.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 6 + 1 + 6);
}

TEST(ActionLayerParametersChange, UndoAndRedoOfALayerThatIsGoneDoNothing)
{
    StackRig rig(2);
    auto action = change_of(rig, 0, [](Layer* l) { l->SetOpacity(0.25f); });
    Layer* const other = rig.Manager()->GetLayerAt(1);
    std::unique_ptr<Layer> const gone(rig.Manager()->GetLayerAt(0));
    rig.Model()->RemoveLayerAtPos(0);
    ASSERT_EQ(rig.Manager()->GetLayersCount(), 1);
    action->Undo();
    action->Redo();
    EXPECT_FLOAT_EQ(opacity_of(other), 1.0f);
}

TEST(ActionConvertLayerToBitmap, UndoPutsTheSameVectorLayerBackAndRedoTheSameBitmapLayer)
{
    StackRig rig(3);
    LayerEditable* const vector = put_vector_layer(rig, 1);
    int const vectorId = vector->GetId();
    convert(rig, {1});
    ASSERT_EQ(rig.Undo()->GetCount(), 1);
    Layer* const bitmap = rig.Manager()->GetLayerAt(1);
    ASSERT_NE(bitmap, vector);
    EXPECT_EQ(bitmap->GetType(), LayerType::BITMAP);
    EXPECT_EQ(bitmap->GetName(), "V");

    rig.mPainter.Undo();
    EXPECT_EQ(rig.Manager()->GetLayerAt(1), vector);
    EXPECT_EQ(rig.Manager()->GetLayer(vectorId), vector);
    EXPECT_EQ(rig.Manager()->GetCurrentLayer(), vector);
    EXPECT_FALSE(rig.Manager()->HasLayer(bitmap->GetId()));
    EXPECT_EQ(rig.Names(), (std::vector<std::string>{"L0", "V", "L1", "L2"}));

    rig.mPainter.Redo();
    EXPECT_EQ(rig.Manager()->GetLayerAt(1), bitmap);
    EXPECT_EQ(rig.Manager()->GetCurrentLayer(), bitmap);
    EXPECT_EQ(rig.Names(), (std::vector<std::string>{"L0", "V", "L1", "L2"}));
    EXPECT_TRUE(rig.Manager()->CheckConsistency());
}

// Redo used to make a new bitmap layer with a new id, so a later stroke's
// Redo looked for a layer that no longer existed.
TEST(ActionConvertLayerToBitmap, ConvertPaintUndoTwiceRedoTwiceDoesNotCrash)
{
    StackRig rig(2);
    rig.Undo()->SetMemoryFigures([] { return 0; }, [] { return 0; });
    put_vector_layer(rig, 0);
    convert(rig, {0});
    auto* const bitmap = static_cast<LayerBitmap*>(rig.Manager()->GetLayerAt(0));
    rig.Manager()->SelectLayerAt(0, true);
    rig.mPainter.UpdateOldSnapPix();
    ASSERT_EQ(bitmap->mpImage->mpPixels[5].a, 255);
    rig.mPainter.ClearCurrentLayerNow();
    ASSERT_EQ(rig.Undo()->GetCount(), 2);
    rig.mPainter.Undo();
    EXPECT_EQ(bitmap->mpImage->mpPixels[5].a, 255);
    rig.mPainter.Undo();
    rig.mPainter.Redo();
    rig.mPainter.Redo();
    EXPECT_EQ(rig.Manager()->GetLayerAt(0), bitmap);
    EXPECT_EQ(bitmap->mpImage->mpPixels[5].a, 0) << "the clearing is back";
    EXPECT_TRUE(rig.Manager()->CheckConsistency());
}

TEST(ActionConvertLayerToBitmap, UndoingTheConversionOfTheOnlyLayerLeavesOneLayer)
{
    StackRig rig(1);
    LayerEditable* const vector = put_vector_layer(rig, 0);
    std::unique_ptr<Layer> const gone(rig.Manager()->GetLayerAt(1));
    rig.Model()->RemoveLayerAtPos(1);
    ASSERT_EQ(rig.Manager()->GetLayersCount(), 1);
    convert(rig, {0});
    rig.mPainter.Undo();
    EXPECT_EQ(rig.Manager()->GetLayersCount(), 1);
    EXPECT_EQ(rig.Manager()->GetLayerAt(0), vector);
    rig.mPainter.Redo();
    EXPECT_EQ(rig.Manager()->GetLayersCount(), 1);
    EXPECT_EQ(rig.Manager()->GetLayerAt(0)->GetType(), LayerType::BITMAP);
}

// Layers only the conversion held were never freed.
TEST(ActionConvertLayerToBitmap, TheLayersOnlyTheActionHoldsAreFreedOnce)
{
    for (int undos : {0, 1}) {
        StackRig rig(2);
        LayerEditable* const vector = put_vector_layer(rig, 1);
        convert(rig, {1});
        Layer* const bitmap = rig.Manager()->GetLayerAt(1);
        auto freedVector = std::make_shared<int>(0);
        auto freedBitmap = std::make_shared<int>(0);
        StackRig::CountFreed({vector}, freedVector);
        StackRig::CountFreed({bitmap}, freedBitmap);
        for (int i = 0; i < undos; ++i)
            rig.mPainter.Undo();
        rig.Undo()->Clear();
        EXPECT_EQ(*freedVector, undos ? 0 : 1) << "undos " << undos;
        EXPECT_EQ(*freedBitmap, undos ? 1 : 0) << "undos " << undos;
        EXPECT_TRUE(rig.Manager()->CheckConsistency());
    }
}

// With recording off no action kept the layers taken out, and nothing else
// did: they were never freed.
TEST(LayerOwnership, LayersTakenOutWithRecordingOffWereOwnedByNothingAndNeverFreed)
{
    struct Case
    {
        char const* what;
        // Prepares the stack, returns the layers the operation takes out.
        std::function<std::vector<Layer*>(StackRig&)> prepare;
        std::function<void(StackRig&)> operation;
    };
    Case const cases[] = {
        {"deleting two layers",
         [](StackRig& rig) { return std::vector<Layer*>{rig.Manager()->GetLayerAt(1), rig.Manager()->GetLayerAt(3)}; },
         [](StackRig& rig) { rig.Model()->RemoveLayersAtPos({1, 3}, LayersModel::RemoveLayerReason::USER_DELETE); }},
        {"merging two layers",
         [](StackRig& rig) { return std::vector<Layer*>{rig.Manager()->GetLayerAt(0), rig.Manager()->GetLayerAt(1)}; },
         [](StackRig& rig) { ASSERT_NE(rig.Model()->CollapseLayers({0, 1}), nullptr); }},
        {"converting two vector layers",
         [](StackRig& rig) {
             std::vector<Layer*> vectors{put_vector_layer(rig, 1)};
             vectors.push_back(put_vector_layer(rig, 3));
             return vectors;
         },
         [](StackRig& rig) { ASSERT_TRUE(rig.Model()->ConvertEditableLayersToBitmapLayers({0, 1, 3})); }},
    };
    for (Case const& c : cases) {
        for (bool recorded : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (recorded ? ", recorded" : ", recording off"));
            StackRig rig(4);
            std::vector<Layer*> const out = c.prepare(rig);
            std::vector<int> ids;
            for (Layer* layer : out)
                ids.push_back(layer->GetId());
            int const steps = rig.Undo()->GetCount();
            auto freed = std::make_shared<int>(0);
            StackRig::CountFreed(out, freed);
            {
                std::unique_ptr<Actions_CreateNewActions_ScopedGuard> off;
                if (!recorded)
                    off = std::make_unique<Actions_CreateNewActions_ScopedGuard>(rig.Undo());
                c.operation(rig);
            }
            for (int id : ids)
                EXPECT_FALSE(rig.Manager()->HasLayer(id)) << "layer " << id << " is still in the stack";
            EXPECT_EQ(rig.Undo()->GetCount(), steps + (recorded ? 1 : 0));
            // Recorded, the step's action owns them until it goes; otherwise
            // they go at once.
            EXPECT_EQ(*freed, recorded ? 0 : int(out.size()));
            rig.Undo()->Clear();
            EXPECT_EQ(*freed, int(out.size()));
            EXPECT_TRUE(rig.Manager()->CheckConsistency());
        }
    }
}

TEST(ActionConvertLayerToBitmap, ItsTypeAndNoLayerOfItsOwn)
{
    StackRig rig(2);
    put_vector_layer(rig, 0);
    ActionConvertLayerToBitmap action({0}, rig.Manager(), rig.Model(), &rig.mPainter);
    EXPECT_EQ(action.GetType(), ActionType::ACTION_CONVERT_LAYER_TO_BITMAP);
    EXPECT_EQ(action.mType, 18);
    EXPECT_EQ(action.WorksOnLayerWithId(), -1);
    EXPECT_TRUE(action.IsValid());
}

// The step the last Redo handed to another thread outlived the stack's
// clearing when the painter went, and freed its layer through the layer
// manager that was already gone.
TEST(LayerActions, APainterGoingWithARedoneDeleteOnItsStackFreesTheLayerWhileTheManagerIsThere)
{
    auto freed = std::make_shared<int>(0);
    {
        StackRig rig(3);
        StackRig::CountFreed({rig.Manager()->GetLayerAt(1)}, freed);
        rig.Model()->RemoveLayersAtPos({1}, LayersModel::RemoveLayerReason::USER_DELETE);
        ASSERT_EQ(rig.Undo()->GetCount(), 1);
        rig.mPainter.Undo();
        ASSERT_EQ(rig.Manager()->GetLayersCount(), 3);
        QThread other;
        other.start();
        run_on_thread(&other, [&] { rig.Undo()->Redo(); });
        other.quit();
        other.wait();
        QCoreApplication::processEvents();
        ASSERT_EQ(rig.Manager()->GetLayersCount(), 2);
        EXPECT_EQ(*freed, 0);
    }
    EXPECT_EQ(*freed, 1);
}
