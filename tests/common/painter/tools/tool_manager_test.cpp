#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QThread>

#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/painter/editors/affine_transform.h"
#include "common/painter/images/image.h"
#include "common/painter/tools/mouse.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/tools/tool_transform.h"
#include "fake_painter.h"
#include "settings/settings.h"
#include "settings/temporary_store.h"

namespace {

class FakeTransformWidget : public TransformToolWidget
{
public:
    bool IsTransformOverlayVisible() const override { return mVisible; }
    void StartMovingLayer() override
    {
        ++mStarts;
        mVisible = true;
    }
    void ConfirmTransform() override
    {
        ++mConfirms;
        mVisible = false;
    }

    bool mVisible = false;
    int mStarts = 0;
    int mConfirms = 0;
};

// A manager over a fake painter with a few tools registered, in a settings
// store of its own.
class ToolManagerTest : public TemporaryStore
{
protected:
    void SetUp() override
    {
        TemporaryStore::SetUp();
        manager = std::make_unique<ToolManager>(&painter);
        for (ToolId::Enum id : {ToolId::SIMPLE, ToolId::ERASER, ToolId::FILL, ToolId::AQUARELLE_WET,
                                ToolId::AQUARELLE_DRY, ToolId::AQUARELLE_SMUDGE})
            Register(std::make_unique<FakeBrush>(id));
        watercolor = Register(std::make_unique<FakeAquarelleBrush>(ToolId::AQUARELLE_PAINT_WATERCOLOR));
        acrylic = Register(std::make_unique<FakeAquarelleBrush>(ToolId::AQUARELLE_PAINT_ACRYLIC));
        ink = Register(std::make_unique<FakeAquarelleBrush>(ToolId::AQUARELLE_PAINT_INK));
        painter.mpWatercolor = watercolor;
        painter.mpAcrylic = acrylic;
        transform = std::make_unique<ToolTransform>(&widget);
        manager->AddTool(ToolId::TRANSFORM, transform.get());
        image = std::make_unique<Image>(32, 32);
        manager->SetImage(image.get());
    }

    template <class B>
    B* Register(std::unique_ptr<B> brush)
    {
        B* const raw = brush.get();
        manager->AddTool(raw->mToolId, raw);
        brushes.push_back(std::move(brush));
        return raw;
    }

    FakeBrush* Fake(ToolId::Enum id) { return dynamic_cast<FakeBrush*>(manager->GetBrush(id)); }

    void SetAutoShowWater(bool on)
    {
        Settings settings;
        settings.BeginGroup("tools");
        settings.setValue("auto_show_water", on);
        settings.endGroup();
    }

