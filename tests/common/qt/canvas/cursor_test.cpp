#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include "common/qt/canvas/canvas_cursor_choice.h"
#include "common/qt/canvas/cursor_manager.h"
#include "test_support.h"

namespace {

using Layer = CanvasCursorState::Layer;

CanvasCursorState state(ToolId::Enum tool)
{
    CanvasCursorState s;
    s.tool = tool;
    s.layer = Layer::PICTURE;
    return s;
}

} // namespace

TEST(CanvasCursorChoiceTable, ToolLayerAndViewStatesGiveTheirCursor)
{
    struct Case
    {
        char const* name;
        CanvasCursorState state;
        bool set;
        int cursor;
    };
    auto const with = [](ToolId::Enum tool, std::function<void(CanvasCursorState&)> change) {
        CanvasCursorState s = state(tool);
        change(s);
        return s;
    };
    ToolId::Enum const paint = ToolId::AQUARELLE_PAINT_WATERCOLOR;
    Case const cases[] = {
        {"paint medium", state(paint), true, CursorType::TRANSPARENT},
        {"eraser", state(ToolId::ERASER), true, CursorType::TRANSPARENT},
        {"tindra", state(ToolId::TINDRA), true, CursorType::BRUSH},
        {"fill on a visible layer", state(ToolId::FILL), true, CursorType::BUCKET},
        {"fill on a hidden layer", with(ToolId::FILL, [](auto& s) { s.layerVisible = false; }), true,
         CursorType::BASIC},
        {"transform", state(ToolId::TRANSFORM), true, CursorType::BASIC},
        {"locked bitmap layer", with(paint, [](auto& s) {
             s.drawingEnabled = false;
             s.layerLocked = true;
         }), true, CursorType::LAYER_LOCKED},
        {"locked vector layer", with(paint, [](auto& s) {
             s.drawingEnabled = false;
             s.layerLocked = true;
             s.layer = Layer::OTHER;
         }), true, CursorType::LAYER_LOCKED_2},
        {"hidden bitmap layer", with(paint, [](auto& s) {
             s.drawingEnabled = false;
             s.layerVisible = false;
         }), true, CursorType::LAYER_HIDDEN},
        {"hidden vector layer", with(paint, [](auto& s) {
             s.drawingEnabled = false;
             s.layerVisible = false;
             s.layer = Layer::OTHER;
         }), true, CursorType::LAYER_HIDDEN_2},
        {"hidden bitmap layer while panning", with(paint, [](auto& s) {
             s.drawingEnabled = false;
             s.layerVisible = false;
             s.viewMoving = true;
         }), true, CursorType::MOVE},
        {"rotating the view", with(paint, [](auto& s) { s.viewRotating = true; }), true, CursorType::ROTATE},
        {"panning wins over rotating", with(paint, [](auto& s) {
             s.viewRotating = true;
             s.viewMoving = true;
         }), true, CursorType::MOVE},
        {"cursors hidden while panning", with(ToolId::FILL, [](auto& s) {
             s.showCursor = false;
             s.viewMoving = true;
         }), true, CursorType::TRANSPARENT},
        {"a layer update pending", with(ToolId::FILL, [](auto& s) { s.layerUpdatePending = true; }), true,
         CursorType::WAIT},
        {"a modal dialog open", with(ToolId::FILL, [](auto& s) {
             s.layerUpdatePending = true;
             s.modalOrPopupActive = true;
         }), true, CursorType::ARROW},
        {"a child widget under the pointer", with(ToolId::FILL, [](auto& s) { s.childUnderPointer = true; }),
         false, CursorType::BUCKET},
        {"editor in plain mode", with(ToolId::TINDRA, [](auto& s) { s.editorHasLayer = true; }), true,
         CursorType::BRUSH},
        {"editor editing", with(ToolId::TINDRA, [](auto& s) {
             s.editorHasLayer = true;
             s.editorMode = 3;
             s.editorCursor = CursorType::BASIC_EDIT;
         }), true, CursorType::BASIC_EDIT},
        {"corona field editor shown", with(ToolId::CORONA, [](auto& s) {
             s.coronaEditorShown = true;
             s.coronaEditorCursor = CursorType::CROSS;
         }), true, CursorType::CROSS},
    };
    for (Case const& c : cases) {
        CanvasCursorChoice const choice = choose_canvas_cursor(c.state);
        EXPECT_EQ(choice.setCursor, c.set) << c.name;
        EXPECT_EQ(choice.cursor, c.cursor) << c.name;
    }

    // The outline: on for brushes, off for the fill tool and while panning.
    EXPECT_TRUE(choose_canvas_cursor(state(paint)).outline);
    EXPECT_FALSE(choose_canvas_cursor(with(ToolId::FILL, [](auto& s) { s.showDots = false; })).outline);
    EXPECT_FALSE(choose_canvas_cursor(with(paint, [](auto& s) { s.viewMoving = true; })).outline);
}

