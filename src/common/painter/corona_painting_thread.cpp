#include "common/painter/corona_painting_thread.h"

#include <QMutexLocker>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "common/painter/images/color_mix_mode.h"
#include "common/painter/images/image.h"
#include "common/painter/images/image_effects.h"
#include "common/painter/images/image_one_frame.h"
#include "common/painter/images/image_one_frame_float.h"
#include "common/painter/images/palette.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/corona_fields.h"
#include "common/painter/layers/layer_corona.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/brush_corona.h"
#include "common/painter/tools/painter_interface.h"
#include "common/painter/viewport/viewport.h"
#include "common/core/color_qt.h"
#include "parameters/parameter_bool.h"
#include "parameters/parameter_enum.h"
#include "parameters/parameter_number.h"
#include "parameters/scoped_guard.h"

namespace {

namespace PassIds = CoronaFieldsParameterIds;

bool read_bool(CoronaFields const& fields, PassIds::Enum id)
{
    return fields.mpParameters->GetBool(id)->mValue;
}

float read_float(CoronaFields const& fields, PassIds::Enum id)
{
    return fields.mpParameters->GetFloat(id)->mValue;
}

// One update at a time in the process: a second caller skips.
QMutex& update_mutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

CoronaPaintingThread::CoronaPaintingThread(PainterInterface* painter, QObject* parent)
    : PaintingThread(painter, parent)
{
    mName = "CoronaPaintingThread";
    mMutex.mName = "CoronaPaintingThreadMutex";
}

CoronaPaintingThread::~CoronaPaintingThread()
{
    // run uses this class's members: stopped before they go.
    WaitForStop();
}

int CoronaPaintingThread::UpdateInterval(int count, int width, int height)
{
    double const v = std::pow(double(count), 0.7) * std::sqrt(double(width) * double(height) * 0.000001) * 0.5;
    return std::max(1, int(v));
}

LayerCorona* CoronaPaintingThread::FirstCoronaLayer() const
{
    LayerManager* const layers = mpPainter ? mpPainter->GetLayerManager() : nullptr;
    return layers ? dynamic_cast<LayerCorona*>(layers->GetFirstLayerOfType(LayerType::CORONA)) : nullptr;
}

void CoronaPaintingThread::RequestRepaint(bool first, int layerId, bool callerFlag)
{
    if (!mpPainter || !mpPainter->IsArtworkInitialized())
        return;
    QMutexLocker lock(&mMutex);
    mContinuing = false;
    mContinueRequested = false;
    mFromScratch = true;
    PaintingThread::RequestRepaint(first, layerId, callerFlag);
}

void CoronaPaintingThread::ResumeProcessing()
{
    QMutexLocker lock(&mMutex);
    mFromScratch = false;
    if (!IsProcessingTimerPending()) {
        mContinueRequested = false;
        mContinuing = false;
    }
    PaintingThread::ResumeProcessing();
}

void CoronaPaintingThread::ApplySceneChange(std::function<void()> const& change, bool restartTimer)
{
    if (!mpPainter || !mpPainter->IsArtworkInitialized())
        return;
    QMutexLocker lock(&mMutex);
    bool stopped = false;
    if (!mContinuing && !mContinueRequested && IsWorking()) {
        lock.unlock();
        WaitForStop();
        lock.relock();
        stopped = true;
        if (restartTimer)
            RestartProcessingTimer();
    } else if (restartTimer && IsProcessingTimerPending()) {
        RestartProcessingTimer();
    }
    mEvents.Add(change, true);
    mContinueRequested = stopped ? bool(mProcessingTimerPending) : true;
    if (LayerCorona* const layer = FirstCoronaLayer()) {
        mFromScratch = layer->mIterations == 0;
        PaintingThread::RequestRepaint(true, layer->GetId(), false);
    }
}

void CoronaPaintingThread::ClearScene()
{
    PainterInterface* const painter = mpPainter;
    ApplySceneChange(
        [this, painter] {
            if (ImageOneFrame* const frame = painter->GetImageOneFrame())
                frame->Clear();
            if (LayerCorona* const layer = FirstCoronaLayer())
                layer->mIterations = 0;
        },
        false);
}

void CoronaPaintingThread::ExecStopped(std::function<void()> const& change)
{
    if (!IsWorking()) {
        change();
        return;
    }
    WaitForStop();
    change();
    ResumeProcessing();
}

void CoronaPaintingThread::SetColor(ColorA8 const& colour)
{
    if (colour == mColor)
        return;
    mColor = colour;
    mColorChangedCallbacks.Process("", colour);
}

void CoronaPaintingThread::AddColorChangedCallback(QThread* target, std::function<void(ColorA8)> const& function,
                                                   bool callNow)
{
    mColorChangedCallbacks.Add("", target, function, callNow, mColor);
}

void CoronaPaintingThread::Update()
{
    if (!mpPainter || !mpPainter->IsArtworkInitialized())
        return;
    QMutex& serial = update_mutex();
    if (!serial.tryLock())
        return;
    ScopedGuard release([&serial] { serial.unlock(); });
    if (Palette* const palette = mpPainter->GetPalette())
        palette->Update();
    LayerCorona* const layer = FirstCoronaLayer();
    LayerManager* const layers = mpPainter->GetLayerManager();
    Canvas* const canvas = mpPainter->GetCanvas();
    if (!layer || !layers || !canvas)
        return;
    CoronaFields const& fields = *layer->mpCoronaFields;
    bool const tint = read_bool(fields, PassIds::DO_TINT);
    bool const glow = read_bool(fields, PassIds::DO_GLOW);
    bool const blur = read_bool(fields, PassIds::DO_BLUR);
    float const glowStrength = read_float(fields, PassIds::GLOW_STRENGTH);
    int const glowRadius = int(std::lround(read_float(fields, PassIds::GLOW_RADIUS)));
    int const blurRadius = int(std::lround(read_float(fields, PassIds::BLUR_RADIUS)));
    BrushCorona* const brush = mpPainter->GetBrushCorona();
    bool const quality = !brush || brush->mHighQuality;

    // The painter's tick composites under this lock too. Whoever waits for
    // this thread to stop may hold it: a stop request ends the wait.
    QMutex* const mainLoop = mpPainter->GetMainLoopMutex();
    if (mainLoop)
        while (!mainLoop->tryLock(20))
            if (mStopRequested)
                return;
    ScopedGuard unlock([mainLoop] {
        if (mainLoop)
            mainLoop->unlock();
    });
    if (quality) {
        Image* const picture = layer->mpImage;
        // The effects act on the simulated frame drawn afresh: applied to the
        // picture the last update left, glow and blur would build up pass
        // after pass, and the same frame would never come out the same.
        if (picture && DrawSimulatedFrame(picture, read_float(fields, PassIds::OPACITY))) {
            // An effect left off gives its memory back.
            if (glow)
                ImageEffects::Glow(picture, glowStrength, glowRadius);
            else
                ImageEffects::Glow(nullptr, 0.0f, 0);
            if (blur)
                ImageEffects::FastBlur(picture, blurRadius);
            else
                ImageEffects::FastBlur(nullptr, 0);
            if ((glow || blur) && picture->mWidth > 0 && picture->mHeight > 0)
                picture->Update(BoundingBox<int>(0, 0, picture->mWidth - 1, picture->mHeight - 1));
        }
        layers->Update(true);
        layers->UpdateLayer(layer);
    }
    QMutexLocker pixels(&canvas->mMutex);
    Image* const image = canvas->GetImage();
    if (!image)
        return;
    BoundingBox<int> const whole(0, 0, image->mWidth - 1, image->mHeight - 1);
    // The layer's own overlay, which it builds from its tint settings.
    Image* const overlay = layer->mpTintImage.get();
    if (tint && overlay && overlay->mWidth == image->mWidth && overlay->mHeight == image->mHeight)
        image->Mix_BBox(overlay, ColorMixMode::ADDITIVE, whole);
    image->Update(whole);
}

bool CoronaPaintingThread::DrawSimulatedFrame(Image* picture, float opacity)
{
    BrushCorona* const brush = mpPainter->GetBrushCorona();
    auto* const frame = brush ? dynamic_cast<ImageOneFrameFloat*>(brush->mpImageOneFrame) : nullptr;
    if (!frame || frame->mWidth != picture->mWidth || frame->mHeight > picture->mHeight)
        return false;
    // No setting shapes the alpha curve or the palette's spread: the middle
    // of each range.
    constexpr float kAlphaCurve = 0.5f;
    constexpr float kPaletteRange = 0.5f;
    return !frame->DrawOnImageEx(picture, ImageOneFrameMixMode::NORMAL, true, opacity, kAlphaCurve, kPaletteRange)
                .IsEmpty();
}

void CoronaPaintingThread::run()
{
    for (;;) {
        QMutexLocker lock(&mMutex);
        Viewport* const viewport = mpPainter->GetViewport();
        AffineTransformMapper const view = viewport ? viewport->GetTransforms().forward : AffineTransformMapper();
        LayerCorona* const layer = FirstCoronaLayer();
        BrushCorona* const brush = mpPainter->GetBrushCorona();
        if (!layer || !brush) {
            mRestartRequested = false;
            mStopRequested = false;
            MarkLeaving();
            return;
        }
        mRestartRequested = false;
        bool const continuing = mContinueRequested;
        mContinueRequested = false;
        mContinuing = continuing;
        bool const fromScratch = mFromScratch;
        CoronaFields* const fields = layer->mpCoronaFields.get();
        {
            PaletteSettings& settings = fields->mPaletteSettings;
            Gradient gradient = settings.mGradient;
            try {
                gradient = mpPainter->GetGradient();
            } catch (std::bad_function_call const&) {
                // No colour panel: the layer keeps its own gradient.
            }
            QColor basic = settings.mGradient.mColors.empty() ? QColor(Qt::white) : settings.mGradient.mColors[4];
            bool useGradient = settings.mUseGradient;
            int target = settings.mTargetColor;
            if (Palette* const palette = mpPainter->GetPalette()) {
                // The parameters, not the mirrors: those belong to the painter thread.
                basic = color_to_qcolor(palette->GetRequestedBasicColor());
                useGradient = palette->mParameters.GetBool(PaletteParameterIds::USE_GRADIENT)->mValue;
                target = palette->mParameters.GetEnum(PaletteParameterIds::GRADIENT_TARGET_COLOR)->mValue;
            }
            settings.Set(gradient, basic, useGradient, target);
        }
        bool quality = brush->mHighQuality;
        if (!continuing)
            emit RepaintStarted();
        lock.unlock();

        brush->mpCoronaFields = fields;
        if (fromScratch) {
            brush->Reset();
            // What the last pass accumulated goes too: a frame rendered
            // again from scratch comes out as it did the first time.
            if (brush->mpImageOneFrame)
                brush->mpImageOneFrame->Clear();
            layer->mIterations = 0;
            std::srand(unsigned(fields->mSeed));
        }
        if (!continuing) {
            if (layer->mIterations > 0) {
                brush->Start();
            } else {
                brush->StartDrawing();
                brush->StartDrawingInternal(view);
            }
        }
        ParameterInt* const target = fields->mpParameters->GetInt(PassIds::TARGET_ITERATIONS);
        ParameterBool* const override = fields->mpParameters->GetBool(PassIds::TARGET_ITERATIONS_OVERRIDE);
        override->mValue = layer->mIterations >= target->mValue;
        override->OnChange();

        int const width = layer->mpImage ? layer->mpImage->mWidth : 0;
        int const height = layer->mpImage ? layer->mpImage->mHeight : 0;
        int const start = layer->mIterations;
        int countdown = 1;
        for (int index = start;; ++index) {
            int const limit = override->mValue ? INT_MAX : target->mValue;
            // A full pass ends at the target count, also when a scene change
            // in the pass set the count back.
            if (continuing ? index >= start + 1 : layer->mIterations >= limit)
                break;
            quality = brush->mHighQuality;
            {
                QMutexLocker check(&mMutex);
                if ((mRestartRequested || mStopRequested) && layer->mIterations > 0 && !continuing)
                    break;
            }
            mEvents.Process();
            if (continuing) {
                Update();
                countdown = UpdateInterval(layer->mIterations, width, height);
            } else {
                brush->Update(view);
                ++layer->mIterations;
                if (override->mValue)
                    target->SetOutputValue(layer->mIterations);
                bool const due = countdown == 1 || !quality;
                --countdown;
                if (due) {
                    Update();
                    countdown = UpdateInterval(layer->mIterations, width, height);
                }
            }
            emit Progress(int(layer->mIterations));
        }

        // The last update waits for the main-loop lock: not with the thread
        // mutex held, which the painter thread takes to make a request.
        bool ranToTarget, goesOn;
        {
            QMutexLocker check(&mMutex);
            goesOn = mContinueRequested;
            ranToTarget = !goesOn && !mRestartRequested && !mStopRequested;
        }
        if (!goesOn)
            brush->StopDrawing();
        if (ranToTarget)
            Update();
        lock.relock();
        if (mContinueRequested)
            mRestartRequested = true;
        else if (!mRestartRequested && !mStopRequested)
            mStopRequested = true; // ran to its target: no closing pass follows
        if (!mRestartRequested)
            emit RepaintFinished(quality, mCallerFlag, false);
        if (!ShouldRepaintAgain())
            return;
    }
}