    // The brushes outlive the manager, as the painter's do.
    std::vector<std::unique_ptr<FakeBrush>> brushes;
    FakePainter painter;
    FakeTransformWidget widget;
    std::unique_ptr<ToolTransform> transform;
    std::unique_ptr<Image> image;
    std::unique_ptr<ToolManager> manager;
    FakeAquarelleBrush* watercolor = nullptr;
    FakeAquarelleBrush* acrylic = nullptr;
    FakeAquarelleBrush* ink = nullptr;
    AffineTransformMapper const view{};
};

TEST_F(ToolManagerTest, StartsWithNothingSelectedOrActive)
{
    ToolManager const fresh(&painter);
    EXPECT_EQ(fresh.mSelectedId, ToolId::NONE);
    EXPECT_EQ(fresh.mActiveId, ToolId::NONE);
    EXPECT_EQ(fresh.mHeldId, ToolId::NONE);
    EXPECT_EQ(fresh.mLastPaintId, ToolId::AQUARELLE_PAINT_WATERCOLOR);
    EXPECT_EQ(fresh.mpSelectedBrush, nullptr);
    EXPECT_EQ(fresh.mpActiveBrush, nullptr);
    EXPECT_TRUE(fresh.mCanDraw);
    EXPECT_TRUE(fresh.mShowCursor);
    EXPECT_FALSE(fresh.mWaterShownAutomatically);
    EXPECT_EQ(fresh.mLoadingRestoreId, ToolId::NONE);
    EXPECT_EQ(fresh.mLoadingRestoreType, 4);
}

TEST_F(ToolManagerTest, SelectingTheSelectedIdFiresNothingAndQueuesNothing)
{
    manager->SelectBrush(ToolId::SIMPLE);
    painter.Drain();
    int heard = 0;
    manager->AddToolSelectedCallback(CALLBACKS_ANY_THREAD, [&](ToolId::Enum) { ++heard; }, false);
    manager->AddToolSelectedAfterCallback(CALLBACKS_ANY_THREAD, [&](ToolId::Enum) { ++heard; }, false);
    manager->SelectBrush(ToolId::SIMPLE);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(painter.Queued(), 0);

    manager->SelectBrush(ToolId::NONE);
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(painter.Queued(), 1);
    manager->SelectBrush(ToolId::NONE);
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(painter.Queued(), 1);
}

TEST_F(ToolManagerTest, ActiveToolChangesOnlyWhenThePainterDrainsItsEvents)
{
    std::vector<std::string> order;
    manager->AddToolSelectedCallback(
        CALLBACKS_ANY_THREAD, [&](ToolId::Enum id) { order.push_back("selected " + std::to_string(id)); }, false);
    manager->AddToolSelectedAfterCallback(
        CALLBACKS_ANY_THREAD, [&](ToolId::Enum id) { order.push_back("after " + std::to_string(id)); }, false);
    manager->AddToolActivatedCallback(
        CALLBACKS_ANY_THREAD, [&](ToolId::Enum id) { order.push_back("activated " + std::to_string(id)); }, false);

    manager->SelectBrush(ToolId::SIMPLE);
    EXPECT_EQ(manager->mSelectedId, ToolId::SIMPLE);
    EXPECT_EQ(manager->mpSelectedBrush, manager->GetBrush(ToolId::SIMPLE));
    EXPECT_EQ(manager->mpSelectedTool, manager->GetTool(ToolId::SIMPLE));
    EXPECT_EQ(manager->mActiveId, ToolId::NONE);
    EXPECT_EQ(manager->mpActiveBrush, nullptr);
    EXPECT_FALSE(manager->StartDrawing(view));

    manager->SelectBrush(ToolId::ERASER);
    EXPECT_EQ(painter.mKinds, (std::vector<int>{7, 7}));
    EXPECT_EQ(painter.Drain(), 2);
    EXPECT_EQ(manager->mActiveId, ToolId::ERASER);
    EXPECT_EQ(manager->mpActiveBrush, manager->GetBrush(ToolId::ERASER));
    EXPECT_EQ(manager->mpActiveTool, manager->GetTool(ToolId::ERASER));
    EXPECT_EQ(order, (std::vector<std::string>{"selected 5", "after 5", "selected 1", "after 1", "activated 5",
                                               "activated 1"}));
}

TEST_F(ToolManagerTest, SelectBrushOrLastGoesBackToTheLastPaintMedium)
{
    manager->SelectBrushOrLast(ToolId::NONE);
    EXPECT_EQ(manager->mSelectedId, ToolId::AQUARELLE_PAINT_WATERCOLOR);

    manager->SelectBrushOrLast(ToolId::AQUARELLE_PAINT_INK);
    manager->SelectBrushOrLast(ToolId::AQUARELLE_SMUDGE);
    manager->SelectBrushOrLast(ToolId::SIMPLE);
    EXPECT_EQ(manager->mLastPaintId, ToolId::AQUARELLE_PAINT_INK);
    manager->SelectBrushOrLast(ToolId::NONE);
    EXPECT_EQ(manager->mSelectedId, ToolId::AQUARELLE_PAINT_INK);
}

TEST_F(ToolManagerTest, SelectingNoneEmptiesTheSelectedAndActiveBrush)
{
    FakeBrush* const simple = Fake(ToolId::SIMPLE);
    simple->SetCursorPoints({1, 1, 4, 5});
    manager->SelectBrush(ToolId::SIMPLE);
    painter.Drain();
    EXPECT_FALSE(manager->GetCursorBoundingBox(Coord2d<float>(0, 0), view).IsEmpty());

    manager->SelectBrush(ToolId::NONE);
    painter.Drain();
    EXPECT_EQ(manager->mpSelectedBrush, nullptr);
    EXPECT_EQ(manager->mpActiveBrush, nullptr);
    // The tool pointers keep their values.
    EXPECT_EQ(manager->mpSelectedTool, simple);
    EXPECT_EQ(manager->mpActiveTool, simple);
    EXPECT_EQ(manager->mActiveId, ToolId::NONE);
    EXPECT_TRUE(manager->GetCursorBoundingBox(Coord2d<float>(0, 0), view).IsEmpty());
    QImage target(4, 4, QImage::Format_ARGB32);
    QPainter qp(&target);
    EXPECT_TRUE(manager->DrawCursor(&qp, Coord2d<float>(0, 0), view, image.get(), 0).IsEmpty());
    qp.end();

    int const steps = simple->mInternalSteps;
    EXPECT_FALSE(manager->StartDrawing(view));
    manager->Update(view);
    manager->StopDrawing();
    manager->ForceStopDrawing();
    manager->IncreaseBrushSize();
    EXPECT_EQ(simple->mInternalSteps, steps);
    EXPECT_EQ(simple->mSizeSteps, 0);
}

TEST_F(ToolManagerTest, StrokesDriveTheActiveBrushWhileDrawingIsEnabled)
{
    manager->SelectBrush(ToolId::SIMPLE);
    painter.Drain();
    FakeBrush* const simple = Fake(ToolId::SIMPLE);

    EXPECT_TRUE(manager->StartDrawing(view));
    EXPECT_TRUE(simple->IsDrawing());
    EXPECT_EQ(simple->mStartsInternal, 1);
    // A stroke in progress is not restarted.
    manager->Update(view);
    EXPECT_FALSE(manager->StartDrawing(view));
    EXPECT_EQ(simple->mStartsInternal, 1);
    EXPECT_EQ(simple->mStepCount, 1);
    manager->StopDrawing();
    EXPECT_FALSE(simple->IsDrawing());

    manager->mCanDraw = false;
    EXPECT_FALSE(manager->StartDrawing(view));
    manager->Update(view);
    EXPECT_EQ(simple->mInternalSteps, 1);
    EXPECT_TRUE(manager->GetCursorBoundingBox(Coord2d<float>(0, 0), view).IsEmpty());
    manager->mCanDraw = true;

    EXPECT_TRUE(manager->StartDrawing(view));
    manager->ForceStopDrawing();
    EXPECT_FALSE(simple->IsDrawing());
}

TEST_F(ToolManagerTest, AnActivationStopsTheDrawingBrushBeforeSwitching)
{
    manager->SelectBrush(ToolId::SIMPLE);
    painter.Drain();
    FakeBrush* const simple = Fake(ToolId::SIMPLE);
    ASSERT_TRUE(manager->StartDrawing(view));
    simple->SetPressure(0.75f);

    bool drawingWhenActivated = true;
    manager->AddToolActivatedCallback(
        CALLBACKS_ANY_THREAD, [&](ToolId::Enum) { drawingWhenActivated = simple->IsDrawing(); }, false);
    manager->SelectBrush(ToolId::ERASER);
    EXPECT_TRUE(simple->IsDrawing());
    painter.Drain();
    EXPECT_FALSE(drawingWhenActivated);
    EXPECT_FALSE(simple->IsDrawing());
    EXPECT_EQ(simple->GetPressure(), 0.f);
    EXPECT_EQ(manager->mActiveId, ToolId::ERASER);
}

TEST_F(ToolManagerTest, HoldAndRelease)
{
    manager->SelectBrush(ToolId::SIMPLE);
    manager->HoldBrush(ToolId::AQUARELLE_SMUDGE);
    EXPECT_TRUE(manager->IsBrushHeld());
    EXPECT_EQ(manager->mHeldId, ToolId::SIMPLE);
    EXPECT_EQ(manager->mSelectedId, ToolId::AQUARELLE_SMUDGE);

    // A second hold while one is held does nothing.
    manager->HoldBrush(ToolId::FILL);
    EXPECT_EQ(manager->mSelectedId, ToolId::AQUARELLE_SMUDGE);
    EXPECT_EQ(manager->mHeldId, ToolId::SIMPLE);

    manager->ReleaseHeldBrush();
    EXPECT_FALSE(manager->IsBrushHeld());
    EXPECT_EQ(manager->mSelectedId, ToolId::SIMPLE);

    // Releasing with nothing held does nothing.
    int const queued = painter.Queued();
    manager->ReleaseHeldBrush();
    EXPECT_EQ(manager->mSelectedId, ToolId::SIMPLE);
    EXPECT_EQ(painter.Queued(), queued);

    // Holding while NONE is selected remembers nothing to go back to.
    manager->SelectBrush(ToolId::NONE);
    manager->HoldBrush(ToolId::FILL);
    EXPECT_FALSE(manager->IsBrushHeld());
    EXPECT_EQ(manager->mSelectedId, ToolId::FILL);

    // The main window's palette click while a tool is held: release returns
    // to the last paint medium.
    manager->SelectBrush(ToolId::AQUARELLE_PAINT_INK);
    manager->SelectBrush(ToolId::SIMPLE);
    manager->HoldBrush(ToolId::ERASER);
    manager->mHeldId = manager->mLastPaintId.load();
    manager->ReleaseHeldBrush();
    EXPECT_EQ(manager->mSelectedId, ToolId::AQUARELLE_PAINT_INK);
}

TEST_F(ToolManagerTest, WaterDisplayFollowsTheWetAndDryToolsOnlyWhenSwitchedOnBySelection)
{
    ParameterBool* const showWater = painter.mFluid.ShowWater();
    std::vector<bool> heard;
    showWater->mOnChangeCallbacksTyped.Add(CALLBACKS_ANY_THREAD,
                                           [&](ParameterBool* p) { heard.push_back(p->mValue); });

    // The setting is on by default.
    manager->SelectBrush(ToolId::AQUARELLE_WET);
    EXPECT_TRUE(showWater->mValue);
    EXPECT_TRUE(manager->mWaterShownAutomatically);
    manager->SelectBrush(ToolId::AQUARELLE_DRY);
    EXPECT_TRUE(showWater->mValue);
    manager->SelectBrush(ToolId::SIMPLE);
    EXPECT_FALSE(showWater->mValue);
    EXPECT_FALSE(manager->mWaterShownAutomatically);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));

    // A display the user switched on stays on.
    showWater->mValue = true;
    showWater->OnChange();
    manager->SelectBrush(ToolId::AQUARELLE_WET);
    EXPECT_FALSE(manager->mWaterShownAutomatically);
    manager->SelectBrush(ToolId::ERASER);
    EXPECT_TRUE(showWater->mValue);

    // With the setting off the tools leave the display alone.
    showWater->mValue = false;
    showWater->OnChange();
    SetAutoShowWater(false);
    manager->SelectBrush(ToolId::AQUARELLE_DRY);
    EXPECT_FALSE(showWater->mValue);
    EXPECT_FALSE(manager->mWaterShownAutomatically);

    // The engine sees the change only when it copies its parameters.
    EXPECT_FALSE(painter.mFluid.mShowWater);
}

