#include "common/qt/canvas/glwidget.h"

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QLoggingCategory>
#include <QTimer>

#include <cmath>
#include <limits>
#include <sstream>

#include "animation/animation_manager.h"
#include "common/painter/corona/corona_field_editor.h"
#include "common/painter/editor.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/painter_aquarelle.h"
#include "common/painter/tools/brush.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/viewport/viewport.h"
#include "common/qt/presets/gui_new_brush_icon.h"
#include "common/qt/canvas/renderer_qt.h"
#include "common/qt/toolkit/animation_fader.h"
#include "common/core/color_qt.h"
#include "common/core/fader.h"
#include "debug/debug_log.h"
#include "debug/statistics_bunch.h"
#include "fluid/fluid.h"
#include "fluid/fluid_engine.h"

// Off unless asked for ("vellora.canvas.cursor.debug=true"): a cursor that
// reaches past the repainted rectangle is routine.
Q_LOGGING_CATEGORY(lcCanvasCursor, "vellora.canvas.cursor", QtInfoMsg)

namespace {

using SteadyClock = std::chrono::steady_clock;

float seconds_since(SteadyClock::time_point start)
{
    return std::chrono::duration<float>(SteadyClock::now() - start).count();
}

// Adds the seconds of its scope to a series of a bunch when it ends.
class ScopeTimer
{
public:
    ScopeTimer(StatisticsBunch* bunch, char const* name)
        : mpBunch(bunch)
        , mName(name)
    {
    }
    ~ScopeTimer()
    {
        if (mpBunch)
            mpBunch->Add(mName, seconds_since(mStart));
    }

private:
    StatisticsBunch* mpBunch;
    char const* mName;
    SteadyClock::time_point mStart = SteadyClock::now();
};

std::string box_text(BoundingBox<int> const& box)
{
    std::ostringstream os;
    os << box;
    return os.str();
}

// Whole pixels for a height, as the signs are sized: single precision,
// halves away from zero, at least one.
int scaled_size(int dpi, float factor)
{
    return std::max(1, int(std::lround(float(dpi) * factor)));
}

} // namespace

// --- Paint ------------------------------------------------------------------

void GLWidget::AddFrameTime()
{
    SystemClock::time_point const now = SystemClock::now();
    auto const nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now - mLastPaintTime).count();
    mFrameTimes[mFrameTimeIndex] = float(nanoseconds / 1000000);
    mFrameTimeIndex = (mFrameTimeIndex + 1) % 10;
    if (mFrameTimeCount <= 9)
        ++mFrameTimeCount;
    mLastPaintTime = SystemClock::now();
    float sum = 0;
    for (int i = 0; i < mFrameTimeCount; ++i)
        sum += mFrameTimes[i];
    double const mean = double(sum) / mFrameTimeCount;
    emit FpsChanged(mean > 0 ? float(1000.0 / mean) : std::numeric_limits<float>::infinity());
}

