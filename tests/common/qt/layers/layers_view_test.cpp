#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/core/dpi_manager.h"
#include "common/painter/layers_model/layers_model_rig.h"
#include "common/painter/layers_model/layers_selection_model.h"
#include "common/qt/layers/layers_view.h"
#include "scoped_dpi.h"
#include "undo/actions.h"

namespace {

// A stack of layers named "L0", "L1", ... top first, shown in a view bound
// the way the layers panel binds it.
struct ViewRig
{
    explicit ViewRig(int layers, QSize size = QSize(200, 300))
        : stack(layers)
        , selection(stack.Model())
    {
        view.mpPainter = &stack.mPainter;
        view.SetModel(stack.Model());
        view.setSelectionModel(&selection);
        view.PainterInitializationFinished();
        view.resize(size);
        view.show();
        QApplication::processEvents();
    }

    ~ViewRig() { view.setModel(nullptr); }

    LayerManager* Manager() const { return stack.Manager(); }
    int CurrentParameter() const { return Manager()->mpCurrentLayerIdParameter->mValue; }
    int IdAt(int row) const { return Manager()->GetLayerIdAt(row); }

    QPoint Cell(int row, int column, double yFraction = 0.5) const
    {
        QRect const rect = view.visualRect(stack.Model()->index(row, column));
        return QPoint(rect.center().x(), rect.top() + int(rect.height() * yFraction));
    }

    void Click(int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, Cell(row, column));
    }

    void MoveTo(int row, int column)
    {
        QMouseEvent move(QEvent::MouseMove, Cell(row, column), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
    }

    std::vector<bool> Visible() const
    {
        std::vector<bool> visible;
        for (int row = 0; row < Manager()->GetLayersCount(); ++row)
            visible.push_back(Manager()->GetLayerAt(row)->IsVisible());
        return visible;
    }

    StackRig stack;
    LayersSelectionModel selection;
    LayersView view;
};

using Rows = std::vector<int>;
using Names = std::vector<std::string>;

} // namespace

TEST(LayersView, ColumnsAndRowsFollowTheInterfaceScale)
{
    struct Case
    {
        float multiplier;
        std::vector<int> widths;
        int row;
    };
    Case const cases[] = {{1.0f, {26, 38, 12, 28}, 30}, {2.0f, {52, 76, 24, 56}, 60}};
    ScopedDpi dpi(ScopedDpi::Base);
    ViewRig rig(3);
    for (Case const& c : cases) {
        DpiManager::GetInstance().SetDpiMultiplier(c.multiplier);
        SCOPED_TRACE(c.multiplier);
        EXPECT_EQ(DpiManager::GetInstance().GetCurrentDpi(), int(72 * c.multiplier));
        std::vector<int> const widths{rig.view.columnWidth(0), rig.view.columnWidth(1), rig.view.columnWidth(3),
                                      rig.view.columnWidth(4)};
        EXPECT_EQ(widths, c.widths);
        EXPECT_EQ(rig.view.verticalHeader()->defaultSectionSize(), c.row);
        EXPECT_EQ(rig.view.rowHeight(1), c.row);
    }
}

