#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <vector>

#include "common/core/messages.h"
#include "test_support.h"

// Collects the messages shown while it lives instead of opening boxes, and
// puts back the previous sink afterwards.
class MessageCapture
{
public:
    struct Message
    {
        MessageKind kind;
        QString title;
        QString text;
    };

    MessageCapture()
    {
        mPrevious = set_message_sink([this](MessageKind kind, QString const& title, QString const& text) {
            QMutexLocker lock(&mMutex);
            mMessages.push_back({kind, title, text});
        });
    }

    ~MessageCapture() { set_message_sink(mPrevious); }

    MessageCapture(MessageCapture const&) = delete;
    MessageCapture& operator=(MessageCapture const&) = delete;

    std::vector<Message> Messages() const
    {
        QMutexLocker lock(&mMutex);
        return mMessages;
    }

    // Runs the GUI event loop until count messages have arrived.
    bool WaitFor(std::size_t count, int timeout_ms = 5000)
    {
        return process_events_until([&] { return Messages().size() >= count; }, timeout_ms);
    }

private:
    mutable QMutex mMutex;
    std::vector<Message> mMessages;
    MessageSink mPrevious;
};
