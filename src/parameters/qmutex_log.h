#pragma once

#include <QMutex>
#include <QString>
#include <mutex>

// The program's named lock. Being a QMutex, it works with QMutexLocker,
// QWaitCondition and std::lock; the name is for people reading a debugger or
// a log, locking never looks at it.
//
// Two named mutexes of one kind (two registries, two layers) are taken
// together with std::lock<QMutexLog, QMutexLog>(first, second), never one
// after the other, and released second first. Both being recursive, the two
// may be the same object.
class QMutexLog : public QMutex
{
public:
    QMutexLog(QString const& name, QMutex::RecursionMode mode)
        : QMutex(mode)
        , mName(name)
    {
    }

    QMutexLog(QMutexLog const&) = delete;
    QMutexLog& operator=(QMutexLog const&) = delete;

    // Written only while the owner builds itself, before the mutex is shared.
    QString mName;
};

// Holds two named mutexes of one kind for a scope: takes them together with
// std::lock, first and second in that order of arguments, and releases the
// second first. The two may be the same recursive mutex.
class QMutexLogPairLocker
{
public:
    QMutexLogPairLocker(QMutexLog& first, QMutexLog& second)
        : mFirst(first)
        , mSecond(second)
    {
        std::lock<QMutexLog, QMutexLog>(mFirst, mSecond);
    }

    ~QMutexLogPairLocker()
    {
        mSecond.unlock();
        mFirst.unlock();
    }

    QMutexLogPairLocker(QMutexLogPairLocker const&) = delete;
    QMutexLogPairLocker& operator=(QMutexLogPairLocker const&) = delete;

private:
    QMutexLog& mFirst;
    QMutexLog& mSecond;
};
