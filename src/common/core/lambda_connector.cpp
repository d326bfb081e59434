#include "common/core/lambda_connector.h"

#include <QThread>

namespace {

QObject* parent_for(QObject* sender)
{
    return sender && sender->thread() == QThread::currentThread() ? sender : nullptr;
}

} // namespace

LambdaConnectorHelper::LambdaConnectorHelper(QObject* sender, char const* signal, std::function<void()> function)
    : QObject(parent_for(sender))
    , mSignal(signal)
    , mFunction(std::move(function))
{
    if (!sender)
        return;
    mConnected = bool(QObject::connect(sender, signal, this, SLOT(trigger())));
    // Without a parent nothing would ever delete the helper.
    if (!parent())
        QObject::connect(sender, &QObject::destroyed, this, &QObject::deleteLater);
}

LambdaConnectorHelper* LambdaConnectorHelper::Connect(QObject* sender, char const* signal,
                                                      std::function<void()> function)
{
    return new LambdaConnectorHelper(sender, signal, std::move(function));
}

void LambdaConnectorHelper::trigger()
{
    if (mFunction)
        mFunction();
}
