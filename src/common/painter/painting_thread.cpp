#include "common/painter/painting_thread.h"

#include <QMutexLocker>

#include "common/painter/images/image.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/painter_interface.h"
#include "parameters/scoped_guard.h"

PaintingThread::PaintingThread(PainterInterface* painter, QObject* parent)
    : ThreadBase(parent)
    , mpPainter(painter)
{
}

void PaintingThread::RequestRepaint(bool, int layerId, bool callerFlag)
{
    QMutexLocker lock(&mMutex);
    if (mBlockCount != 0)
        return;
    if (!mpPainter || !mpPainter->IsArtworkInitialized())
        return;
    bool const running = IsWorking();
    if (running && !mRestartRequested)
        mRestartRequested = CanRestartByStartCall();
    mCallerFlag = callerFlag;
    mFinalPass = !running;
    mLayerId = layerId;
    if (LayerManager* const layers = mpPainter->GetLayerManager())
        layers->SelectLayer(layerId, true);
    StartProcessing();
}

void PaintingThread::ResumeProcessing()
{
    StartProcessing();
}

bool PaintingThread::ShouldRepaintAgain()
{
    QMutexLocker lock(&mMutex);
    bool again;
    if (mRestartRequested) {
        again = !mStopRequested;
    } else if (!mFinalPass) {
        mFinalPass = true;
        again = !mStopRequested;
    } else {
        again = false;
    }
    mRestartRequested = false;
    mStopRequested = false;
    if (!again)
        MarkLeaving();
    return again;
}

bool PaintingThread::RefreshLayer(int layerId)
{
    LayerManager* const layers = mpPainter ? mpPainter->GetLayerManager() : nullptr;
    if (!layers)
        return true;
    QMutex* const mainLoop = mpPainter->GetMainLoopMutex();
    if (mainLoop) {
        // Whoever waits for this thread to stop may hold the lock.
        while (!mainLoop->tryLock(20))
            if (mStopRequested)
                return false;
    }
    ScopedGuard unlock([mainLoop] {
        if (mainLoop)
            mainLoop->unlock();
    });
    if (auto* const layer = dynamic_cast<LayerBitmap*>(layers->GetLayer(layerId))) {
        Image* const image = layer->mpImage;
        image->Update({0, 0, image->mWidth - 1, image->mHeight - 1});
        layers->UpdateLayer(layer);
    }
    layers->Update(true);
    return true;
}

void PaintingThread::ClearLayer(int layerId)
{
    LayerManager* const layers = mpPainter ? mpPainter->GetLayerManager() : nullptr;
    if (!layers)
        return;
    if (auto* const layer = dynamic_cast<LayerBitmap*>(layers->GetLayer(layerId)))
        layer->mpImage->Fill(ColorA8(0, 0, 0, 0));
}
