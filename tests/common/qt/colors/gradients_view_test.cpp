#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <memory>

#include "common/core/gradient.h"
#include "common/qt/colors/gradients_model.h"
#include "common/qt/colors/gradients_view.h"

namespace {

class GradientsStrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mModel = std::make_unique<GradientsModel>(QDir(mDir.path()));
        for (int i = 0; i < 3; ++i)
            mModel->AddGradient(Gradient(QColor(80 * i, 40, 40)), false);
        mView.SetModel(mModel.get());
        mView.resize(200, 40);
        mView.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mView));
    }
    QPoint Centre(int row) const { return mView.visualRect(mModel->index(row, 0)).center(); }

    QTemporaryDir mDir;
    std::unique_ptr<GradientsModel> mModel;
    GradientsView mView;
};

} // namespace

TEST_F(GradientsStrip, ClickOnOneItemTellsItsRowOnce)
{
    QSignalSpy changed(&mView, &GradientsView::SelectionChanged);
    QWidget* viewport = mView.viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, Centre(1));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 1);
    EXPECT_EQ(mView.GetSelectedRow(), 1);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, Centre(1)); // the selected one again
    EXPECT_EQ(changed.count(), 2);

    changed.clear();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, Centre(0));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, Centre(2));
    QPoint const empty(mView.visualRect(mModel->index(2, 0)).right() + 20, Centre(0).y());
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, empty);
    QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, Centre(0));
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(GradientsStrip, PreviewsAreIconSizedAndArrowKeysDoNotMove)
{
    EXPECT_EQ(mView.iconSize(), QSize(40, 14));
    EXPECT_EQ(mView.GetItemPixmap(mModel->index(0, 0)).size(), QSize(40, 14));
    GradientsView bare;
    EXPECT_TRUE(bare.GetItemPixmap(QModelIndex()).isNull());
    EXPECT_EQ(bare.GetSelectedRow(), -1);

    mView.setCurrentIndex(mModel->index(1, 0));
    for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp,
                    Qt::Key_PageDown}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&mView, &press);
        EXPECT_EQ(mView.currentIndex().row(), 1) << key;
        EXPECT_EQ(mView.GetSelectedRow(), 1) << key;
    }
}

TEST_F(GradientsStrip, ScrollBarOnlyWhenTheLastItemDoesNotFit)
{
    EXPECT_EQ(mView.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    mView.resize(45, 20);
    QTest::qWait(1);
    EXPECT_EQ(mView.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    mView.resize(300, 60);
    QTest::qWait(1);
    EXPECT_EQ(mView.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}
