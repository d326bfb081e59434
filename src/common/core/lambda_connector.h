#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>

// Runs a function when a signal given in the old string form
// (SIGNAL(triggered()), "2triggered()") fires, on the helper's thread. The
// helper is the sender's child when the sender lives on the creating thread;
// otherwise it has no parent and goes when the sender is destroyed.
class LambdaConnectorHelper : public QObject
{
    Q_OBJECT
public:
    LambdaConnectorHelper(QObject* sender, char const* signal, std::function<void()> function);

    // Makes a helper for the connection; false in IsConnected when the
    // signal does not exist on the sender.
    static LambdaConnectorHelper* Connect(QObject* sender, char const* signal, std::function<void()> function);

    bool IsConnected() const { return mConnected; }
    QByteArray const& GetSignal() const { return mSignal; }

public slots:
    void trigger();

private:
    QByteArray mSignal;
    std::function<void()> mFunction;
    bool mConnected = false;
};
