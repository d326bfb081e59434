#include "common/painter/stroke_repaint_thread.h"

#include <QMutexLocker>

#include <algorithm>

#include "common/painter/editors/affine_transform.h"
#include "common/painter/editors/editor_path.h"
#include "common/painter/images/palette.h"
#include "common/painter/layers/layer_editable.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/painter_qt_interface.h"
#include "common/painter/tools/brush_tindra.h"
#include "common/painter/tools/wacom_controller.h"
#include "common/painter/editor.h"
#include "common/painter/viewport/viewport.h"
#include "parameters/scoped_guard.h"

namespace {

QTransform to_qtransform(AffineTransformMapper const& m)
{
    return QTransform(m.m11, m.m12, m.m21, m.m22, m.dx, m.dy);
}

Coord2d<float> map_point(AffineTransformMapper const& m, double x, double y)
{
    return Coord2d<float>(float(m.m11 * x + m.m21 * y + m.dx), float(m.m12 * x + m.m22 * y + m.dy));
}

} // namespace

StrokeRepaintThread::StrokeRepaintThread(PainterQtInterface* painter, QObject* parent)
    : PaintingThread(painter, parent)
    , mpPath(std::make_unique<EditorPath>())
    , mpQtPainter(painter)
{
    mName = "StrokeRepaintThread";
    mMutex.mName = "StrokeRepaintThreadMutex";
}

StrokeRepaintThread::~StrokeRepaintThread()
{
    // run reads mpPath: it ends before the path goes.
    WaitForStop();
}

int StrokeRepaintThread::DraftIterations(int n)
{
    return std::clamp(100 - (n - 1), 1, 100);
}

bool StrokeRepaintThread::CanRestartByStartCall()
{
    return mFinalPass;
}

void StrokeRepaintThread::Repaint(EditorPath const& path, int layerId, bool finishFlag)
{
    if (path.points.empty()) {
        ClearLayer(layerId);
        RefreshLayer(layerId);
        return;
    }
    QMutexLocker lock(&mMutex);
    *mpPath = path;
    RequestRepaint(true, layerId, finishFlag);
}

void StrokeRepaintThread::run()
{
    do {
        bool full = true;
        int layerId = 0;
        bool withSvg = false;
        EditorPath path;
        {
            QMutexLocker lock(&mMutex);
            full = mFinalPass;
            layerId = mLayerId;
            path = *mpPath;
            withSvg = mpSvgOutput != nullptr;
            emit RepaintStarted();
        }
        bool const interrupted = !RunPass(path, full, layerId, withSvg);

        QMutexLocker lock(&mMutex);
        if (interrupted)
            emit Progress(-1, 1, layerId, full);
        emit RepaintFinished(full, mCallerFlag, interrupted);
        if (mpSvgOutput) {
            // Closed before its file goes, so no handle keeps it alive.
            mpSvgOutput->FinishDocument();
            mpSvgOutput->Close();
            if (interrupted)
                mpSvgOutput->RemoveFile();
            mpSvgOutput.reset();
        }
    } while (ShouldRepaintAgain());
}

bool StrokeRepaintThread::RunPass(EditorPath const& path, bool full, int layerId, bool withSvg)
{
    PainterQtInterface* const painter = mpQtPainter;
    BrushTindra* const brush = painter ? painter->GetBrushTindra() : nullptr;
    Mouse* const mouse = painter ? painter->GetMouse() : nullptr;
    LayerManager* const layers = painter ? painter->GetLayerManager() : nullptr;
    if (!brush || !mouse || !layers)
        return true;

    // No painter pass steps the brush or reads the pointer while this one
    // borrows them.
    QMutex* const mainLoop = painter->GetMainLoopMutex();
    if (mainLoop) {
        while (!mainLoop->tryLock(20))
            if (mStopRequested || mRestartRequested)
                return false;
    }
    ScopedGuard const unlock([mainLoop] {
        if (mainLoop)
            mainLoop->unlock();
    });

    AffineTransformParams params;
    if (Viewport* const viewport = painter->GetViewport())
        params = viewport->GetViewParams().Compose(viewport->mGestureMapper);
    params.SetUniformScale(path.viewport_scale);
    AffineTransformMapper const forward = AffineTransformMapper::Forward(params);
    AffineTransformMapper const inverse = AffineTransformMapper::Inverse(params);

    if (!withSvg)
        ClearLayer(layerId);
    Mouse const savedMouse = *mouse;
    ScopedGuard const restore([&] {
        *mouse = savedMouse;
        brush->mFullQuality = true;
    });
    Layer* const layer = layers->GetLayer(layerId);
    int const reportedId = layer ? layer->GetId() : layerId;

    *mouse = Mouse(path.first_frame_mouse, to_qtransform(forward));
    brush->mFullQuality = full;
    brush->mStrings.mStates[3] = StringVec(path.first_frame_string, forward);
    brush->mStrings.mSeed = int(path.string_seed);
    brush->mStrings.Reset();
    brush->mStrings.SeedParticles();
    brush->mStrings.ShiftStates();

    int const n = int(path.points.size());
    for (int i = 0; i < std::min(n, 2); ++i) {
        EditorPoint const& pt = path.points[std::size_t(i)];
        mouse->Move(map_point(forward, pt.x, pt.y));
        brush->mStrings.Restart(int(mouse->mPos.x), int(mouse->mPos.y), int(mouse->mPosPrev.x),
                                int(mouse->mPosPrev.y));
        brush->mStrings.ShiftStates();
    }

    mouse->SetButtons(Mouse::LEFT_BUTTON);
    {
        Editor* const editor = painter->GetEditor();
        int const mode = editor ? editor->GetMode() : 0;
        if (editor)
            editor->SetMode(EditorMode::OFF);
        brush->StartDrawing();
        brush->StartDrawingInternal(forward);
        if (editor)
            editor->SetMode(mode);
    }
    brush->mRepaintIterations = DraftIterations(n);
    brush->mRepaintSubdivisions = 2;

    bool interrupted = false;
    for (int i = 2;; ++i) {
        if (i >= n && !brush->IsDrawing())
            break;
        {
            QMutexLocker lock(&mMutex);
            if (mRestartRequested || mStopRequested) {
                interrupted = true;
                break;
            }
        }
        float pressure = 0;
        if (i < n) {
            EditorPoint const& pt = path.points[std::size_t(i)];
            mouse->Move(map_point(forward, pt.x, pt.y));
            mouse->SetButtons(pt.mbut);
            pressure = pt.pressure;
            if (pt.mbut == 0 && brush->IsDrawing())
                brush->StopDrawing();
        } else {
            brush->StopDrawing();
        }
        if (Palette* const palette = painter->GetPalette())
            palette->Update();
        painter->SetStrokeRepaintEnabled(false);
        {
            ScopedGuard const enable([painter] { painter->SetStrokeRepaintEnabled(true); });
            if (WacomController* const wacom = painter->GetWacomController())
                wacom->ApplyPressure(pressure);
            brush->UpdateParams();
            ++brush->mParamsLockCount;
            ScopedGuard const unlockParams([brush] { --brush->mParamsLockCount; });
            brush->Update(inverse);
        }
        emit Progress(i, n - 1, reportedId, full);
    }

    if (interrupted) {
        brush->StopDrawingInternal();
    } else if (!withSvg) {
        layers->Update(true);
        if (layer)
            layers->UpdateLayer(layer);
    }
    return !interrupted;
}
