#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "common/qt/dialogs/dialog_question.h"
#include "test_support.h"

namespace {

// The captions of the buttons in the box, in its order.
QStringList captions(DialogQuestion const& dialog)
{
    QStringList result;
    for (QAbstractButton* button : dialog.findChild<QDialogButtonBox*>("buttonBox")->buttons())
        result << button->text();
    result.sort();
    return result;
}

// The button that is the default, by its caption; empty when none is.
QString default_caption(DialogQuestion const& dialog)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->isDefault())
            return button->text();
    return QString();
}

} // namespace

TEST(DialogQuestion, ButtonsDefaultsCaptionsAndInitialKeysAnswerAsAsked)
{
    using Q = DialogQuestion;
    struct Row
    {
        int buttons;
        int defaultButton;
        QMap<Q::Button, QString> captions;
        Qt::Key key;
        QStringList shown;
        QString defaultShown;
        int answer;
    };
    Row const rows[] = {
        {Q::Yes | Q::No, Q::Yes, {}, Qt::Key_N, {"No", "Yes"}, "Yes", Q::No},
        {Q::Yes | Q::No | Q::Cancel, Q::Cancel, {{Q::No, "Discard"}}, Qt::Key_Y, {"Cancel", "Discard", "Yes"}, "Cancel",
         Q::Yes},
        {Q::Yes | Q::No | Q::Cancel, Q::No, {{Q::Yes, ""}}, Qt::Key_C, {"Cancel", "No", "Yes"}, "No", Q::Cancel},
        // A default not among the buttons leaves none; a key of a missing
        // button answers nothing.
        {Q::Yes | Q::No, Q::Cancel, {}, Qt::Key_C, {"No", "Yes"}, "", 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.shown.join(",").toStdString());
        DialogQuestion dialog("Vellora", "Save?", row.buttons, row.defaultButton, nullptr, row.captions);
        EXPECT_EQ(dialog.windowTitle(), "Vellora");
        EXPECT_EQ(dialog.findChild<QLabel*>("lblQuestion")->text(), "Save?");
        EXPECT_EQ(dialog.GetResult(), 0);
        EXPECT_EQ(captions(dialog), row.shown);
        EXPECT_EQ(default_caption(dialog), row.defaultShown);

        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(process_events_until([&] { return dialog.isActiveWindow(); }));
        QTest::keyClick(&dialog, row.key);
        EXPECT_EQ(dialog.GetResult(), row.answer);
        EXPECT_EQ(dialog.isVisible(), row.answer == 0) << "an answer closes the dialog";
    }
}

TEST(DialogQuestion, EscapeClosesWithoutAnAnswerWhichCountsAsCancel)
{
    DialogQuestion dialog("Vellora", "Open?", DialogQuestion::Yes | DialogQuestion::No, DialogQuestion::Yes, nullptr);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(process_events_until([&] { return dialog.isActiveWindow(); }));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.GetResult(), 0);
}

TEST(DialogQuestion, AnInstalledAnswererAnswersInsteadOfTheUserUntilRemoved)
{
    QString seen;
    DialogQuestion::SetAnswerer([&](DialogQuestion const& question) {
        seen = question.GetText();
        return int(DialogQuestion::No);
    });
    DialogQuestion first("Vellora", "Keep it?", DialogQuestion::Yes | DialogQuestion::No, DialogQuestion::Yes, nullptr);
    EXPECT_EQ(first.Ask(), DialogQuestion::No);
    EXPECT_EQ(first.GetResult(), DialogQuestion::No);
    EXPECT_EQ(seen, "Keep it?");
    EXPECT_TRUE(DialogQuestion::SetAnswerer({}));

    // Without one the dialog runs for the user: here it is closed at once.
    DialogQuestion second("Vellora", "Again?", DialogQuestion::Yes, DialogQuestion::Yes, nullptr);
    QTimer::singleShot(0, &second, [&] { second.GetButton(DialogQuestion::Yes)->click(); });
    EXPECT_EQ(second.Ask(), DialogQuestion::Yes);
}
