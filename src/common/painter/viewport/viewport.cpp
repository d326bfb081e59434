#include "common/painter/viewport/viewport.h"

#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/viewport/viewport_editor_view.h"
#include "common/painter/viewport/viewport_grid.h"
#include "debug/debug_log.h"
#include "parameters/exec_in_thread.h"
#include "settings/settings.h"
#include "parameters/owning_thread.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QPainter>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// A 20 x 20 board of 10-pixel squares, dark at the top left.
QPixmap make_checker_pixmap()
{
    QImage board(20, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            board.setPixel(x, y, (x / 10 + y / 10) % 2 == 0 ? qRgb(102, 102, 102) : qRgb(153, 153, 153));
    return QPixmap::fromImage(board);
}

bool is_identity(AffineTransformParams const& p)
{
    return p.tx == 0 && p.ty == 0 && p.angle == 0 && p.sx == 1 && p.sy == 1 && p.fx >= 0 && p.fy >= 0;
}

// Both ends equal in x and in y, within a relative 1e-12.
bool near_equal(double a, double b)
{
    return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

bool zero_length(QLineF const& line)
{
    return near_equal(line.x1(), line.x2()) && near_equal(line.y1(), line.y2());
}

} // namespace

Viewport::Viewport(Canvas* canvas, Renderer* renderer, std::function<bool()> freeMemory)
    : QObject(nullptr)
    , mpCanvas(canvas)
    , mCheckerPixmap(make_checker_pixmap())
    , mZoomLevels(GetZoomSteps())
    , mMutex("ViewportMutex", QMutex::Recursive)
    , mDelayedEvents("")
    , mStatistics(std::make_unique<StatisticsBunch>())
    , mFreeMemory(std::move(freeMemory))
    , mShownMutex("ViewportShownMutex", QMutex::NonRecursive)
{
    install_viewport_editor_view();
    mpGrid = std::make_unique<Grid>(this, 10.0f);
    Allocate();
    ApplyScale(1.0f, GetViewCentreInCanvas());
    PreferencesChanged();

    QPointer<Viewport> self(this);
    mCanvasListener = mpCanvas->GetImage()->AddUpdatedCallback(
        CALLBACKS_ANY_THREAD,
        [self](BoundingBox<int> const box) {
            Viewport* const viewport = self.data();
            if (!viewport)
                return;
            exec_in_thread(
                viewport->thread(),
                [self, box] {
                    Viewport* const v = self.data();
                    if (!v)
                        return;
                    {
                        QMutexLocker lock(&v->mMutex);
                        v->mDirtyBox.Add(box);
                    }
                    v->Update();
                },
                true, "Viewport::CanvasUpdated");
        },
        true);
}

Viewport::~Viewport()
{
    if (auto listener = mCanvasListener.lock())
        listener->mDisabled = true;
    std::ostringstream report;
    report << *mStatistics;
    DBG_STATISTICS(QString(58, QChar('=')));
    DBG_STATISTICS("Viewport statistics:\n" + QString::fromStdString(report.str()));
}

// ---- queued view changes -------------------------------------------------

void Viewport::Queue(std::function<void()> const& change)
{
    mDelayedEvents.Add(change, true);
    ScheduleUpdate();
}

void Viewport::AddDelayedEvent(std::function<void()> const& function)
{
    Queue(function);
}

void Viewport::FitToWindow()
{
    Queue([this] { ApplyFitToWindow(); });
}

void Viewport::FitToCenter()
{
    Queue([this] { ApplyFitToCenter(); });
}

void Viewport::MovingStart()
{
    mIsMoving = true;
    Queue([this] {
        QMutexLocker lock(&mMutex);
        mGestureMapper = AffineTransformParams();
        ComputeTransforms();
        Announce();
    });
}

void Viewport::MovingEnd()
{
    mIsMoving = false;
    Queue([this] {
        QMutexLocker lock(&mMutex);
        ComputeTransforms();
        InvalidateAll();
        Announce();
    });
}

void Viewport::Move(int x, int y, int prevX, int prevY)
{
    Queue([this, x, y, prevX, prevY] {
        QMutexLocker lock(&mMutex);
        mViewMapper.tx += double(x - prevX);
        mViewMapper.ty += double(y - prevY);
        ComputeTransforms();
        InvalidateAll();
        Announce();
    });
}

void Viewport::Flip()
{
    Queue([this] {
        QMutexLocker lock(&mMutex);
        Coord2d<float> const c = GetViewCentreInCanvas();
        mViewMapper.SetAngleAroundPoint(-mViewMapper.angle, c.x, c.y);
        mViewMapper.FlipAroundPoint(1, c.x, c.y);
        ComputeTransforms();
        InvalidateAll();
        Announce();
    });
}

void Viewport::SetRotation(float degrees)
{
    Queue([this, degrees] { ApplyRotation(degrees); });
}

void Viewport::AddRotation(int steps)
{
    Queue([this, steps] {
        QMutexLocker lock(&mMutex);
        float const a = float(mTransform.angle);
        float target;
        if (int(a) % 10 == 0)
            target = a + 10.0f * float(steps);
        else if (steps > 0)
            target = 10.0f * std::ceil(a / 10.0f);
        else
            target = 10.0f * std::floor(a / 10.0f);
        ApplyRotation(target);
    });
}

void Viewport::AddRotation(float degrees, Coord2d<float> viewPoint)
{
    Queue([this, degrees, viewPoint] {
        QMutexLocker lock(&mMutex);
        Coord2d<float> const p = ViewToCanvas(viewPoint);
        mViewMapper.SetAngleAroundPoint(double(float(mTransform.angle) + degrees), p.x, p.y);
        ComputeTransforms();
        InvalidateAll();
        Announce();
    });
}

void Viewport::AddScale(int steps)
{
    if (steps == 0)
        return;
    Queue([this, steps] {
        QMutexLocker lock(&mMutex);
        float level;
        if (ZoomLevelSteps(steps, &level))
            ApplyScale(level, GetViewCentreInCanvas());
    });
}

void Viewport::AddScale(int steps, Coord2d<float> viewPoint)
{
    if (steps == 0)
        return;
    Queue([this, steps, viewPoint] {
        QMutexLocker lock(&mMutex);
        float level;
        if (!ZoomLevelSteps(steps, &level))
            return;
        Coord2d<float> const v = mZoomAtCentre ? Coord2d<float>(mWidth * 0.5f, mHeight * 0.5f) : viewPoint;
        ApplyScale(level, ViewToCanvas(v));
    });
}

void Viewport::AddScale(float factor, Coord2d<float> viewPoint)
{
    Queue([this, factor, viewPoint] {
        QMutexLocker lock(&mMutex);
        ApplyScale(float(mTransform.sx) * factor, ViewToCanvas(viewPoint));
    });
}

void Viewport::SetScale(float scale)
{
    Queue([this, scale] {
        QMutexLocker lock(&mMutex);
        ApplyScale(scale, GetViewCentreInCanvas());
    });
}

void Viewport::SetScale(float scale, Coord2d<float> viewPoint)
{
    Queue([this, scale, viewPoint] {
        QMutexLocker lock(&mMutex);
        Coord2d<float> const v = mZoomAtCentre ? Coord2d<float>(mWidth * 0.5f, mHeight * 0.5f) : viewPoint;
        ApplyScale(scale, ViewToCanvas(v));
    });
}

void Viewport::Zoom100()
{
    QMutexLocker lock(&mMutex);
    SetScale(1.0f);
}

void Viewport::ZoomIn()
{
    Queue([this] {
        QMutexLocker lock(&mMutex);
        float const s = float(mTransform.sx);
        float level = s;
        if (s < mZoomLevels.front()) {
            level = mZoomLevels.front();
        } else {
            auto const it = std::upper_bound(mZoomLevels.begin(), mZoomLevels.end(), s);
            if (it != mZoomLevels.end())
                level = *it;
        }
        ApplyScale(level, GetViewCentreInCanvas());
    });
}

void Viewport::ZoomOut()
{
    Queue([this] {
        QMutexLocker lock(&mMutex);
        float const s = float(mTransform.sx);
        float level = s;
        if (s > mZoomLevels.back()) {
            level = mZoomLevels.back();
        } else {
            auto const it = std::lower_bound(mZoomLevels.begin(), mZoomLevels.end(), s);
            if (it != mZoomLevels.begin())
                level = *(it - 1);
        }
        ApplyScale(level, GetViewCentreInCanvas());
    });
}

void Viewport::GestureTransform(QLineF const& startLine, QLineF const& currentLine, bool finished)
{
    Queue([this, startLine, currentLine, finished] { ApplyGesture(startLine, currentLine, finished); });
}

// ---- applying changes ----------------------------------------------------

bool Viewport::ZoomLevelSteps(int n, float* level) const
{
    float const s = float(mTransform.sx);
    int count = 0;
    if (n > 0) {
        for (float l : mZoomLevels) {
            if (l > s && ++count == n) {
                *level = l;
                return true;
            }
        }
    } else {
        for (auto it = mZoomLevels.rbegin(); it != mZoomLevels.rend(); ++it) {
            if (*it < s && ++count == -n) {
                *level = *it;
                return true;
            }
        }
    }
    return false;
}

void Viewport::ApplyScale(float scale, Coord2d<float> canvasPoint)
{
    QMutexLocker lock(&mMutex);
    float s = std::min(scale, kMaxScale);
    s = std::max(s, kMinScale);
    if (s == float(mTransform.sx))
        return;
    mViewMapper.SetScaleAroundPoint(s, s, canvasPoint.x, canvasPoint.y);
    ComputeTransforms();
    InvalidateAll();
    Announce();
}

void Viewport::ApplyRotation(float degrees)
{
    QMutexLocker lock(&mMutex);
    Coord2d<float> const c = GetViewCentreInCanvas();
    mViewMapper.SetAngleAroundPoint(degrees, c.x, c.y);
    ComputeTransforms();
    InvalidateAll();
    Announce();
}

void Viewport::ApplyFitToWindow()
{
    QMutexLocker lock(&mMutex);
    QSize const canvas = CanvasFullSize();
    double const W = canvas.width();
    double const H = canvas.height();
    // An empty view or canvas has no scale that fits: the fit waits for the
    // first resize that gives the view a size.
    if (mWidth <= 0 || mHeight <= 0 || W <= 0 || H <= 0) {
        mFitPending = true;
        return;
    }
    mFitPending = false;
    mViewMapper.FitContent(mWidth, mHeight, W, H, 4.0, 4.0);
    ComputeTransforms();
    InvalidateAll();
    Announce();
}

void Viewport::ApplyFitToCenter()
{
    QMutexLocker lock(&mMutex);
    QSize const canvas = CanvasSize();
    mViewMapper.CentreContent(mWidth, mHeight, canvas.width(), canvas.height());
    ComputeTransforms();
    InvalidateAll();
    Announce();
}

void Viewport::ApplyGesture(QLineF const& startLine, QLineF const& currentLine, bool finished)
{
    QMutexLocker lock(&mMutex);
    if (!zero_length(startLine) && !zero_length(currentLine))
        mGestureMapper.SetFromLines(startLine, currentLine, mViewMapper.sx, mViewMapper.sy, mViewMapper.angle, 3.0,
                                    kMinScale, kMaxScale);
    if (finished) {
        mViewMapper.ComposeInPlace(mGestureMapper);
        mGestureMapper = AffineTransformParams();
        mIsGestureActive = false;
    } else {
        mIsGestureActive = true;
    }
    ComputeTransforms();
    InvalidateAll();
    Announce();
}

void Viewport::ComputeTransforms()
{
    QMutexLocker lock(&mMutex);
    AffineTransformParams const effective =
        is_identity(mGestureMapper) ? mViewMapper : mViewMapper.Compose(mGestureMapper);
    mTransform = AffineTransformMapper::Forward(effective);
    mInverseTransform = AffineTransformMapper::Inverse(effective);
}

void Viewport::InvalidateAll()
{
    QMutexLocker lock(&mMutex);
    QSize const canvas = CanvasSize();
    int const W = canvas.width();
    int const H = canvas.height();
    if (W > 0 && H > 0)
        mDirtyBox.Add(BoundingBox<int>(0, 0, W - 1, H - 1));
    mFullRepaint = true;
    mWholeViewChanged = true;
    ScheduleUpdate();
}

void Viewport::Announce()
{
    mOnTransformChanged.Process("Viewport::TransformChanged");
}

Coord2d<float> Viewport::ViewToCanvas(Coord2d<float> v) const
{
    AffineTransformMapper const& m = mInverseTransform;
    return Coord2d<float>(float(m.m11 * v.x + m.m21 * v.y + m.dx), float(m.m12 * v.x + m.m22 * v.y + m.dy));
}

Coord2d<float> Viewport::GetViewCentreInCanvas() const
{
    QMutexLocker lock(&mMutex);
    return ViewToCanvas(Coord2d<float>(mWidth * 0.5f, mHeight * 0.5f));
}

Viewport::Transforms Viewport::GetTransforms() const
{
    QMutexLocker lock(&mMutex);
    return {mTransform, mInverseTransform};
}

AffineTransformParams Viewport::GetViewParams() const
{
    QMutexLocker lock(&mMutex);
    return mViewMapper;
}

QSize Viewport::GetViewSize() const
{
    QMutexLocker lock(&mMutex);
    return QSize(mWidth, mHeight);
}

double Viewport::CanvasFullWidth() const { return CanvasFullSize().width(); }

double Viewport::CanvasFullHeight() const { return CanvasFullSize().height(); }

QSize Viewport::CanvasSize() const
{
    QMutexLocker lock(&mpCanvas->mMutex);
    Image const* const image = mpCanvas->GetImage();
    return image ? QSize(image->mWidth, image->mHeight) : QSize(0, 0);
}

QSize Viewport::CanvasFullSize() const
{
    QMutexLocker lock(&mpCanvas->mMutex);
    Image const* const image = mpCanvas->GetImage();
    return image ? QSize(image->mFullWidth, image->mFullHeight) : QSize(0, 0);
}

// ---- immediate operations ------------------------------------------------

void Viewport::ScheduleUpdate()
{
    if (mUpdateScheduled.exchange(true))
        return;
    // Always on the viewport's own thread, whoever asks: the render image
    // and the view state belong to it.
    QMetaObject::invokeMethod(this, "Update", Qt::QueuedConnection);
}

void Viewport::Resize(int width, int height, int dx, int dy)
{
    VELLORA_ASSERT_OWNING_THREAD(this, "Viewport::Resize");
    QMutexLocker lock(&mMutex);
    float const tx = float(mTransform.dx);
    float const ty = float(mTransform.dy);
    float const s = float(mTransform.sx);
    QSize const canvas = CanvasFullSize();
    float const W = float(canvas.width());
    float const H = float(canvas.height());
    float const ow = float(mWidth);
    float const oh = float(mHeight);
    // Only a new size refits: a widget that just moved keeps its picture.
    bool refit = (width != mWidth || height != mHeight) && tx > 0 && ty > 0 && tx + W * s < ow && ty + H * s < oh && (W * s > ow * 0.5f || H * s > oh * 0.5f)
                 && mViewMapper.angle == 0 && !(mPanelsChanging && mPanelsChanging());
    // A fit that found no view to fit into runs now that there is one.
    if (mFitPending && width > 0 && height > 0)
        refit = true;

    mViewMapper.tx += double(dx);
    mViewMapper.ty += double(dy);
    ComputeTransforms();

    mWidth = width;
    mHeight = height;
    if (!mpRenderImage || mpRenderImage->mWidth < width || mpRenderImage->mHeight < height)
        Allocate();
    if (refit)
        ApplyFitToWindow();
    InvalidateAll();
    Publish(0, 0, true);
    Announce();
    mOnResized.Process("Viewport::Resized");
}

void Viewport::AddOnTransformChangedCallback(QThread* thread, std::function<void()> const& function, bool callNow)
{
    mOnTransformChanged.Add("Viewport::TransformChanged", thread, function, callNow);
}

void Viewport::AddOnResizedCallback(QThread* thread, std::function<void()> const& function, bool callNow)
{
    mOnResized.Add("Viewport::Resized", thread, function, callNow);
}

void Viewport::AddOnSafeBoundaryVisibleCallback(QThread* thread, std::function<void(bool)> const& function,
                                                bool callNow)
{
    bool const visible = mSafeBoundaryVisible;
    mOnSafeBoundaryVisible.Add("Viewport::SafeBoundaryVisible", thread, function, callNow, visible);
}

void Viewport::SetSafeBoundaryVisible(bool visible)
{
    QMutexLocker lock(&mMutex);
    if (visible == mSafeBoundaryVisible)
        return;
    mSafeBoundaryVisible = visible;
    mOnSafeBoundaryVisible.Process("Viewport::SafeBoundaryVisible", visible);
}

void Viewport::PreferencesChanged()
{
    QMutexLocker lock(&mMutex);
    Settings settings;
    settings.BeginGroup("safe_boundary");
    QColor color;
    color.setNamedColor(settings.GetValue("color").toString());
    float const x = settings.GetValue("opacity").toFloat() * 0.01f;
    float const alpha = x < 0.0f ? 1.0f : x > 1.0f ? 0.0f : 1.0f - x;
    if (color.isValid())
        color.setAlphaF(double(alpha));
    mSafeBoundaryColor = color;
    bool const visible = settings.GetValue("visible").toBool();
    settings.endGroup();

    settings.BeginGroup("general");
    mZoomAtCentre = !settings.GetValue("zoom_at_cursor").toBool();
    settings.endGroup();

    // A stored division count below 0 would put a guide step of span / 0;
    // more than a few hundred guides are no use on any screen.
    settings.BeginGroup("guidelines");
    mpGrid->mDivisionsX = std::clamp(settings.GetValue("horizontal").toInt(), 0, 999);
    mpGrid->mDivisionsY = std::clamp(settings.GetValue("vertical").toInt(), 0, 999);
    settings.endGroup();

    SetSafeBoundaryVisible(visible);
}
