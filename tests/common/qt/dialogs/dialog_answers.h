#pragma once

#include <QStringList>

#include "common/core/messages.h"
#include "common/qt/dialogs/dialog_question.h"

// Answers every question a dialog asks with `answer` and keeps what a test
// was asked ("title|text") and told (each message's text); the answerer and
// message sink it replaced come back with its end.
class DialogAnswers
{
public:
    DialogAnswers()
    {
        mPreviousAnswerer = DialogQuestion::SetAnswerer([this](DialogQuestion const& q) {
            questions << q.windowTitle() + "|" + q.GetText();
            return answer;
        });
        mPreviousSink = set_message_sink([this](MessageKind, QString const&, QString const& text) { messages << text; });
    }
    ~DialogAnswers()
    {
        DialogQuestion::SetAnswerer(mPreviousAnswerer);
        set_message_sink(mPreviousSink);
    }
    DialogAnswers(DialogAnswers const&) = delete;
    DialogAnswers& operator=(DialogAnswers const&) = delete;

    int answer = DialogQuestion::Yes;
    QStringList questions;
    QStringList messages;

private:
    DialogQuestion::Answerer mPreviousAnswerer;
    MessageSink mPreviousSink;
};
