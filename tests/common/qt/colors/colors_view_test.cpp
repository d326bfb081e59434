#include <gtest/gtest.h>

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "common/core/dpi_manager.h"
#include "common/palettes/colors_model.h"
#include "common/palettes/colors_model_recent.h"
#include "common/qt/colors/colors_view.h"
#include "common/qt/colors/palette_color_item_delegate.h"
#include "scoped_dpi.h"
#include "test_support.h"

// A view of the colours panel: 16-pixel cells with 14-pixel swatches.
class SwatchView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mModel.SortByIndex();
        for (int i = 0; i < 12; ++i)
            mModel.AddColor(QColor(20 * i, 100, 200 - 10 * i));
        mDelegate.mSwatchWidth = 16;
        mDelegate.mItemHeight = 16;
        mDelegate.mNamedItemWidth = 120;
        mView.setItemDelegate(&mDelegate);
        mView.SetColorsModel(&mModel);
        mView.setFrameShape(QFrame::NoFrame);
        mView.resize(64, 64);
        mView.show();
        mView.doItemsLayout();
    }
    QPoint Center(int row) const { return mView.visualRect(mModel.index(row, 0)).center(); }
    void Press(QPoint const& at) { QTest::mousePress(mView.viewport(), Qt::LeftButton, {}, at); }
    void Release(QPoint const& at) { QTest::mouseRelease(mView.viewport(), Qt::LeftButton, {}, at); }

    ScopedDpi mDpi{ScopedDpi::Base};
    ColorsModel mModel;
    PaletteColorItemDelegate mDelegate;
    ColorsView mView;
};

TEST_F(SwatchView, ConstructorSettings)
{
    ColorsView view;
    EXPECT_TRUE(view.dragEnabled());
    EXPECT_FALSE(view.dragDropOverwriteMode());
    EXPECT_EQ(view.dragDropMode(), QAbstractItemView::InternalMove);
    EXPECT_TRUE(view.acceptDrops());
    EXPECT_FALSE(view.showDropIndicator());
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(view.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(view.viewMode(), QListView::IconMode);
    EXPECT_EQ(view.spacing(), 0);
    EXPECT_EQ(view.resizeMode(), QListView::Adjust);
    EXPECT_TRUE(view.wordWrap());
    EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(view.mAutoScrollBar);
    EXPECT_FALSE(view.mDropsDisabled);
    EXPECT_EQ(view.GetSelectedRow(), -1);
    EXPECT_FALSE(view.HasSelection());
}

TEST_F(SwatchView, PressAndReleaseOnOneSwatchPicksIt)
{
    struct Case
    {
        char const* what;
        int pressRow;
        int releaseRow; // -1: empty space below the swatches
        int picked;
    };
    std::vector<Case> const cases = {
        {"same swatch", 5, 5, 5},
        {"first swatch", 0, 0, 0},
        {"another swatch", 5, 6, -1},
        {"empty space", 5, -1, -1},
    };
    for (auto const& c : cases) {
        QSignalSpy picked(&mView, &ColorsView::SelectionChanged);
        QSignalSpy pressed(&mView, &QAbstractItemView::pressed);
        Press(Center(c.pressRow));
        Release(c.releaseRow < 0 ? QPoint(60, 60) : Center(c.releaseRow));
        if (c.picked < 0) {
            EXPECT_EQ(picked.count(), 0) << c.what;
        } else {
            ASSERT_EQ(picked.count(), 1) << c.what;
            EXPECT_EQ(picked.at(0).at(0).toInt(), c.picked) << c.what;
        }
        EXPECT_GE(pressed.count(), 1) << c.what;
        EXPECT_EQ(mView.currentIndex().row(), c.pressRow) << c.what;
    }
}

TEST_F(SwatchView, DragWithTheButtonHeldCarriesTheSelectedColour)
{
    struct Case
    {
        char const* what;
        int distance; // beyond the start-drag distance
        bool selected;
        Qt::MouseButtons held;
        bool dragged;
    };
    std::vector<Case> const cases = {
        {"far enough", 0, true, Qt::LeftButton, true},
        {"not far enough", -1, true, Qt::LeftButton, false},
        {"nothing selected", 2, false, Qt::LeftButton, false},
        {"other button", 2, true, Qt::RightButton, false},
    };
    for (auto const& c : cases) {
        Press(Center(3));
        if (!c.selected)
            mView.selectionModel()->clearSelection();
        QPoint const to = Center(3) + QPoint(QApplication::startDragDistance() + c.distance, 0);
        QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, c.held, Qt::NoModifier);
        QCoreApplication::sendEvent(mView.viewport(), &move);
        // A finished drag is deleted once the event loop runs again.
        QList<QDrag*> const drags = mView.findChildren<QDrag*>();
        ASSERT_EQ(drags.size(), c.dragged ? 1 : 0) << c.what;
        if (c.dragged) {
            EXPECT_EQ(drags.front()->mimeData()->colorData().value<QColor>(), mModel.GetColor(3).mColor);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Release(to);
        // No rubber band: the selection is what the press made.
        EXPECT_EQ(mView.GetSelectedRow(), c.selected ? 3 : -1) << c.what;
    }
}

TEST_F(SwatchView, NavigationKeysDoNotMoveTheCurrentSwatch)
{
    mView.setCurrentIndex(mModel.index(5, 0));
    QSignalSpy current(&mView, &ColorsView::CurrentIndexChanged);
    for (Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down,
                        Qt::Key_PageUp, Qt::Key_PageDown}) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&mView, &event);
        EXPECT_EQ(mView.currentIndex().row(), 5) << key;
    }
    EXPECT_EQ(current.count(), 0);
    mView.setCurrentIndex(mModel.index(2, 0));
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).value<QModelIndex>().row(), 2);
}

