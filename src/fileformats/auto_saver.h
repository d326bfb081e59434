#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct ArtworkSnapshot;
class PainterInterface;
class QImage;

// The one safety copy of the artwork, offered at the next start when the
// program did not end normally. It is an ordinary artwork document at
// GetFilePath, written before an artwork resize and, while the artwork has
// changes the copy does not hold, in the background: once the interval has
// passed since the first such change and the pen has been up for a moment.
class AutoSaver
{
public:
    using Clock = std::chrono::steady_clock;

    static AutoSaver& GetInstance();

    // Writes the artwork to GetFilePath with the painter paused, replacing an
    // earlier copy only once the new one is complete. Nothing without a
    // painter; a failure is dropped silently.
    void Save();
    bool Exists() const;
    // Deletes the copy, then the AutoSave folder when that is empty; folders
    // above it are left alone. A background copy still being written is
    // dropped, and the changes so far count as held.
    void Remove();

    // The user data folder + "/AutoSave", and the copy in it, "AutoSave.vel".
    QString GetFolder() const;
    QString GetFilePath() const;

    // Any thread: the artwork has changed.
    void NoteChange(Clock::time_point now = Clock::now());
    // Painter thread, between passes (the main window calls it every few
    // hundred milliseconds) with the painter and whether a stroke is being
    // painted or a button held: takes a snapshot of the painter's artwork
    // and starts writing it in the background when a copy is due. Returns
    // whether it did.
    bool Poll(PainterInterface* painter, bool strokeInProgress, Clock::time_point now = Clock::now());
    // Blocks until the background copy being written, if any, is done; on
    // the thread that polls, or once polls have ended.
    void WaitForCopy();
    // Whether a background copy is being written now.
    bool IsWritingCopy() const { return mWriting.load(); }

    // The time from the first change not held in a copy to the copy: the
    // seconds in VELLORA_AUTOSAVE_SECONDS when that is a positive number,
    // otherwise two minutes.
    static Clock::duration DefaultInterval();

    // The window's painter, whose artwork the copies hold from now on, with
    // its save image. Changes noted before belong to an artwork that is gone
    // (a window closed in the same process) and are dropped, so no copy of
    // the new artwork is taken for them.
    void Attach(PainterInterface* painter, std::function<QImage*()> saveImage);
    // The painter is going: when it is the attached one, nothing is copied
    // from it any more and its changes are dropped.
    void Detach(PainterInterface* painter);

    // Not owned; set through Attach by the main window once the painter core exists.
    PainterInterface* mpPainter = nullptr;
    // The painter's save image (the scratch image of the artwork writer);
    // while it is unset or gives null, a save makes one of the canvas size.
    std::function<QImage*()> mSaveImage;

    Clock::duration mInterval = DefaultInterval();
    // How long the pen must have been up before a copy is taken.
    Clock::duration mPenUpDelay = std::chrono::milliseconds(1500);

    AutoSaver() = default;
    // Removes the copy: the program ended normally.
    ~AutoSaver();

    AutoSaver(AutoSaver const&) = delete;
    AutoSaver& operator=(AutoSaver const&) = delete;

private:
    // Whether the copy's folder and file are no links and the folder lies in
    // the data folder.
    bool TargetIsSafe() const;
    void WriteCopy(std::shared_ptr<ArtworkSnapshot> snapshot, unsigned generation);

    // Guards the fields below and the rename of a finished copy, so that a
    // removal never races a background copy into place.
    mutable std::mutex mMutex;
    bool mChanged = false;
    Clock::time_point mFirstChange;
    Clock::time_point mLastBusy;
    unsigned mGeneration = 0;
    // The background work: a copy being written, or buffers being made.
    std::thread mWriter;
    // Buffers for the next copy, made in the background; only the polling
    // thread touches them while no background work runs.
    std::unique_ptr<ArtworkSnapshot> mBuffers;
    std::atomic<bool> mWriting{false};
};