void GLWidget::paintEvent(QPaintEvent* event)
{
    ScopeTimer timer(mpStatistics.get(), "timer_GLWidget_paintEvent");
    if (!mGLInitialized)
        initializeGL();
    PainterAquarelle* const painter = mpPainter;
    if (!mCoreInitialized || !painter->IsArtworkInitialized()) {
        update(event->rect());
        return;
    }
    AddFrameTime();

    SteadyClock::time_point const drawStart = SteadyClock::now();
    QPainter qpainter(this);
    qpainter.setClipRect(event->rect(), Qt::ReplaceClip);

    Viewport* const viewport = painter->GetViewport();
    ToolManager* const tools = painter->GetBrushManager();
    bool const checker = painter->mArtwork.mpFader ? !painter->mArtwork.mpFader->GetState() : true;

    // The render after a resize runs on the viewport's thread; until it is
    // published this paint shows the previous render. The cursor reads the
    // size the painter publishes at its steps, not the brush's parameters.
    if (mViewportResized && viewport) {
        mViewportResized = false;
        viewport->ScheduleUpdate();
    }

    if (viewport) {
        QImage const frame = AnimationManager::GetInstance()->GetCurrentFrameImage();
        bool const renderImage = frame.isNull();
        if (!frame.isNull()) {
            qpainter.fillRect(event->rect(), color_premultiplied_to_qcolor(viewport->mBackgroundColor));
            Canvas* const canvas = painter->GetCanvas();
            float const s = canvas ? canvas->mSampleFactor : 1.0f;
            AffineTransformMapper const forward = viewport->GetTransforms().forward;
            if (!viewport->mIsGestureActive && !viewport->mIsMoving && float(forward.sx) < 2.0f / s) {
                qpainter.setRenderHint(QPainter::Antialiasing);
                qpainter.setRenderHint(QPainter::SmoothPixmapTransform);
            }
            qpainter.save();
            QTransform transform;
            transform.scale(s, s);
            qpainter.setTransform(transform * QTransform(forward.m11, forward.m12, forward.m21, forward.m22, forward.dx, forward.dy));
            if (checker)
                qpainter.drawTiledPixmap(frame.rect(), mCheckerTile, QPoint(0, 0));
            qpainter.drawImage(0, 0, frame);
            emit DrawRenderImage();
            qpainter.restore();
        } else {
            viewport->DrawOnWidget(&qpainter, QRectF(event->rect()), checker);
        }
        if (renderImage != mShowingRenderImage) {
            mShowingRenderImage = renderImage;
            emit SwitchImageSource();
        }
    }

    qpainter.setRenderHint(QPainter::Antialiasing);
    qpainter.setRenderHint(QPainter::SmoothPixmapTransform);

    StatisticsBunch* const painterStatistics = painter->GetStatistics();
    bool const drawing = painter->GetStrokeSession()->IsBrushDrawing();
    if (mpUpdateTimer && mpUpdateTimer->isActive() && viewport && tools && mPointerOnCanvas) {
        SteadyClock::time_point const cursorStart = SteadyClock::now();
        // The cursor is drawn at the size its repaint box was computed for,
        // over the frame on show.
        BoundingBox<int> box;
        viewport->WithShownFrame([&](Image const* image, AffineTransformMapper const& view) {
            box = tools->DrawCursor(&qpainter, mCursorUpdatePos, view, image, 0);
        });
        if (!box.IsEmpty()) {
            box = BoundingBox<int>(box.x0 - 2, box.y0 - 2, box.x1 + 2, box.y1 + 2)
                      .Intersected(BoundingBox<int>(0, 0, width() - 1, height() - 1));
        }
        if (!box.IsEmpty()) {
            QRect const r = event->rect();
            BoundingBox<int> const eventBox(r.left(), r.top(), r.right(), r.bottom());
            // The part outside is repainted with the next update, from the
            // cursor box kept here.
            if (eventBox.Intersected(box) != box && developer_notes_enabled(lcCanvasCursor()))
                qCDebug(lcCanvasCursor).noquote() << "cursor box" << QString::fromStdString(box_text(box))
                                                  << "reaches past the repainted rectangle"
                                                  << QString::fromStdString(box_text(eventBox));
            mCursorBox.Add(box);
        }
        if (painterStatistics)
            painterStatistics->Add(drawing ? "timer_render_cursor_d" : "timer_render_cursor", seconds_since(cursorStart));
    }

    // The cell values around the pointer, read from the row the painter
    // thread published after its last pass; the engine itself is the
    // painter's, which may switch it meanwhile.
    Fluid* const fluid = painter->GetFluid();
    if (fluid && fluid->mDebugOverlayMode != 0 && viewport) {
        Viewport::Transforms const t = viewport->GetTransforms();
        fluid->DrawDebugOverlay(&qpainter, t.inverse, t.forward, QPointF(mMouse.mPos.x, mMouse.mPos.y));
    }

    if (mCoreInitialized)
        UpdateCursor();
    qpainter.end();
    if (painterStatistics)
        painterStatistics->Add(drawing ? "timer_draw_qpainter_d" : "timer_draw_qpainter", seconds_since(drawStart));
}

// --- Repaint scheduling -----------------------------------------------------

