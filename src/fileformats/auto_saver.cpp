#include "fileformats/auto_saver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <exception>
#include <utility>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "common/core/data_folder_write.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/tools/painter_interface.h"
#include "common/core/paths.h"
#include "fileformats/file_format_aquarelle.h"
#include "fileformats/replacing_file.h"
#include "parameters/painter_pause_guard.h"

AutoSaver& AutoSaver::GetInstance()
{
    static AutoSaver instance;
    return instance;
}

AutoSaver::~AutoSaver()
{
    Remove();
    WaitForCopy();
}

QString AutoSaver::GetFolder() const { return get_data_location() + "/AutoSave"; }

QString AutoSaver::GetFilePath() const { return GetFolder() + "/AutoSave." + FileFormatAquarelle::GetExtension(); }

AutoSaver::Clock::duration AutoSaver::DefaultInterval()
{
    bool ok = false;
    double const seconds = qEnvironmentVariable("VELLORA_AUTOSAVE_SECONDS").toDouble(&ok);
    if (ok && seconds > 0.0 && seconds < 24.0 * 3600.0)
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    return std::chrono::minutes(2);
}

bool AutoSaver::TargetIsSafe() const
{
    // Checked in the background, where a box on every interval would only
    // nag: the copy that cannot be written waits for the next.
    return folder_write_refusal(GetFilePath(), GetFolder()).isEmpty();
}

void AutoSaver::Save()
{
    if (!mpPainter)
        return;
    PainterPauseGuard pause(mpPainter);
    try {
        QDir().mkpath(GetFolder());
        if (!folder_write_allowed(GetFilePath(), GetFolder()))
            return;
        QImage* scratch = mSaveImage ? mSaveImage() : nullptr;
        QImage own;
        if (!scratch) {
            Canvas* const canvas = mpPainter->GetCanvas();
            if (canvas)
                own = QImage(canvas->GetWidth(), canvas->GetHeight(), QImage::Format_ARGB32);
            scratch = &own;
        }
        FileFormatAquarelle(mpPainter).Save(GetFilePath(), scratch);
    } catch (std::exception const&) {
        // The resize goes on without a copy.
    }
}

bool AutoSaver::Exists() const { return QFileInfo::exists(GetFilePath()); }

void AutoSaver::Remove()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // A background copy that has not been renamed yet is not.
        ++mGeneration;
        mChanged = false;
        QFile::remove(GetFilePath());
    }
    QDir().rmdir(GetFolder());
}

void AutoSaver::Attach(PainterInterface* painter, std::function<QImage*()> saveImage)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mChanged = false;
    }
    mpPainter = painter;
    mSaveImage = std::move(saveImage);
}

void AutoSaver::Detach(PainterInterface* painter)
{
    if (!painter || mpPainter != painter)
        return;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mChanged = false;
    }
    mpPainter = nullptr;
    mSaveImage = nullptr;
}

void AutoSaver::NoteChange(Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mChanged) {
        mChanged = true;
        mFirstChange = now;
    }
    mLastBusy = now;
}

bool AutoSaver::Poll(PainterInterface* painter, bool strokeInProgress, Clock::time_point now)
{
    if (!painter)
        return false;
    if (strokeInProgress) {
        std::lock_guard<std::mutex> lock(mMutex);
        mLastBusy = now;
        return false;
    }
    unsigned generation = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mChanged || mWriting.load() || now - mFirstChange < mInterval || now - mLastBusy < mPenUpDelay)
            return false;
        generation = mGeneration;
    }
    if (mWriter.joinable())
        mWriter.join();
    std::shared_ptr<ArtworkSnapshot> snapshot;
    try {
        FileFormatAquarelle const format(painter);
        SnapshotShape const shape = format.GetSnapshotShape();
        if (!mBuffers || mBuffers->shape != shape) {
            // Making the buffers touches every page of them: in the
            // background, so that the copy in a later poll only copies.
            mBuffers.reset();
            mWriting.store(true);
            mWriter = std::thread([this, shape] {
                try {
                    mBuffers = std::make_unique<ArtworkSnapshot>(shape);
                } catch (std::exception const&) {
                    // No memory for a copy now; the next poll asks again.
                }
                mWriting.store(false);
            });
            return false;
        }
        snapshot = format.TakeSnapshot(std::move(mBuffers));
        if (!snapshot)
            return false;
    } catch (std::exception const&) {
        // No artwork to copy: the next poll tries again.
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Changes from here on are the next copy's.
        mChanged = false;
    }
    mWriting.store(true);
    mWriter = std::thread([this, snapshot, generation] { WriteCopy(snapshot, generation); });
    return true;
}

void AutoSaver::WriteCopy(std::shared_ptr<ArtworkSnapshot> snapshot, unsigned generation)
{
#ifdef _OPENMP
    // One thread beside the painter's passes, so that they keep their cores.
    omp_set_num_threads(1);
#endif
    bool written = false;
    try {
        QDir().mkpath(GetFolder());
        if (TargetIsSafe()) {
            Image const* const canvas = snapshot->content.canvas;
            QImage scratch(canvas->mWidth, canvas->mHeight, QImage::Format_ARGB32);
            FileFormatAquarelle::SaveSnapshot(*snapshot, GetFilePath(), &scratch, [this, generation](ReplacingFile& file) {
                std::lock_guard<std::mutex> lock(mMutex);
                if (generation != mGeneration || !TargetIsSafe())
                    return false;
                return file.Commit();
            });
            written = true;
        }
    } catch (std::exception const&) {
        // The copy stays as it was; the changes wait for the next one.
    }
    snapshot.reset();
    if (!written) {
        std::lock_guard<std::mutex> lock(mMutex);
        if (generation == mGeneration && !mChanged) {
            mChanged = true;
            mFirstChange = Clock::now();
        }
    }
    mWriting.store(false);
}

void AutoSaver::WaitForCopy()
{
    if (mWriter.joinable())
        mWriter.join();
}