TEST_F(ToolManagerTest, LoadingTypeActsOnTheWatercolourAndAcrylicOnly)
{
    struct Row
    {
        ToolId::Enum active;
        LoadingType::Enum watercolor;
        LoadingType::Enum acrylic;
        LoadingType::Enum ink;
    };
    Row const rows[] = {
        {ToolId::AQUARELLE_PAINT_WATERCOLOR, LoadingType::FULL, LoadingType::NORMAL, LoadingType::NORMAL},
        {ToolId::AQUARELLE_PAINT_ACRYLIC, LoadingType::NORMAL, LoadingType::FULL, LoadingType::NORMAL},
        {ToolId::AQUARELLE_PAINT_INK, LoadingType::NORMAL, LoadingType::NORMAL, LoadingType::NORMAL},
        {ToolId::SIMPLE, LoadingType::NORMAL, LoadingType::NORMAL, LoadingType::NORMAL},
    };
    for (Row const& r : rows) {
        for (FakeAquarelleBrush* b : {watercolor, acrylic, ink}) {
            b->GetLoadingTypeParameter()->mValue = LoadingType::NORMAL;
            b->GetLoadingTypeParameter()->UpdateTargetVar();
        }
        manager->mLoadingRestoreId = ToolId::NONE;
        manager->SelectBrush(r.active);
        painter.Drain();
        manager->SetLoadingType(LoadingType::FULL, true);
        for (FakeAquarelleBrush* b : {watercolor, acrylic, ink})
            b->GetLoadingTypeParameter()->UpdateTargetVar();
        EXPECT_EQ(watercolor->mLoading, r.watercolor) << r.active;
        EXPECT_EQ(acrylic->mLoading, r.acrylic) << r.active;
        EXPECT_EQ(ink->mLoading, r.ink) << r.active;
        bool const acts = r.active == ToolId::AQUARELLE_PAINT_WATERCOLOR || r.active == ToolId::AQUARELLE_PAINT_ACRYLIC;
        EXPECT_EQ(manager->mLoadingRestoreId, acts ? r.active : ToolId::NONE) << r.active;
    }
}