void GLWidget::Update()
{
    ScopeTimer timer(mpStatistics.get(), "timer_GLWidget_Update");
    if (!mCursorBox.IsEmpty()) {
        update(QRect(QPoint(mCursorBox.x0 - 2, mCursorBox.y0 - 2), QPoint(mCursorBox.x1 + 2, mCursorBox.y1 + 2)));
        mCursorBox.Clear();
    }

    PainterAquarelle* const painter = mpPainter;
    Viewport* const viewport = mCoreInitialized ? painter->GetViewport() : nullptr;
    ToolManager* const tools = mCoreInitialized ? painter->GetBrushManager() : nullptr;
    if (viewport && tools && mPointerOnCanvas) {
        // The growth covers the way from the last repaint to here.
        float const dx = mMouse.mPos.x - mCursorUpdatePos.x;
        float const dy = mMouse.mPos.y - mCursorUpdatePos.y;
        int const m = int(std::sqrt(dx * dx + dy * dy) * 4);
        BoundingBox<int> const box = tools->GetCursorBoundingBox(mMouse.mPos, viewport->GetTransforms().forward);
        if (!box.IsEmpty()) {
            mCursorUpdatePos = mMouse.mPos;
            update(QRect(QPoint(box.x0 - m, box.y0 - m), QPoint(box.x1 + m, box.y1 + m)));
        }
    }

    if (mPendingUpdateRect.width() > 0 && mPendingUpdateRect.height() > 0) {
        update(mPendingUpdateRect.toAlignedRect());
        mPendingUpdateRect = QRectF(0, 0, 0, 0);
    }

    Fluid* const fluid = mCoreInitialized ? painter->GetFluid() : nullptr;
    if (mRepaintAll || painter->IsTransformOverlayVisible()
        || (mpCoronaFieldEditor && mpCoronaFieldEditor->IsActive()) || (viewport && viewport->mShowGuides)
        || (fluid && fluid->mDebugOverlayMode != 0) || !AnimationManager::GetInstance()->GetCurrentFrameImage().isNull()) {
        mRepaintAll = false;
        update();
    }
}

void GLWidget::UpdateWholeWidget()
{
    mRepaintAll = true;
    Update();
}

// --- Cursor -----------------------------------------------------------------

CanvasCursorState GLWidget::GetCursorState() const
{
    CanvasCursorState s;
    PainterAquarelle* const painter = mpPainter;
    s.showCursor = mShowCursor;
    s.showDots = mShowDots;
    if (ToolManager* const tools = painter->GetBrushManager()) {
        s.tool = tools->mSelectedId;
        s.drawingEnabled = tools->mCanDraw;
    }
    if (LayerManager* const layers = painter->GetLayerManager()) {
        s.layerUpdatePending = layers->IsUpdatePending();
        // Not the layer itself: the painter thread may delete it meanwhile.
        LayerManager::CurrentLayerFacts const layer = layers->GetCurrentLayerFacts();
        if (layer.present) {
            s.layerVisible = layer.visible;
            s.layerLocked = layer.locked;
            if (layer.bitmapFamily) {
                s.layer = layer.type == LayerType::BITMAP || layer.type == LayerType::FLUID
                              ? CanvasCursorState::Layer::PICTURE
                              : CanvasCursorState::Layer::OTHER;
            }
        }
    }
    // The stroke editor counts once it has a path; it is asked for its
    // cursor only in its editing modes.
    if (mpEditor && mpEditor->GetPath()) {
        s.editorHasLayer = true;
        s.editorMode = mpEditor->GetMode();
        if (s.editorMode >= 2)
            s.editorCursor = mpEditor->GetPublishedCursorType();
    }
    s.coronaEditorShown = mpCoronaFieldEditor && mpCoronaFieldEditor->IsActive();
    if (Viewport* const viewport = painter->GetViewport())
        s.viewMoving = viewport->mIsMoving;
    s.viewRotating = painter->IsRotatingViewport();
    s.modalOrPopupActive = QApplication::activeModalWidget() || QApplication::activePopupWidget();
    s.childUnderPointer = childAt(QPoint(int(mMouse.mPos.x), int(mMouse.mPos.y))) != nullptr;
    return s;
}

void GLWidget::UpdateCursor()
{
    CanvasCursorChoice const choice = choose_canvas_cursor(GetCursorState());
    if (choice.setOutline) {
        if (ToolManager* const tools = mpPainter->GetBrushManager())
            tools->mShowCursor = choice.outline;
    }
    if (choice.setCursor)
        CursorManager::GetInstance().SetCursor(CursorType::Enum(choice.cursor), nullptr, QTransform());
}

void GLWidget::enterEvent(QEvent* event)
{
    if (mCoreInitialized)
        UpdateCursor();
    QWidget::enterEvent(event);
}