TEST_F(SwatchView, DropsComeOnlyFromElsewhere)
{
    ColorsModelRecent recentModel;
    ColorsView recent;
    recent.SetColorsModel(&recentModel);
    recent.mDropsDisabled = true;
    QMimeData colour;
    colour.setColorData(QColor(1, 2, 3));
    QMimeData text;
    text.setText("#010203");

    struct Case
    {
        char const* what;
        ColorsView* target;
        QMimeData const* data;
        QObject const* source;
        bool taken;
    };
    std::vector<Case> const cases = {
        {"from the other view", &mView, &colour, &recent, true},
        {"from outside the program", &mView, &colour, nullptr, true},
        {"from its own view", &mView, &colour, &mView, false},
        {"no colour", &mView, &text, nullptr, false},
        {"onto the recent colours", &recent, &colour, &mView, false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.target->CanTakeDrop(c.data, c.source), c.taken) << c.what;
}

TEST_F(SwatchView, DroppedColourIsAddedOrItsSwatchMadeCurrent)
{
    struct Case
    {
        char const* what;
        QColor dropped;
        bool disabled;
        int rows;
        bool accepted;
    };
    QColor const listed = mModel.GetColor(7).mColor;
    std::vector<Case> const cases = {
        {"a new colour", QColor(250, 1, 1), false, 13, true},
        {"a colour the model holds", listed, false, 12, true},
        {"onto a view that takes none", QColor(250, 1, 1), true, 12, false},
    };
    for (auto const& c : cases) {
        ColorsModel model;
        model.SortByIndex();
        for (int row = mModel.rowCount() - 1; row >= 0; --row)
            model.AddNamedColor(mModel.GetColor(row));
        ColorsView view;
        view.SetColorsModel(&model);
        view.mDropsDisabled = c.disabled;
        QMimeData mime;
        mime.setColorData(c.dropped);
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted) << c.what;
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &drop);
        EXPECT_EQ(drop.isAccepted(), c.accepted) << c.what;
        EXPECT_EQ(model.rowCount(), c.rows) << c.what;
        if (c.accepted) {
            EXPECT_EQ(view.currentIndex().row(), model.FindColor(c.dropped)) << c.what;
        }
    }
}