TEST_F(ToolManagerTest, RestoreLoadingPutsTheRememberedLoadingBackEveryTime)
{
    ParameterEnum* const loading = watercolor->GetLoadingTypeParameter();
    std::vector<int> heard;
    loading->mOnChangeCallbacksTyped.Add(CALLBACKS_ANY_THREAD, [&](ParameterEnum* p) { heard.push_back(p->mValue); });

    // Nothing remembered yet: restoring does nothing.
    manager->RestoreLoadingType();
    EXPECT_EQ(loading->mValue, LoadingType::NORMAL);

    manager->SetLoadingTypeOf(ToolId::AQUARELLE_PAINT_WATERCOLOR, LoadingType::DIRTY, false);
    manager->SetLoadingTypeOf(ToolId::AQUARELLE_PAINT_WATERCOLOR, LoadingType::EMPTY, true);
    EXPECT_EQ(manager->mLoadingRestoreType, LoadingType::DIRTY);
    manager->RestoreLoadingType();
    EXPECT_EQ(loading->mValue, LoadingType::DIRTY);
    loading->mValue = LoadingType::FULL;
    loading->OnChange();
    manager->RestoreLoadingType();
    EXPECT_EQ(loading->mValue, LoadingType::DIRTY);
    EXPECT_EQ(manager->mLoadingRestoreId, ToolId::AQUARELLE_PAINT_WATERCOLOR);
    EXPECT_EQ(heard, (std::vector<int>{LoadingType::DIRTY, LoadingType::EMPTY, LoadingType::DIRTY,
                                       LoadingType::FULL, LoadingType::DIRTY}));

    // A medium without a loading takes the registry's fallback: nothing changes.
    FakeAquarelleBrush bare(ToolId::AQUARELLE_PAINT_ACRYLIC, false);
    painter.mpAcrylic = &bare;
    manager->SetLoadingTypeOf(ToolId::AQUARELLE_PAINT_ACRYLIC, LoadingType::FULL, false);
    EXPECT_EQ(bare.mLoading, LoadingType::NORMAL);
    painter.mpAcrylic = nullptr;
    manager->SetLoadingTypeOf(ToolId::AQUARELLE_PAINT_ACRYLIC, LoadingType::FULL, true);
    EXPECT_EQ(manager->mLoadingRestoreId, ToolId::AQUARELLE_PAINT_WATERCOLOR);
}