void GLWidget::leaveEvent(QEvent* event)
{
    // The ring left behind goes with the next update of its box.
    mPointerOnCanvas = false;
    CursorManager::GetInstance().SetCursor(CursorType::ARROW, nullptr, QTransform());
    QWidget::leaveEvent(event);
}

// --- Resize -----------------------------------------------------------------

QPoint GLWidget::TakeWidgetMove()
{
    QPoint const d = mLastWidgetPos - pos();
    mLastWidgetPos = pos();
    if (!d.isNull()) {
        if (!mCursorBox.IsEmpty())
            mCursorBox = BoundingBox<int>(mCursorBox.x0 + d.x(), mCursorBox.y0 + d.y(), mCursorBox.x1 + d.x(),
                                          mCursorBox.y1 + d.y());
        mMouse.Translate(Coord2d<float>(float(d.x()), float(d.y())));
    }
    return d;
}

void GLWidget::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // The picture keeps its place on screen when the layout moves the widget
    // without resizing it too; before the first fit there is nothing to keep.
    if (!mCoreInitialized)
        return;
    QPoint const d = TakeWidgetMove();
    if (!d.isNull())
        ResizeViewport(width(), height(), d.x(), d.y());
}

void GLWidget::resizeEvent(QResizeEvent* event)
{
    if (!mGLInitialized) {
        mLastWidgetPos = pos();
        initializeGL();
    }
    QPoint const d = TakeWidgetMove();
    int const w = event->size().width();
    int const h = event->size().height();
    if (mpGuiNewBrushIcon)
        mpGuiNewBrushIcon->SetViewSize(w, h);
    if (mCoreInitialized) {
        // The view takes its size on its own thread, later: the window's
        // flag is cleared once it has been read there.
        ResizeViewport(w, h, d.x(), d.y(), mClearPanelsChanging);
    }
    mpRenderer->mWidth = w;
    mpRenderer->mHeight = h;
    mViewportResized = true;
}

// --- Signs ------------------------------------------------------------------

void GLWidget::ShowSign(Sign sign)
{
    if (!mpActionLabel || !mpActionSignFader)
        return;
    mpActionLabel->setPixmap(mSigns[sign]);
    mpActionSignFader->FadeInAndOut(0, 1);
}

void GLWidget::ShowUndoSign() { ShowSign(SIGN_UNDO); }

void GLWidget::ShowRedoSign() { ShowSign(SIGN_REDO); }

void GLWidget::ShowFluidActionSign(int type)
{
    switch (type) {
    case 2:
        ShowSign(SIGN_DRY_CANVAS);
        break;
    case 3:
        ShowSign(SIGN_WET_CANVAS);
        break;
    case 4:
        ShowSign(SIGN_FAST_DRY);
        break;
    default:
        break;
    }
}

void GLWidget::ShowWaterChanged(bool shown)
{
    if (!mpWaterSignFader || !mpActionLabel)
        return;
    QRect geometry = mpActionLabel->geometry();
    if (shown) {
        mpWaterSignFader->FadeTo(0, 1);
        geometry.moveLeft(geometry.width());
    } else {
        mpWaterSignFader->FadeTo(1, 0);
        geometry.moveLeft(0);
    }
    mpActionLabel->setGeometry(geometry);
}

void GLWidget::OnDpiChanged()
{
    DpiManager const& dpi = DpiManager::GetInstance();
    int const d = int(dpi.GetDpi() * dpi.GetDpiMultiplier());
    int const signSize = scaled_size(d, 80.0f / 72.0f);
    for (int sign = 0; sign < SIGN_COUNT; ++sign)
        mSigns[sign] = QPixmap(SignPath(Sign(sign))).scaledToHeight(signSize, Qt::SmoothTransformation);
    int const labelSize = scaled_size(d, 82.0f / 72.0f);
    if (mpActionLabel) {
        mpActionLabel->setFixedSize(labelSize, labelSize);
        bool waterShown = false;
        if (Fluid* const fluid = mpPainter->GetFluid())
            waterShown = fluid->GetParams()->showWater;
        mpActionLabel->move(waterShown ? mpActionLabel->width() : 0, mpActionLabel->y());
    }
    if (mpWaterLabel) {
        mpWaterLabel->setFixedSize(labelSize, labelSize);
        mpWaterLabel->setPixmap(mSigns[SIGN_SHOW_WET]);
    }
}
