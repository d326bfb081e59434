#include "layers_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A manager holding layers named a, b, c, ... in that order.
struct Stack : ManagerFixture
{
    explicit Stack(int count)
        : ManagerFixture(8, 6)
    {
        for (int i = 0; i < count; ++i) {
            Layer* const layer = mManager->AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
            layer->SetName(std::string(1, char('a' + i)));
        }
        Listen();
    }

    void Listen()
    {
        QThread* const here = QThread::currentThread();
        mManager->AddCurrentIndexChangedCallback(here, [this](int p) { mEvents.push_back("index " + std::to_string(p)); },
                                                 false);
        mManager->AddCurrentLayerChangedCallback(here, [this](int id) { mEvents.push_back("layer " + Name(id)); }, false);
    }

    std::string Name(int id) const
    {
        Layer* const layer = mManager->GetLayer(id);
        return layer ? layer->GetName() : std::to_string(id);
    }

    // The names in stack order, "abc".
    std::string Order() const
    {
        std::string names;
        for (int id : mManager->GetOrder())
            names += Name(id);
        return names;
    }

    std::string Current() const { return mManager->GetCurrentLayer() ? mManager->GetCurrentLayer()->GetName() : "-"; }

    std::vector<std::string> mEvents;
};

TEST(LayerManager, AddingAppendsAndSelectsTheFirst)
{
    Stack s(3);
    EXPECT_EQ(s.Order(), "abc");
    EXPECT_EQ(s.Current(), "a");
    EXPECT_EQ(s.mManager->mpCurrentLayerIdParameter->mValue, s.mManager->GetLayerIdAt(0));
    EXPECT_TRUE(s.mManager->CheckConsistency());
}

TEST(LayerManager, OrderOperations)
{
    struct Case
    {
        char const* name;
        std::function<void(LayerManager&)> operation;
        char const* order;
    };
    Case const cases[] = {
        {"add at 0",
         [](LayerManager& m) {
             Layer* l = m.CreateNewLayerBitmap(ColorA8());
             l->SetName("n");
             m.AddLayer(l, 0);
         },
         "nabc"},
        {"add at 1",
         [](LayerManager& m) {
             Layer* l = m.CreateNewLayerBitmap(ColorA8());
             l->SetName("n");
             m.AddLayer(l, 1);
         },
         "anbc"},
        {"move 0 to 2", [](LayerManager& m) { m.MoveLayer(0, 2); }, "bac"},
        {"move 2 to 0", [](LayerManager& m) { m.MoveLayer(2, 0); }, "cab"},
        {"move 0 to 3", [](LayerManager& m) { m.MoveLayer(0, 3); }, "bca"},
        {"move 1 to 1", [](LayerManager& m) { m.MoveLayer(1, 1); }, "abc"},
        {"remove at 1", nullptr, "ac"},
    };
    for (Case const& c : cases) {
        Stack s(3);
        if (c.operation) {
            c.operation(*s.mManager);
        } else {
            Layer* const removed = s.mManager->GetLayerAt(1);
            s.mManager->RemoveLayerAt(1);
            delete removed;
        }
        EXPECT_EQ(s.Order(), c.order) << c.name;
        EXPECT_TRUE(s.mManager->CheckConsistency()) << c.name;
    }
}

TEST(LayerManager, RemoveLayersAtKeepsNamingTheSameLayers)
{
    Stack s(4);
    Layer* const b = s.mManager->GetLayerAt(1);
    Layer* const c = s.mManager->GetLayerAt(2);
    s.mManager->RemoveLayersAt({1, 2});
    EXPECT_EQ(s.Order(), "ad");
    delete b;
    delete c;
}

TEST(LayerManager, AddLayerClampsItsPosition)
{
    Stack s(3);
    Layer* const layer = s.mManager->CreateNewLayerBitmap(ColorA8());
    layer->SetName("n");
    s.mManager->AddLayer(layer, 17);
    EXPECT_EQ(s.Order(), "abcn");
    EXPECT_TRUE(s.mManager->CheckConsistency());
}

TEST(LayerManager, RemovingTheCurrentLayerSelectsANeighbour)
{
    struct Case
    {
        int current;
        int removed;
        char const* order;
        char const* newCurrent;
    };
    Case const cases[] = {
        {1, 1, "ac", "c"},
        {2, 2, "ab", "b"},
        {0, 0, "bc", "b"},
        {2, 0, "bc", "c"},
    };
    for (Case const& c : cases) {
        Stack s(3);
        s.mManager->SelectLayerAt(c.current, true);
        Layer* const removed = s.mManager->GetLayerAt(c.removed);
        s.mManager->RemoveLayerAt(c.removed);
        EXPECT_EQ(s.Order(), c.order);
        EXPECT_EQ(s.Current(), c.newCurrent);
        EXPECT_EQ(s.mManager->GetCurrentLayerId(), s.mManager->GetCurrentLayer()->GetId());
        delete removed;
    }
}