TEST_F(ToolManagerTest, CallNowOfTheFourRegistrations)
{
    struct Row
    {
        char const* name;
        void (ToolManager::*add)(QThread*, ToolManager::ToolCallback const&, bool);
        // Immediate calls with no active brush, with an idle one, with a drawing one.
        int none, idle, drawing;
    };
    Row const rows[] = {
        {"activated", &ToolManager::AddToolActivatedCallback, 1, 1, 1},
        {"selected", &ToolManager::AddToolSelectedCallback, 1, 1, 1},
        {"active tool changed", &ToolManager::AddActiveToolChangedCallback, 0, 1, 0},
        {"selected after", &ToolManager::AddToolSelectedAfterCallback, 0, 1, 1},
    };
    for (Row const& r : rows) {
        ToolManager fresh(&painter);
        FakeBrush brush(ToolId::SIMPLE);
        brush.SetImage(image.get());
        fresh.AddTool(ToolId::SIMPLE, &brush);
        std::vector<ToolId::Enum> got;
        auto record = [&](ToolId::Enum id) { got.push_back(id); };

        (fresh.*r.add)(CALLBACKS_ANY_THREAD, record, false);
        (fresh.*r.add)(CALLBACKS_ANY_THREAD, record, true);
        EXPECT_EQ(int(got.size()), r.none) << r.name;
        if (!got.empty()) {
            EXPECT_EQ(got.back(), ToolId::NONE) << r.name;
        }

        fresh.SelectBrush(ToolId::SIMPLE);
        painter.Drain();
        got.clear();
        (fresh.*r.add)(CALLBACKS_ANY_THREAD, record, true);
        EXPECT_EQ(int(got.size()), r.idle) << r.name;
        if (!got.empty()) {
            EXPECT_EQ(got.back(), ToolId::SIMPLE) << r.name;
        }

        ASSERT_TRUE(fresh.StartDrawing(view));
        got.clear();
        (fresh.*r.add)(CALLBACKS_ANY_THREAD, record, true);
        EXPECT_EQ(int(got.size()), r.drawing) << r.name;
        fresh.ForceStopDrawing();
    }
}

