#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>

#include "common/qt/toolkit/dialog_processing.h"
#include "test_support.h"

TEST(DialogProcessing, NonCancelableDialogIgnoresCloseRequestsAndFinishClosesItASecondLater)
{
    DialogProcessing dialog;
    EXPECT_EQ(dialog.size(), QSize(400, 98));
    EXPECT_EQ(dialog.windowTitle(), "Processing...");
    int canceled = 0;
    QObject::connect(&dialog, &DialogProcessing::Canceled, [&] { ++canceled; });
    bool closeIgnored = false;
    bool sawFinishText = false;
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_FALSE(dialog.IsCancelVisible());
        EXPECT_EQ(dialog.GetLabelText(0), "Saving");
        EXPECT_EQ(dialog.windowTitle(), "Save");
        QCloseEvent close;
        QCoreApplication::sendEvent(&dialog, &close);
        closeIgnored = !close.isAccepted() && dialog.isVisible();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &escape);
        dialog.SetMaximum(10);
        dialog.AddProgress(4);
        dialog.AddProgress(3);
        EXPECT_EQ(dialog.GetProgress(), 7);
        dialog.Finish();
        sawFinishText = dialog.GetLabelText(0) == "Saved";
    });
    dialog.Show("Save", "Saving", "Saved", false);
    EXPECT_TRUE(closeIgnored);
    EXPECT_TRUE(sawFinishText);
    EXPECT_EQ(canceled, 0); // Esc changes nothing for work that cannot be cancelled
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.GetLabelText(0), "Processing...");

    // A new Show starts the bar again.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(dialog.GetProgress(), 0);
        EXPECT_TRUE(dialog.IsCancelVisible());
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &escape);
        EXPECT_TRUE(dialog.isVisible()) << "Esc only reports";
        QCloseEvent close;
        QCoreApplication::sendEvent(&dialog, &close); // cancelable: honoured
    });
    dialog.Show("Render", "Rendering", "Done", true);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(canceled, 1);
}

// The canvas reuses one dialog: the close a Finish set off for one piece of
// work closed the next one shown within that second.
TEST(DialogProcessing, AShowWithinASecondOfFinishStaysOpen)
{
    DialogProcessing dialog;
    QTimer::singleShot(0, &dialog, [&] { dialog.Finish(); });
    dialog.Show("First", "One", "Done", false);
    EXPECT_FALSE(dialog.isVisible());

    bool stillOpen = false;
    QTimer::singleShot(0, &dialog, [&] {
        dialog.Finish();
        // The second piece of work starts at once, in a nested run.
        QTimer::singleShot(0, &dialog, [&] {
            QTimer::singleShot(1400, &dialog, [&] {
                stillOpen = dialog.isVisible();
                dialog.close();
            });
            dialog.Show("Second", "Two", "Done", false);
        });
    });
    dialog.Show("First", "One", "Done", false);
    EXPECT_TRUE(stillOpen);
}