TEST(LayersView, AltClickOnAnEyeShowsThatLayerAloneAndAgainBringsTheOthersBack)
{
    ViewRig rig(3);
    std::vector<bool> const all{true, true, true};
    rig.Click(1, 0, Qt::AltModifier);
    EXPECT_EQ(rig.Visible(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(rig.view.IsSoloActive());
    rig.Click(1, 0, Qt::AltModifier);
    EXPECT_EQ(rig.Visible(), all);
    EXPECT_FALSE(rig.view.IsSoloActive());

    // Alone on another layer: the first saved set stays and comes back.
    rig.Click(1, 0, Qt::AltModifier);
    rig.Click(2, 0, Qt::AltModifier);
    EXPECT_EQ(rig.Visible(), (std::vector<bool>{false, false, true}));
    rig.Click(2, 0, Qt::AltModifier);
    EXPECT_EQ(rig.Visible(), all);

    // A plain click in between ends the solo without restoring; so does Alt
    // with Shift, which is a plain click.
    for (Qt::KeyboardModifiers plain : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::AltModifier | Qt::ShiftModifier}) {
        rig.Click(1, 0, Qt::AltModifier);
        rig.Click(0, 0, plain);
        EXPECT_EQ(rig.Visible(), (std::vector<bool>{true, true, false}));
        EXPECT_FALSE(rig.view.IsSoloActive());
        rig.Click(0, 0);
        rig.Click(2, 0);
        rig.Click(0, 0);
        EXPECT_EQ(rig.Visible(), all);
    }
}

TEST(LayersView, ClickingAnEyeTogglesItWithoutSelectingAndADragShowsTheHiddenRowsPassed)
{
    ViewRig rig(4);
    rig.view.selectRows({3});
    rig.Manager()->GetLayerAt(0)->SetVisible(false);
    rig.Manager()->GetLayerAt(2)->SetVisible(false);
    rig.Click(0, 0);
    EXPECT_EQ(rig.Visible(), (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(rig.view.GetSelectedRows(), Rows{3});

    rig.Manager()->GetLayerAt(0)->SetVisible(false);
    QTest::mousePress(rig.view.viewport(), Qt::LeftButton, Qt::NoModifier, rig.Cell(0, 0));
    for (int row : {1, 2, 3})
        rig.MoveTo(row, 0);
    QTest::mouseRelease(rig.view.viewport(), Qt::LeftButton, Qt::NoModifier, rig.Cell(3, 0));
    EXPECT_EQ(rig.Visible(), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(rig.view.GetSelectedRows(), Rows{3});
}

TEST(LayersView, ClickingALockTogglesItKeepsTheSelectionAndTellsOnce)
{
    ViewRig rig(3);
    rig.view.selectRows({0, 2});
    QSignalSpy told(&rig.view, &LayersView::SelectionChanged);
    rig.Click(1, 3);
    EXPECT_TRUE(rig.Manager()->GetLayerAt(1)->IsLocked());
    EXPECT_EQ(told.count(), 1);
    EXPECT_EQ(rig.view.GetSelectedRows(), (Rows{0, 2}));
    rig.Click(1, 3);
    EXPECT_FALSE(rig.Manager()->GetLayerAt(1)->IsLocked());
}

TEST(LayersView, SelectingRowsKeepsTheCurrentLayerAmongThem)
{
    struct Case
    {
        Rows rows;
        int currentRowAfter;
    };
    // The current layer is at row 2 before each.
    Case const cases[] = {{{1, 3}, 1}, {{1, 2}, 2}, {{2}, 2}, {{0}, 0}};
    for (Case const& c : cases) {
        ViewRig rig(4);
        rig.Manager()->SelectLayerAt(2, true);
        rig.view.selectRows(c.rows);
        EXPECT_EQ(rig.view.GetSelectedRows(), c.rows);
        EXPECT_EQ(rig.CurrentParameter(), rig.IdAt(c.currentRowAfter)) << "rows " << c.rows.size();
        // The manager follows at its next pass.
        rig.Manager()->Update(false);
        EXPECT_EQ(rig.Manager()->GetCurrentLayerIndex(), c.currentRowAfter);
    }
}

TEST(LayersView, OneSelectedRowIsTheCurrentLayerTwoLeaveItAndAnotherCurrentLayerIsSelectedAlone)
{
    ViewRig rig(4);
    rig.Click(3, 2);
    EXPECT_EQ(rig.CurrentParameter(), rig.IdAt(3));
    QTest::mouseClick(rig.view.viewport(), Qt::LeftButton, Qt::ControlModifier, rig.Cell(1, 2));
    EXPECT_EQ(rig.view.GetSelectedRows(), (Rows{1, 3}));
    EXPECT_EQ(rig.CurrentParameter(), rig.IdAt(3));

    // The manager's pass takes the view's choice; a choice made elsewhere
    // then selects its row alone.
    rig.Manager()->Update(false);
    EXPECT_EQ(rig.Manager()->GetCurrentLayerIndex(), 3);
    rig.Manager()->SelectLayerAt(0, true);
    EXPECT_EQ(rig.view.GetSelectedRows(), Rows{0});
}

// An artwork is loaded on the painter thread, which makes one layer after
// another current before the GUI thread runs again; the view then follows
// only the last and never makes an earlier one current again (each switch
// of a wet layer dries it and leaves an undo step of its own).
TEST(LayersView, LayersMadeCurrentInTurnOnAnotherThreadLeaveTheLastCurrentAndWriteNoOther)
{
    struct Case
    {
        Rows turns;
        int last;
    };
    Case const cases[] = {{{0, 2, 1}, 1}, {{1, 2, 3, 0}, 0}, {{3}, 3}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.turns.size());
        ViewRig rig(4);
        LayerManager* const layers = rig.Manager();
        std::thread loader([&] {
            for (int row : c.turns)
                layers->SelectLayerAt(row, true);
        });
        loader.join();
        ASSERT_EQ(rig.CurrentParameter(), rig.IdAt(c.last));
        auto const writes = std::make_shared<std::vector<int>>();
        layers->mpCurrentLayerIdParameter->mOnChangeCallbacks.Add(CALLBACKS_ANY_THREAD, [writes](Parameter* p) {
            writes->push_back(static_cast<ParameterInt*>(p)->mValue);
        });
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_EQ(*writes, std::vector<int>());
        EXPECT_EQ(rig.CurrentParameter(), rig.IdAt(c.last));
        layers->Update(false);
        EXPECT_EQ(layers->GetCurrentLayerIndex(), c.last);
        EXPECT_EQ(rig.view.GetSelectedRows(), Rows{c.last});
    }
}

TEST(LayersView, AfterAnArtworkIsSetUpAnewTheCurrentLayersRowIsSelected)
{
    struct Case
    {
        int added;
        int current;
    };
    Case const cases[] = {{3, 0}, {3, 2}, {1, 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.current);
        ViewRig rig(2);
        StackPainter& painter = rig.stack.mPainter;
        painter.SetLayersModel(rig.stack.Model());
        LayerManager* const layers = rig.Manager();
        painter.SetupNewArtwork(16.0f, 12.0f, [&] {
            for (int i = 0; i < c.added; ++i) {
                layers->AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
                layers->SelectLayerAt(i, true);
            }
            layers->SelectLayerAt(c.current, true);
        }, false);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        EXPECT_EQ(rig.view.model()->rowCount(), c.added);
        EXPECT_EQ(layers->GetCurrentLayerIndex(), c.current);
        EXPECT_EQ(rig.view.GetSelectedRows(), Rows{c.current});
        painter.SetLayersModel(nullptr);
    }
}

TEST(LayersView, MovingSelectedRowsUpAndDown)
{
    struct Case
    {
        bool up;
        int layers;
        Rows selected;
        Names order;
    };
    Case const cases[] = {
        {true, 4, {0, 1}, {"L0", "L1", "L2", "L3"}},
        // Target 0: a selection from the top with a gap is gathered there.
        {true, 4, {0, 2}, {"L0", "L2", "L1", "L3"}},
        // Target 1.
        {true, 4, {2, 3}, {"L0", "L2", "L3", "L1"}},
        // Target 4.
        {false, 5, {1, 2}, {"L0", "L3", "L1", "L2", "L4"}},
        {false, 4, {3}, {"L0", "L1", "L2", "L3"}},
    };
    for (Case const& c : cases) {
        ViewRig rig(c.layers);
        Names const before = rig.stack.Names();
        rig.view.selectRows(c.selected);
        if (c.up)
            rig.view.MoveUpSelectedLayers();
        else
            rig.view.MoveDownSelectedLayers();
        SCOPED_TRACE(::testing::Message() << (c.up ? "up from " : "down from ") << c.selected.front());
        EXPECT_EQ(rig.stack.Names(), c.order);
        bool const moved = c.order != before;
        ASSERT_EQ(rig.stack.Undo()->GetCount(), moved ? 1 : 0);
        if (moved) {
            rig.stack.mPainter.Undo();
            EXPECT_EQ(rig.stack.Names(), before);
        }
    }
}

TEST(LayersView, SelectingTheNextOrPreviousRowStopsAtTheEnds)
{
    ViewRig rig(3);
    rig.view.selectRows({2});
    rig.view.SelectNextLayer();
    EXPECT_EQ(rig.view.GetSelectedRows(), Rows{2});
    rig.view.selectRows({0});
    rig.view.SelectPreviousLayer();
    EXPECT_EQ(rig.view.GetSelectedRows(), Rows{0});
    rig.view.selectRows({0, 2});
    rig.view.SelectNextLayer();
    EXPECT_EQ(rig.view.GetSelectedRows(), Rows{1});
    rig.view.selectRows({1, 2});
    rig.view.SelectPreviousLayer();
    EXPECT_EQ(rig.view.GetSelectedRows(), Rows{0});
}

TEST(LayersView, ADropGoesBeforeARowOverItsUpperHalfAndAfterItOverItsLowerHalf)
{
    ViewRig rig(4);
    struct Case
    {
        int row;
        double fraction;
        int drop;
    };
    Case const cases[] = {{2, 0.25, 2}, {2, 0.75, 3}, {0, 0.1, 0}, {3, 0.9, 4}};
    for (Case const& c : cases)
        EXPECT_EQ(rig.view.DropRowAt(rig.Cell(c.row, 2, c.fraction).y()), c.drop) << c.row << " " << c.fraction;
    int const below = rig.view.visualRect(rig.stack.Model()->index(3, 2)).bottom() + 20;
    EXPECT_EQ(rig.view.DropRowAt(below), 4);
    EXPECT_EQ(rig.view.DropRowAt(-5), -1);
    EXPECT_EQ(rig.view.DropRowAt(rig.view.viewport()->height() + 5), -1);
}

TEST(LayersView, TheScrollBarShowsOnlyWhileTheLastRowDoesNotFit)
{
    ViewRig rig(5, QSize(200, 120));
    rig.view.resize(200, 120);
    QApplication::processEvents();
    EXPECT_EQ(rig.view.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    rig.view.resize(200, 200);
    QApplication::processEvents();
    EXPECT_EQ(rig.view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST(LayersView, WithoutAModelClicksAndMovesDoNothing)
{
    LayersView view;
    view.resize(200, 200);
    view.show();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::AltModifier, QPoint(10, 10));
    view.MoveUpSelectedLayers();
    view.SelectNextLayer();
    EXPECT_EQ(view.DropRowAt(10), -1);
    EXPECT_FALSE(view.IsSoloActive());
    EXPECT_TRUE(view.GetSelectedRows().empty());
}