TEST_F(ToolManagerTest, AddToolWiresBrushesOnly)
{
    ToolManager fresh(&painter);
    std::vector<ToolId::Enum> after;
    std::vector<ToolId::Enum> idle;
    fresh.AddToolSelectedAfterCallback(CALLBACKS_ANY_THREAD, [&](ToolId::Enum id) { after.push_back(id); }, false);
    fresh.AddActiveToolChangedCallback(CALLBACKS_ANY_THREAD, [&](ToolId::Enum id) { idle.push_back(id); }, false);

    // A plain tool is only registered.
    FakeTransformWidget w;
    ToolTransform plain(&w);
    fresh.AddTool(ToolId::TRANSFORM, &plain);
    EXPECT_EQ(fresh.GetTool(ToolId::TRANSFORM), &plain);
    EXPECT_EQ(fresh.GetBrush(ToolId::TRANSFORM), nullptr);
    EXPECT_TRUE(after.empty());
    EXPECT_TRUE(idle.empty());

    // An idle brush reports once at once; every idle step reports again.
    FakeBrush simple(ToolId::SIMPLE);
    simple.SetImage(image.get());
    fresh.AddTool(ToolId::SIMPLE, &simple);
    EXPECT_EQ(after, std::vector<ToolId::Enum>{ToolId::SIMPLE});
    EXPECT_EQ(idle, std::vector<ToolId::Enum>{ToolId::SIMPLE});
    simple.Update(view);
    EXPECT_EQ(idle.size(), 2u);

    // A watercolour brush also reports its size changes, once at once.
    FakeAquarelleBrush paint(ToolId::AQUARELLE_PAINT_PASTEL);
    after.clear();
    fresh.AddTool(ToolId::AQUARELLE_PAINT_PASTEL, &paint);
    EXPECT_EQ(after, std::vector<ToolId::Enum>(2, ToolId::AQUARELLE_PAINT_PASTEL));
    paint.mSize.SetOutputValue(40.f);
    EXPECT_EQ(after.size(), 3u);

    // A new registration replaces the old one.
    FakeBrush other(ToolId::SIMPLE);
    fresh.AddTool(ToolId::SIMPLE, &other);
    EXPECT_EQ(fresh.GetTool(ToolId::SIMPLE), &other);
}

TEST_F(ToolManagerTest, LookupsNeverInsertIntoTheToolMap)
{
    // Unregistered ids: a lookup, a selection and its activation find
    // nothing and leave no entry behind.
    ToolManager fresh(&painter);
    EXPECT_EQ(fresh.GetTool(ToolId::CORONA), nullptr);
    EXPECT_EQ(fresh.GetBrush(ToolId::TINDRA), nullptr);
    fresh.SelectBrush(ToolId::PICK_COLOR);
    EXPECT_EQ(fresh.mpSelectedTool, nullptr);
    EXPECT_EQ(fresh.mpSelectedBrush, nullptr);
    EXPECT_EQ(fresh.mSelectedId, ToolId::PICK_COLOR);
    painter.Drain();
    EXPECT_EQ(fresh.mActiveId, ToolId::PICK_COLOR);
    EXPECT_EQ(fresh.mpActiveBrush, nullptr);
    EXPECT_TRUE(fresh.GetTools().empty());

    // Registering afterwards still works, so no null entry shadowed the id,
    // and handing out targets walks only what was registered.
    FakeBrush brush(ToolId::PICK_COLOR);
    fresh.AddTool(ToolId::PICK_COLOR, &brush);
    fresh.SetImage(image.get());
    EXPECT_EQ(brush.mpImage, image.get());
    EXPECT_EQ(fresh.GetTool(ToolId::PICK_COLOR), &brush);
    EXPECT_EQ(fresh.GetTool(ToolId::CORONA), nullptr);
    EXPECT_EQ(fresh.GetTools(), (std::map<ToolId::Enum, Tool*>{{ToolId::PICK_COLOR, &brush}}));
}