TEST_F(SwatchView, ScrollBarOnlyWhenTheLastSwatchIsHidden)
{
    // 64 x 64 holds sixteen 16-pixel cells: all twelve fit.
    mView.UpdateScrollBar();
    EXPECT_EQ(mView.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    mView.resize(64, 40);
    ASSERT_TRUE(process_events_until([&] { return mView.verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded; }));
    mView.mAutoScrollBar = false;
    // Tall enough for the swatches even beside a scroll bar.
    mView.resize(64, 120);
    QCoreApplication::processEvents();
    EXPECT_EQ(mView.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    mView.UpdateScrollBar();
    EXPECT_EQ(mView.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // An empty model has no last swatch to show.
    mModel.Clear();
    mView.UpdateScrollBar();
    EXPECT_EQ(mView.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST(PaletteColorItemDelegate, SwatchSitsInsideItsFrameAtTheCellCorner)
{
    ScopedDpi dpi(ScopedDpi::Base);
    ColorsModel model;
    QColor const swatch(200, 30, 60);
    model.AddColor(swatch);
    PaletteColorItemDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 16, 16);
    QColor const base(1, 2, 3);
    QColor const highlight(250, 250, 0);
    option.palette.setColor(QPalette::Base, base);
    option.palette.setColor(QPalette::Highlight, highlight);
    struct Case
    {
        QStyle::State state;
        QColor frame;
    };
    for (auto const& c : {Case{QStyle::State_None, base}, Case{QStyle::State_Selected, highlight}}) {
        option.state = c.state;
        QImage image(20, 20, QImage::Format_ARGB32);
        QColor const untouched(9, 9, 9);
        image.fill(untouched);
        {
            QPainter painter(&image);
            delegate.paint(&painter, option, model.index(0, 0));
        }
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                bool const inside = x >= 1 && x <= 14 && y >= 1 && y <= 14;
                bool const frame = (x == 0 || x == 15 || y == 0 || y == 15) && x <= 15 && y <= 15;
                QColor const expected = inside ? swatch : frame ? c.frame : untouched;
                ASSERT_EQ(image.pixelColor(x, y), expected) << x << ", " << y;
            }
        }
    }
}

TEST(PaletteColorItemDelegate, NamesAreElidedBesideTheSwatch)
{
    ScopedDpi dpi(ScopedDpi::Base);
    ColorsModel model;
    model.AddNamedColor(NamedColor(QColor(200, 30, 60), -1, QString(200, QChar('W'))));
    PaletteColorItemDelegate delegate;
    delegate.mSwatchWidth = 16;
    delegate.mItemHeight = 16;
    delegate.mNamedItemWidth = 90;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 90, 16);
    option.palette.setColor(QPalette::Text, Qt::white);
    option.palette.setColor(QPalette::Base, Qt::black);
    option.textElideMode = Qt::ElideRight;
    QImage image(120, 16, QImage::Format_ARGB32);
    for (int swatchOnly : {1, 0}) {
        delegate.SetSwatchOnly(swatchOnly);
        EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)), swatchOnly ? QSize(16, 16) : QSize(90, 16));
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            delegate.paint(&painter, option, model.index(0, 0));
        }
        int firstText = -1;
        int lastText = -1;
        for (int x = 16; x < image.width(); ++x) {
            for (int y = 0; y < 16; ++y) {
                if (qGray(image.pixel(x, y)) > 60) {
                    firstText = firstText < 0 ? x : firstText;
                    lastText = x;
                }
            }
        }
        if (swatchOnly) {
            EXPECT_EQ(firstText, -1);
        } else {
            EXPECT_GE(firstText, 16 + 3);
            EXPECT_LT(lastText, 90 - 3);
        }
    }
}

TEST(PaletteColorItemDelegate, EditorBesideTheSwatchGrowsToTheFont)
{
    ScopedDpi dpi(ScopedDpi::Base);
    PaletteColorItemDelegate delegate;
    delegate.mSwatchWidth = 16;
    QStyleOptionViewItem option;
    QLineEdit editor;
    int const needed = option.fontMetrics.height() + 4;
    struct Case
    {
        int height;
        int grow;
    };
    for (auto const& c : {Case{16, std::max(0, (needed - 16 + 1) / 2)}, Case{needed + 10, 0}}) {
        option.rect = QRect(10, 40, 100, c.height);
        delegate.updateEditorGeometry(&editor, option, QModelIndex());
        EXPECT_EQ(editor.geometry(), QRect(10 + 16 + 3, 40 - c.grow, 100 - 19, c.height + 2 * c.grow)) << c.height;
    }
}
