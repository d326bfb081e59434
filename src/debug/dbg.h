#pragma once

#include <QString>
#include <QMutex>
#include <atomic>
#include <chrono>
#include <unordered_map>

// The process-wide debug singleton: the zero point of elapsed-time texts and
// the small per-thread numbers of debug lines.
class Dbg
{
public:
    static Dbg& GetInstance();

    // Seconds since the instance was made, "%1" with width 6, 2 decimals, '0' fill.
    static QString GetElapsedTimeString();
    float GetElapsedSeconds() const;

    // 0 for the first thread that asks, then 1, 2, ... in order of first use.
    static int GetLocalThreadId();

    // Set once the instance has been destroyed at exit; writers test it first.
    static bool IsDestroyed() { return sDestroyed.load(); }

    // The debug statistics and lines, the timing lines with them; on unless
    // switched off ("-disable-debug").
    bool IsEnabled() const;
    void SetEnabled(bool on);

    bool ThreadNumbersEnabled() const { return mThreadNumbers.load(); }
    void SetThreadNumbersEnabled(bool on) { mThreadNumbers = on; }

    ~Dbg();

private:
    Dbg();
    Dbg(Dbg const&) = delete;
    Dbg& operator=(Dbg const&) = delete;

    std::atomic<bool> mThreadNumbers{true};
    std::chrono::steady_clock::time_point mStart;
    std::unordered_map<void*, int> mThreadIds;
    // Guards the thread numbers only, and is never held while another lock
    // is taken: debug lines ask for a number with the stream's lock held.
    QMutex mMutex;

    static std::atomic<bool> sDestroyed;
};
