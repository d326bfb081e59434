#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "common/qt/timeline/dialog_rendering.h"
#include "test_support.h"

TEST(DialogRendering, TimesReadAsHoursMinutesAndSeconds)
{
    struct Case
    {
        qint64 ms;
        char const* text;
    } const cases[] = {{0, "00:00:00"}, {999, "00:00:00"}, {61000, "00:01:01"}, {3725000, "01:02:05"},
                       {-5, "00:00:00"}, {360000000, "100:00:00"}};
    for (Case const& c : cases)
        EXPECT_EQ(DialogRendering::FormatTime(c.ms), c.text) << c.ms;
}

TEST(DialogRendering, RunsModallyUntilTheProgramClosesItAndTheUserOnlyCancels)
{
    QWidget parent;
    DialogRendering dialog(&parent);
    EXPECT_EQ(dialog.windowTitle(), "Rendering...");
    dialog.SetTimeEstimate([] { return 61000.0f; });
    dialog.SetProgressRange(1, 30);
    dialog.SetProgress(12);
    int canceled = 0;
    QObject::connect(&dialog, &DialogRendering::Canceled, [&canceled] { ++canceled; });
    bool stillOpenAfterTheUser = false;
    QString text, estimated;
    int progress = -1;
    QTimer::singleShot(0, &dialog, [&] {
        text = dialog.GetText();
        progress = dialog.GetProgress();
        estimated = dialog.GetEstimatedText();
        // Esc, the Cancel button and the window's close: a wish, not a close.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
        QCloseEvent byUser;
        QApplication::sendEvent(&dialog, &byUser);
        stillOpenAfterTheUser = dialog.isVisible();
        // Run again while running: no second modal loop, the text is reset.
        dialog.Run("10/30 (frame #10)");
        dialog.close();
    });
    dialog.Run("1/30 (frame #1)");
    EXPECT_EQ(text, "1/30 (frame #1)");
    EXPECT_EQ(progress, 1) << "Run starts at the minimum";
    EXPECT_EQ(estimated, "Estimated: 00:01:01");
    EXPECT_EQ(canceled, 2);
    EXPECT_TRUE(stillOpenAfterTheUser);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.GetText(), "10/30 (frame #10)");
    EXPECT_TRUE(dialog.GetTotalText().startsWith("Total: 00:00:"));
}