TEST(CursorManagerTest, ResizeCursorsFollowANewTransformOnly)
{
    CursorManager& manager = CursorManager::GetInstance();
    QWidget widget;
    manager.SetCursor(CursorType::BASIC, &widget, QTransform());
    int const rebuilds = manager.GetRebuildCount();
    manager.SetCursor(CursorType::BASIC, &widget, QTransform());
    EXPECT_EQ(manager.GetRebuildCount(), rebuilds);

    QSize const upright = manager.GetCursor(CursorType::SCALE_HORIZ).pixmap().size();
    QTransform rotated;
    rotated.rotate(45);
    manager.SetCursor(CursorType::BASIC, &widget, rotated);
    EXPECT_EQ(manager.GetRebuildCount(), rebuilds + 1);
    // A 32-pixel square turned by 45 degrees needs about 46 pixels.
    EXPECT_GT(manager.GetCursor(CursorType::SCALE_HORIZ).pixmap().width(), upright.width() + 8);
    manager.SetCursor(CursorType::BASIC, &widget, QTransform());
    EXPECT_EQ(manager.GetRebuildCount(), rebuilds + 2);
}

TEST(CursorManagerTest, EveryTypeHasItsPictureAndPairsShareOne)
{
    CursorManager& manager = CursorManager::GetInstance();
    for (int type = 0; type < CursorType::COUNT; ++type) {
        if (type == CursorType::WAIT || type == CursorType::ARROW)
            continue;
        EXPECT_FALSE(manager.GetCursor(CursorType::Enum(type)).pixmap().isNull()) << type;
    }
    EXPECT_EQ(manager.GetCursor(CursorType::WAIT).shape(), Qt::WaitCursor);
    EXPECT_EQ(manager.GetCursor(CursorType::ARROW).shape(), Qt::ArrowCursor);
    auto const image = [&](CursorType::Enum t) { return manager.GetCursor(t).pixmap().toImage(); };
    EXPECT_EQ(image(CursorType::LAYER_HIDDEN), image(CursorType::LAYER_HIDDEN_2));
    EXPECT_EQ(image(CursorType::LAYER_LOCKED), image(CursorType::LAYER_LOCKED_2));
    EXPECT_EQ(image(CursorType::ROTATE), image(CursorType::ROTATE_2));
    EXPECT_NE(image(CursorType::LAYER_HIDDEN), image(CursorType::LAYER_LOCKED));
    EXPECT_EQ(manager.GetCursor(CursorType::DROPPER).hotSpot(), QPoint(1, 31));
    EXPECT_EQ(manager.GetCursor(CursorType::MOVE).hotSpot(), QPoint(16, 16));
}

TEST(CursorManagerTest, SetsTheCursorOnlyOnTheWidgetUnderThePointer)
{
    CursorManager& manager = CursorManager::GetInstance();
    QWidget window;
    window.setGeometry(100, 100, 200, 200);
    QWidget child(&window);
    child.setGeometry(0, 0, 50, 50);
    window.show();
    ASSERT_TRUE(process_events_until([&] { return window.isVisible(); }));

    QCursor::setPos(window.mapToGlobal(QPoint(150, 150)));
    if (QApplication::widgetAt(QCursor::pos()) != &window)
        GTEST_SKIP() << "the platform does not report the widget under the pointer";
    manager.SetCursor(CursorType::BUCKET, &window, QTransform());
    EXPECT_EQ(window.cursor().pixmap().toImage(), manager.GetCursor(CursorType::BUCKET).pixmap().toImage());

    // Over the child: the window's cursor stays.
    QCursor::setPos(window.mapToGlobal(QPoint(10, 10)));
    manager.SetCursor(CursorType::CROSS, &window, QTransform());
    EXPECT_EQ(window.cursor().pixmap().toImage(), manager.GetCursor(CursorType::BUCKET).pixmap().toImage());
    EXPECT_FALSE(child.testAttribute(Qt::WA_SetCursor));
}