TEST_F(ToolManagerTest, SelectingFromTwoThreadsLeavesSelectedAndActiveInAgreement)
{
    std::vector<ToolId::Enum> const ids = {ToolId::SIMPLE, ToolId::ERASER, ToolId::FILL, ToolId::AQUARELLE_WET,
                                           ToolId::AQUARELLE_DRY, ToolId::NONE, ToolId::CORONA,
                                           ToolId::AQUARELLE_PAINT_INK};
    std::atomic<int> selections{0};
    manager->AddToolSelectedCallback(CALLBACKS_ANY_THREAD, [&](ToolId::Enum) { ++selections; }, false);
    std::atomic<bool> stop{false};

    // One thread plays the GUI, one the painter's own selections (undo), and
    // one the painter's main loop draining the events and stepping. Every
    // other drain takes the newest event first, as when events posted from
    // the GUI arrive after the painter's own.
    auto selector = [&](unsigned seed) {
        std::mt19937 random(seed);
        for (int i = 0; i < 2000; ++i)
            manager->SelectBrush(ids[random() % ids.size()]);
    };
    std::thread painterLoop([&] {
        bool lastFirst = false;
        while (!stop) {
            painter.Drain(lastFirst = !lastFirst);
            manager->Update(view);
        }
    });
    std::thread gui(selector, 1u);
    std::thread undo(selector, 2u);
    gui.join();
    undo.join();
    stop = true;
    painterLoop.join();
    painter.Drain();

    EXPECT_GT(selections.load(), 0);
    EXPECT_EQ(manager->mActiveId.load(), manager->mSelectedId.load());
    ToolId::Enum const selected = manager->mSelectedId;
    Brush* const expected = selected == ToolId::NONE ? nullptr : manager->GetBrush(selected);
    EXPECT_EQ(manager->mpActiveBrush.load(), expected);
    EXPECT_EQ(manager->mpSelectedBrush.load(), expected);
    bool const wet = selected == ToolId::AQUARELLE_WET || selected == ToolId::AQUARELLE_DRY;
    EXPECT_EQ(painter.mFluid.ShowWater()->mValue, wet);
    EXPECT_EQ(manager->GetTools().count(ToolId::CORONA), 0u);
    EXPECT_EQ(manager->GetTools().count(ToolId::NONE), 0u);
}

TEST_F(ToolManagerTest, ASelectionDeliveredAfterANewerOneIsNotActivated)
{
    std::vector<ToolId::Enum> activated;
    manager->AddToolActivatedCallback(CALLBACKS_ANY_THREAD, [&](ToolId::Enum id) { activated.push_back(id); }, false);
    manager->SelectBrush(ToolId::SIMPLE);
    manager->SelectBrush(ToolId::ERASER);
    EXPECT_EQ(painter.Drain(true), 2);
    EXPECT_EQ(manager->mActiveId, ToolId::ERASER);
    EXPECT_EQ(manager->mpActiveBrush, manager->GetBrush(ToolId::ERASER));
    EXPECT_EQ(activated, std::vector<ToolId::Enum>{ToolId::ERASER});

    // Later selections activate as usual.
    manager->SelectBrush(ToolId::FILL);
    painter.Drain();
    EXPECT_EQ(manager->mActiveId, ToolId::FILL);
}

