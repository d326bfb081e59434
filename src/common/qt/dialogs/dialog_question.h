#pragma once

#include <QDialog>
#include <QMap>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

// A modal question with up to three answers, Yes, No and Cancel, each also
// reachable by its initial letter. The caller chooses the buttons, the
// default one and, optionally, other captions, runs the dialog and reads
// the answer: 1 Yes, 2 No, anything else (0 when closed without a button)
// counts as Cancel. GUI thread.
class DialogQuestion : public QDialog
{
    Q_OBJECT

public:
    enum Button
    {
        Yes = 1,
        No = 2,
        Cancel = 4,
    };

    // buttons: a bitwise or of Button values. defaultButton: one Button; a
    // button not added, or any other value, leaves no default. A caption
    // that is missing or empty keeps the button's own.
    DialogQuestion(QString const& title, QString const& text, int buttons, int defaultButton, QWidget* parent,
                   QMap<DialogQuestion::Button, QString> const& captions = {});

    // Runs the dialog modally, unless an answerer is installed, which then
    // answers in its place; returns the answer.
    int Ask();
    int GetResult() const { return mResult; }

    QString GetText() const;
    // The button, or null when it was not added.
    QPushButton* GetButton(Button button) const;

    // Answers every question asked with Ask instead of the user, so that
    // code asking can run without anyone at the screen (tests). An empty
    // function removes it. Returns the one it replaces.
    using Answerer = std::function<int(DialogQuestion const& question)>;
    static Answerer SetAnswerer(Answerer answerer);

public slots:
    void handleYesClick();
    void handleNoClick();
    void handleCancelClick();

private:
    void AddButton(Button button, QMap<DialogQuestion::Button, QString> const& captions, char const* slot);

    int mResult = 0;
    QMap<DialogQuestion::Button, QString> mCaptions;
    QMap<DialogQuestion::Button, QPushButton*> mButtons;
    QLabel* mpQuestion = nullptr;
};