TEST(LayerManager, RemovingTheOnlyLayerLeavesNoDanglingCurrentLayer)
{
    Stack s(1);
    Layer* const only = s.mManager->GetLayerAt(0);
    s.mEvents.clear();
    s.mManager->RemoveLayerAt(0);
    delete only;
    EXPECT_EQ(s.mManager->GetCurrentLayer(), nullptr);
    EXPECT_EQ(s.mManager->GetCurrentLayerId(), -1);
    EXPECT_EQ(s.mManager->GetCurrentLayerIndex(), -1);
    EXPECT_EQ(s.mManager->mpCurrentLayerIdParameter->mValue, -1);
    EXPECT_FALSE(s.mManager->IsCurrentLayerLocked());
    EXPECT_FALSE(s.mManager->IsCurrentLayerVisible());
    EXPECT_EQ(s.mEvents, std::vector<std::string>({"layer -1"}));
    s.mManager->Update(true);
    EXPECT_TRUE(s.mManager->CheckConsistency());

    // The next layer added becomes current.
    Layer* const next = s.mManager->AddNewLayerBitmap(ColorA8());
    EXPECT_EQ(s.mManager->GetCurrentLayer(), next);
}

TEST(LayerManager, SelectionCallbacks)
{
    Stack s(3);
    s.mManager->SelectLayerAt(0, true);
    s.mEvents.clear();
    s.mManager->SelectLayer(s.mManager->GetLayerIdAt(0), true);
    EXPECT_TRUE(s.mEvents.empty()) << "reselecting the current layer runs nothing";

    s.mManager->SelectLayer(s.mManager->GetLayerIdAt(2), true);
    EXPECT_EQ(s.mEvents, std::vector<std::string>({"layer c"})) << "by id: no index list";

    s.mEvents.clear();
    s.mManager->SelectLayerAt(1, true);
    EXPECT_EQ(s.mEvents, std::vector<std::string>({"layer b", "index 1"}));
    EXPECT_EQ(s.mManager->mpCurrentLayerIdParameter->mValue, s.mManager->GetLayerIdAt(1));

    // Removing a layer above the current one moves the current one up.
    s.mManager->SelectLayerAt(2, true);
    s.mEvents.clear();
    Layer* const a = s.mManager->GetLayerAt(0);
    s.mManager->RemoveLayerAt(0);
    delete a;
    EXPECT_EQ(s.mEvents, std::vector<std::string>({"index 1"}));
}

// The repaint threads update the layers too; a selection written meanwhile
// waits for the manager's own thread, since the change's direct listeners
// (the wet sheet's flush into the layer it leaves) belong to that thread.
TEST(LayerManager, CurrentLayerParameterAppliesOnUpdateOnTheManagersThread)
{
    Stack s(3);
    std::vector<std::thread::id> direct;
    s.mManager->AddCurrentLayerChangedDirectCallback([&](int) { direct.push_back(std::this_thread::get_id()); },
                                                     false);
    int const idC = s.mManager->GetLayerIdAt(2);
    s.mManager->mpCurrentLayerIdParameter->SetOutputValue(idC);
    EXPECT_TRUE(s.mManager->IsUpdatePending());
    EXPECT_EQ(s.Current(), "a");
    std::thread([&] { s.mManager->Update(true); }).join();
    EXPECT_EQ(s.Current(), "a") << "selected on a repaint thread";
    EXPECT_TRUE(direct.empty());
    EXPECT_TRUE(s.mManager->IsUpdatePending());
    s.mManager->Update(true);
    EXPECT_EQ(s.Current(), "c");
    EXPECT_EQ(direct, std::vector<std::thread::id>({std::this_thread::get_id()}));
    EXPECT_FALSE(s.mManager->IsUpdatePending());
    EXPECT_TRUE(s.mManager->CheckConsistency());
}

TEST(LayerManager, SetSelectedLayers)
{
    Stack s(4);
    std::vector<QVector<int>> emitted;
    QObject::connect(s.mManager.get(), &LayerManager::Select_signal,
                     [&](QVector<int> positions) { emitted.push_back(positions); });
    s.mManager->SelectLayerAt(3, true);
    s.mManager->SetSelectedLayers({2, 3});
    EXPECT_EQ(s.Current(), "d");
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0], QVector<int>({2, 3}));

    s.mManager->SelectLayerAt(0, true);
    s.mManager->SetSelectedLayers({2, 3});
    EXPECT_EQ(s.Current(), "c");
}

