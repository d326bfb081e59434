#include "common/painter/aquarelle_painting_thread.h"

#include <QMutexLocker>

#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/painter_interface.h"

AquarellePaintingThread::AquarellePaintingThread(PainterInterface* painter, QObject* parent)
    : PaintingThread(painter, parent)
{
    mName = "AquarellePaintingThread";
    mMutex.mName = "AquarellePaintingThreadMutex";
}

AquarellePaintingThread::~AquarellePaintingThread()
{
    WaitForStop();
}

void AquarellePaintingThread::RequestRepaint(bool first, int layerId, bool callerFlag)
{
    if (!mpPainter || !mpPainter->IsArtworkInitialized())
        return;
    QMutexLocker lock(&mMutex);
    PaintingThread::RequestRepaint(first, layerId, callerFlag);
}

void AquarellePaintingThread::ResumeProcessing()
{
    QMutexLocker lock(&mMutex);
    PaintingThread::ResumeProcessing();
}

void AquarellePaintingThread::run()
{
    for (;;) {
        QMutexLocker lock(&mMutex);
        LayerManager* const layers = mpPainter ? mpPainter->GetLayerManager() : nullptr;
        if (!layers || !dynamic_cast<LayerBitmap*>(layers->GetFirstLayerOfType(LayerType::CORONA))) {
            mRestartRequested = false;
            mStopRequested = false;
            MarkLeaving();
            return;
        }
        mRestartRequested = false;
        emit RepaintStarted();
        lock.unlock();
        lock.relock();
        if (!mRestartRequested)
            emit RepaintFinished(true, mCallerFlag, false);
        if (!ShouldRepaintAgain())
            return;
    }
}
