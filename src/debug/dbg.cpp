#include "debug/dbg.h"

#include <QThread>
#include <iostream>

#include "parameters/diagnostics.h"

std::atomic<bool> Dbg::sDestroyed{false};

Dbg::Dbg() : mStart(std::chrono::steady_clock::now())
{
    // Made before the instance, so it is still there when the instance goes.
    lcDebugLines();
}

Dbg::~Dbg()
{
    if (developer_notes_enabled(lcDebugLines()))
        write_diagnostic(std::cerr, "Dbg destructor");
    sDestroyed = true;
}

bool Dbg::IsEnabled() const { return developer_notes_enabled(); }

void Dbg::SetEnabled(bool on) { set_developer_notes_enabled(on); }

Dbg& Dbg::GetInstance()
{
    static Dbg instance;
    return instance;
}

float Dbg::GetElapsedSeconds() const
{
    auto const ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - mStart).count();
    return float(ns * 1e-9);
}

QString Dbg::GetElapsedTimeString()
{
    if (IsDestroyed())
        return QString("%1").arg(0.0, 6, 'f', 2, QChar('0'));
    return QString("%1").arg(double(GetInstance().GetElapsedSeconds()), 6, 'f', 2, QChar('0'));
}

int Dbg::GetLocalThreadId()
{
    if (IsDestroyed())
        return 0;
    Dbg& d = GetInstance();
    QMutexLocker lock(&d.mMutex);
    void* const key = QThread::currentThreadId();
    auto it = d.mThreadIds.find(key);
    if (it != d.mThreadIds.end())
        return it->second;
    int const id = int(d.mThreadIds.size());
    d.mThreadIds.emplace(key, id);
    return id;
}
