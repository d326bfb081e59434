#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A FIFO planted where a reader expects a file. ReturnsUnreleased runs the
// read and, should it still be running after the limit, releases it: opening
// the FIFO for writing lets a waiting open return, closing it ends the read.
// So a reader that waits on the FIFO fails its test instead of hanging it.
class PlantedFifo
{
public:
    explicit PlantedFifo(QString const& path) : mPath(path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        mPlanted = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    }

    ~PlantedFifo()
    {
        struct stat info;
        if (::lstat(QFile::encodeName(mPath).constData(), &info) == 0 && S_ISFIFO(info.st_mode))
            QFile::remove(mPath);
    }

    bool Planted() const { return mPlanted; }

    // True when read returned within the limit without being released.
    bool ReturnsUnreleased(std::function<void()> const& read,
                           std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
    {
        std::mutex mutex;
        std::condition_variable condition;
        bool done = false;
        bool released = false;
        std::thread guard([&] {
            std::unique_lock<std::mutex> lock(mutex);
            if (condition.wait_for(lock, limit, [&] { return done; }))
                return;
            released = true;
            while (!done) {
                int const fd = ::open(QFile::encodeName(mPath).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
                condition.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; });
            }
        });
        read();
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        condition.notify_all();
        guard.join();
        return !released;
    }

private:
    QString mPath;
    bool mPlanted = false;
};