TEST(LayerManager, OneReferentialLayer)
{
    Stack s(3);
    Layer* const a = s.mManager->GetLayerAt(0);
    Layer* const b = s.mManager->GetLayerAt(1);
    a->SetReferential(true);
    EXPECT_EQ(s.mManager->GetReferentialLayer(), a);
    b->SetReferential(true);
    EXPECT_FALSE(a->IsReferential());
    EXPECT_TRUE(b->IsReferential());
    EXPECT_EQ(s.mManager->GetReferentialLayer(), b);
}

// A layer's change made on another thread reaches the manager on its own
// thread later. A call still queued when the layer or the manager had gone
// read them freed (the next test in the same process ran it).
TEST(LayerManager, AReferentialChangeQueuedFromAnotherThreadFindsItsLayerOrManagerGone)
{
    enum class Then { Stays, LayerGoes, ManagerGoes };
    for (Then const then : {Then::Stays, Then::LayerGoes, Then::ManagerGoes}) {
        SCOPED_TRACE(int(then));
        Stack s(2);
        Layer* const a = s.mManager->GetLayerAt(0);
        Layer* const b = s.mManager->GetLayerAt(1);
        b->SetReferential(true);
        std::thread([a] { a->SetReferential(true); }).join();
        if (then == Then::LayerGoes)
            s.mManager->RemoveLayerAt(0);
        if (then == Then::ManagerGoes)
            s.mManager.reset();
        QCoreApplication::processEvents();
        if (then == Then::Stays) {
            EXPECT_TRUE(a->IsReferential());
            EXPECT_FALSE(b->IsReferential()) << "the queued change keeps one referential layer";
        }
        if (then == Then::LayerGoes)
            EXPECT_TRUE(b->IsReferential());
    }
}

TEST(LayerManager, PrintAndTypes)
{
    ManagerFixture f(4, 4);
    f.mManager->AddNewLayerFluid();
    f.mManager->AddNewLayerBitmap(ColorA8());
    f.mManager->AddNewLayerCorona();
    f.mManager->MoveLayer(0, 3);
    std::ostringstream os;
    f.mManager->Print(os);
    EXPECT_EQ(os.str(), "total:3 id:0 pos:2 type:4\ntotal:3 id:1 pos:0 type:0\ntotal:3 id:2 pos:1 type:3\n");
    EXPECT_EQ(f.mManager->GetFirstLayerOfType(LayerType::FLUID)->GetId(), 0);
    EXPECT_EQ(f.mManager->GetFirstLayerOfType(LayerType::EDITABLE), nullptr);
    EXPECT_EQ(f.mManager->GetLayerPositions({2, 0}), std::vector<int>({1, 2}));
}

TEST(LayerManager, RemoveAllLayers)
{
    Stack s(3);
    s.mManager->RemoveAllLayers();
    EXPECT_EQ(s.mManager->GetCurrentLayerId(), -1);
    EXPECT_EQ(s.mManager->GetCurrentLayerIndex(), -1);
    EXPECT_EQ(s.mManager->GetLayerAt(0), nullptr);
    EXPECT_EQ(s.mManager->GetLayersCount(), 0);
    EXPECT_EQ(s.mManager->GetRedrawBox(), s.mHost.mCanvas.GetBBox());
    EXPECT_EQ(s.mManager->CreateNewLayerBitmap(ColorA8())->GetId(), 0) << "ids start again";
}

TEST(LayerManager, ListenerRegistrationsCallNow)
{
    Stack s(2);
    QThread* const here = QThread::currentThread();
    int parameters = 0;
    s.mManager->AddLayerParameterChangedCallback(here, [&](int, Parameter*) { ++parameters; }, true);
    EXPECT_EQ(parameters, 12);
    int current = 0;
    s.mManager->AddCurrentLayerParameterChangedCallback(here, [&](int, Parameter*) { ++current; }, true);
    EXPECT_EQ(current, 6);
    int direct = -2;
    s.mManager->AddCurrentLayerChangedDirectCallback([&](int id) { direct = id; }, true);
    EXPECT_EQ(direct, s.mManager->GetCurrentLayerId());
    ColorA8 background(1, 1, 1, 1);
    s.mManager->AddBackgroundColorChangedCallback(here, [&](ColorA8 c) { background = c; }, true);
    EXPECT_EQ(background, ColorA8(0, 0, 0, 0));

    // A parameter change of the current layer reaches both lists.
    parameters = current = 0;
    s.mManager->GetCurrentLayer()->SetOpacity(0.5f);
    EXPECT_EQ(parameters, 1);
    EXPECT_EQ(current, 1);
    s.mManager->GetLayerAt(1)->SetOpacity(0.5f);
    EXPECT_EQ(parameters, 2);
    EXPECT_EQ(current, 1);
}

} // namespace
