#include "parameters/owning_thread.h"

#include <QObject>
#include <QThread>
#include <QtGlobal>

#include <atomic>

namespace owning_thread {

namespace {

void fatal(char const* where)
{
    qFatal("%s called on thread %p, not on the thread it belongs to", where,
           static_cast<void*>(QThread::currentThread()));
}

std::atomic<Handler>& handler()
{
    static std::atomic<Handler> current{&fatal};
    return current;
}

} // namespace

Handler SetViolationHandler(Handler replacement)
{
    return handler().exchange(replacement ? replacement : &fatal);
}

bool Check(QObject const* object, char const* where)
{
    if (!object || QThread::currentThread() == object->thread())
        return true;
    handler().load()(where);
    return false;
}

} // namespace owning_thread