TEST_F(ToolManagerTest, LeavingTheTransformToolConfirmsAPendingTransform)
{
    manager->SelectBrush(ToolId::TRANSFORM);
    transform->StartMovingLayer();
    transform->StartMovingLayer();
    EXPECT_EQ(widget.mStarts, 1);
    manager->SelectBrush(ToolId::SIMPLE);
    EXPECT_EQ(widget.mConfirms, 1);
    EXPECT_FALSE(widget.mVisible);

    // With the overlay closed there is nothing to confirm.
    manager->SelectBrush(ToolId::TRANSFORM);
    manager->SelectBrush(ToolId::FILL);
    EXPECT_EQ(widget.mConfirms, 1);

    // Without a transform tool registered nothing is confirmed.
    ToolManager bare(&painter);
    bare.SelectBrush(ToolId::TRANSFORM);
    bare.SelectBrush(ToolId::SIMPLE);
    EXPECT_EQ(bare.mSelectedId, ToolId::SIMPLE);
}

TEST_F(ToolManagerTest, CursorAndSizeKeysActOnTheSelectedBrush)
{
    FakeBrush* const simple = Fake(ToolId::SIMPLE);
    simple->SetCursorPoints({2.5f, 3.5f, 6.f, 7.f});
    manager->SelectBrush(ToolId::SIMPLE);
    // No activation needed: the cursor follows the selection.
    EXPECT_EQ(manager->GetCursorBoundingBox(Coord2d<float>(0, 0), view), BoundingBox<int>(2, 3, 6, 7));
    QImage target(8, 8, QImage::Format_ARGB32);
    target.fill(0);
    QPainter qp(&target);
    EXPECT_EQ(manager->DrawCursor(&qp, Coord2d<float>(0, 0), view, image.get(), 0), BoundingBox<int>(2, 3, 6, 7));
    qp.end();
    EXPECT_EQ(target.pixel(2, 3), qRgba(255, 255, 255, 255));

    manager->mShowCursor = false;
    EXPECT_TRUE(manager->GetCursorBoundingBox(Coord2d<float>(0, 0), view).IsEmpty());
    // The size keys have no condition but a selected brush.
    manager->mCanDraw = false;
    manager->IncreaseBrushSize();
    manager->IncreaseBrushSize();
    manager->DecreaseBrushSize();
    EXPECT_EQ(simple->mSizeSteps, 1);
}

TEST_F(ToolManagerTest, PaintColourIsThePaletteColourPremultiplied)
{
    painter.mPalette.mColor = ColorA8(0, 0, 255, 128);
    EXPECT_EQ(manager->GetPaintColor(), ColorA8P(0, 0, 128, 128));
    painter.mPalette.mColor = ColorA8(10, 200, 255, 0);
    EXPECT_EQ(manager->GetPaintColor(), ColorA8P(0, 0, 0, 0));
    painter.mPalette.mColor = ColorA8(1, 2, 3, 255);
    EXPECT_EQ(manager->GetPaintColor(), ColorA8P(1, 2, 3, 255));
}

TEST_F(ToolManagerTest, TargetsReachEveryRegisteredBrush)
{
    Image other(12, 10);
    manager->SetImage(&other);
    for (ToolId::Enum id : {ToolId::SIMPLE, ToolId::AQUARELLE_PAINT_WATERCOLOR, ToolId::AQUARELLE_DRY}) {
        EXPECT_EQ(manager->GetBrush(id)->mpImage, &other) << id;
        EXPECT_EQ(manager->GetBrush(id)->mWidth, 12) << id;
    }
    manager->SetImageOneFrame(nullptr);
    EXPECT_EQ(manager->GetBrush(ToolId::FILL)->mpImageOneFrame, nullptr);
}

TEST_F(ToolManagerTest, ADestroyedManagerIsNotReachedByItsBrushesOrQueuedActivations)
{
    FakeBrush* const simple = Fake(ToolId::SIMPLE);
    int idle = 0;
    manager->AddActiveToolChangedCallback(CALLBACKS_ANY_THREAD, [&](ToolId::Enum) { ++idle; }, false);
    simple->Update(view);
    EXPECT_EQ(idle, 1);

    manager->SelectBrush(ToolId::ERASER);
    manager.reset();
    // The brush steps on and its size parameter changes; the queued
    // activation runs; none of it touches the freed manager.
    simple->Update(view);
    watercolor->mSize.SetOutputValue(60.f);
    EXPECT_EQ(painter.Drain(), 1);
    EXPECT_EQ(idle, 1);
}

} // namespace
