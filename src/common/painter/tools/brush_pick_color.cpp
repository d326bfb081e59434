#include "common/painter/tools/brush_pick_color.h"

#include <QMutexLocker>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <functional>

#include "common/painter/images/palette.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/color_sampling_weights.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/aquarelle_engines_hooks.h"
#include "common/painter/tools/mouse.h"
#include "common/painter/tools/painter_interface.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/tools/tools_resources.h"
#include "common/core/color_qt.h"
#include "fluid/fluid_engine.h"
#include "fluid/fluid_interface.h"

namespace {

// Pointer positions far beyond any canvas are no pixel at all.
bool to_pixel(Coord2d<float> p, int& x, int& y)
{
    if (!(std::fabs(p.x) < 1.0e8f) || !(std::fabs(p.y) < 1.0e8f))
        return false;
    x = int(p.x);
    y = int(p.y);
    return true;
}

// The scaled DPI: the DPI manager's DPI times its multiplier.
float scaled_dpi()
{
    DpiManager const& dpi = DpiManager::GetInstance();
    return dpi.GetDpi() * dpi.GetDpiMultiplier();
}

// The picked colour as the palette takes it: the premultiplication undone,
// then opaque.
QColor opaque_straight(ColorA8P colour)
{
    QColor q = color_premultiplied_to_qcolor(colour);
    q.setAlpha(255);
    return q;
}

} // namespace

AffineTransformMapper inverse_mapper(AffineTransformMapper const& m)
{
    AffineTransformMapper r = m;
    double const det = m.m11 * m.m22 - m.m21 * m.m12;
    if (det == 0.0 || !std::isfinite(det)) {
        r.m11 = r.m12 = r.m21 = r.m22 = r.dx = r.dy = 0.0;
    } else {
        r.m11 = m.m22 / det;
        r.m12 = -m.m12 / det;
        r.m21 = -m.m21 / det;
        r.m22 = m.m11 / det;
        r.dx = -(r.m11 * m.dx + r.m21 * m.dy);
        r.dy = -(r.m12 * m.dx + r.m22 * m.dy);
    }
    r.angle = -m.angle;
    r.sx = 1.0 / m.sx;
    r.sy = 1.0 / m.sy;
    return r;
}

BrushPickColor::BrushPickColor(Mouse const* mouse, int width, int height, PainterInterface* painter)
    : Brush(ToolId::PICK_COLOR, mouse, width, height)
    , mpPainter(painter)
    , mLastPickPos(mouse ? mouse->mPos : Coord2d<float>())
    , mMixModeParameter(&mMixMode, 0, "MixModeActive", false)
{
    init_tools_resources();
    mCursorFrame = QImage(":/cursors/pick_color_circle.png");
}

BrushPickColor::~BrushPickColor() = default;

ColorA8P BrushPickColor::WetColorAt(int x, int y) const
{
    FluidInterface* const fluid = mpPainter ? mpPainter->GetFluid() : nullptr;
    FluidEngine* const engine = fluid ? fluid->GetEngine() : nullptr;
    if (!engine || x < 0 || y < 0 || x >= engine->GetWidth() || y >= engine->GetHeight())
        return ColorA8P(0, 0, 0, 0);
    return word_to_color<premultiplied>(engine->GetPixelColor(x, y));
}

bool BrushPickColor::GetColorAt(int x, int y, ColorA8P& out) const
{
    Canvas* const canvas = mpPainter ? mpPainter->GetCanvas() : nullptr;
    if (!canvas || x < 0 || y < 0 || x >= canvas->GetWidth() || y >= canvas->GetHeight())
        return false;
    int const source = mPickSource;
    if (source < LAYER || source > CANVAS)
        return false;
    ColorA8P const wet = WetColorAt(x, y);
    if (source == LAYER) {
        out = wet;
        return true;
    }
    LayerManager* const layers = mpPainter->GetLayerManager();
    if (!layers) {
        out = ColorA8P(0, 0, 0, 0);
        return true;
    }
    // The wet colour stands in for the current layer only when that layer is
    // the wet layer the engine holds; a bitmap layer shows its own pixels.
    Layer* const current = layers->GetCurrentLayer();
    int const id = current ? current->GetId() : -1;
    ColorA8 const wetBytes = word_to_color(color_to_word(wet));
    ColorA8 const* const replacement = current && current->GetType() == LayerType::FLUID ? &wetBytes : nullptr;
    ColorA8 const mixed = source == ALL_LAYERS ? layers->GetMixedColorAt(x, y, id, replacement)
                                               : layers->GetMixedColorAtOverBackground(x, y, id, replacement);
    out = word_to_color<premultiplied>(color_to_word(mixed));
    return true;
}

ColorA8P BrushPickColor::SampleColor(int x, int y) const
{
    ColorA8P out(0, 0, 0, 0);
    int const size = mSampleSize;
    if (size == 0) {
        GetColorAt(x, y, out);
        return out;
    }
    if (size != 1 && size != 2)
        return out;
    int const r = size;
    float weights = 0, alpha = 0;
    float channels[3] = {0, 0, 0};
    for (int j = -r; j <= r; ++j) {
        for (int i = -r; i <= r; ++i) {
            ColorA8P c;
            if (!GetColorAt(x + i, y + j, c) || c.a <= 5)
                continue;
            float const w = float(color_sampling_weight(r, i, j));
            float const unpremultiply = 255.0f / float(c.a);
            weights += w;
            alpha += float(c.a) * w;
            channels[0] += float(c.r) * unpremultiply * w;
            channels[1] += float(c.g) * unpremultiply * w;
            channels[2] += float(c.b) * unpremultiply * w;
        }
    }
    if (weights < 1.0f)
        return out;
    float const f = 1.0f / weights;
    int const A = int(alpha * f);
    auto premultiplied_channel = [A](float sum) {
        int const straightValue = int(sum) & 255;
        return (unsigned char)std::min(int(float(straightValue) * float(A) / 255.0f + 0.5f), A);
    };
    return ColorA8P(premultiplied_channel(channels[2] * f), premultiplied_channel(channels[1] * f),
                    premultiplied_channel(channels[0] * f), (unsigned char)A);
}

BoundingBox<float> BrushPickColor::GetPickBounds() const
{
    float const r = float(mSampleSize);
    Canvas* const canvas = mpPainter ? mpPainter->GetCanvas() : nullptr;
    float const w = canvas ? float(canvas->GetWidth()) : 0.0f;
    float const h = canvas ? float(canvas->GetHeight()) : 0.0f;
    return BoundingBox<float>(-r, -r, w - 1.0f + r, h - 1.0f + r);
}

QColor BrushPickColor::GetPreviousColor() const
{
    QMutexLocker lock(&mMutex);
    return mPreviousColor;
}

void BrushPickColor::ResetBasicColor()
{
    QColor colour;
    {
        QMutexLocker lock(&mMutex);
        if (!mHasPreviousColor || !mpPainter)
            return;
        colour = mPreviousColor;
    }
    PainterInterface* const painter = mpPainter;
    painter->Exec(
        [painter, colour] {
            try {
                painter->SetBasicColor(colour);
            } catch (std::bad_function_call const&) {
            }
        },
        "BrushPickColor::ResetBasicColor");
}

void BrushPickColor::Publish(ColorA8P colour)
{
    QMutexLocker lock(&mMutex);
    mCursorColour = colour;
    mCursorColourValid = true;
}

bool BrushPickColor::PublishedSample(ColorA8P& colour) const
{
    QMutexLocker lock(&mMutex);
    colour = mCursorColour;
    return mCursorColourValid;
}

bool BrushPickColor::CursorSample(Coord2d<int> p, ColorA8P& colour)
{
    QMutexLocker lock(&mMutex);
    mCursorRequest = p;
    mCursorRequested = true;
    colour = mCursorColour;
    return mCursorColourValid;
}

void BrushPickColor::ServeCursorSample()
{
    Coord2d<int> p;
    {
        QMutexLocker lock(&mMutex);
        if (!mCursorRequested)
            return;
        mCursorRequested = false;
        p = mCursorRequest;
    }
    Publish(SampleColor(p.x, p.y));
}

void BrushPickColor::UpdateInternal(AffineTransformMapper const& view)
{
    if (!mpPainter || !mpPainter->IsArtworkInitialized())
        return;
    if (mMixModeParameter.Changed())
        mMixModeParameter.UpdateTargetVar();
    bool const firstStep = IsDrawing() && mStepCount == 1;

    // The basic colour from before the pick, for Esc to put back.
    if (firstStep) {
        if (Palette* const palette = mpPainter->GetPalette()) {
            QMutexLocker lock(&mMutex);
            mPreviousColor = color_to_qcolor(palette->mColor);
            mHasPreviousColor = true;
        }
    }

    if (!IsDrawing())
        ServeCursorSample();

    Canvas* const canvas = mpPainter->GetCanvas();
    Coord2d<float> const p = mpMouse ? mpMouse->mPos : Coord2d<float>();
    int x = 0, y = 0;
    if (!canvas || !mpMouse || !to_pixel(p, x, y) || x < 0 || y < 0 || x >= canvas->GetWidth()
        || y >= canvas->GetHeight())
        return;

    if (IsDrawing()) {
        ColorA8P const colour = SampleColor(x, y);
        Publish(colour);
        if (colour.a > 5) {
            QColor const picked = opaque_straight(colour);
            try {
                if (!mMixMode) {
                    mLastPickPos = p;
                    mpPainter->SetBasicColor(picked);
                } else if (firstStep) {
                    mLastPickPos = p;
                    mpPainter->EmitColorClick(picked);
                } else {
                    float const n = std::round(float(int(scaled_dpi())) / 24.0f);
                    double const threshold = double(std::max(1.0f, n)) * view.sx;
                    double const dx = double(p.x) - double(mLastPickPos.x);
                    double const dy = double(p.y) - double(mLastPickPos.y);
                    if (std::sqrt(dx * dx + dy * dy) > threshold) {
                        mLastPickPos = p;
                        mpPainter->EmitColorClick(picked);
                    }
                }
            } catch (std::bad_function_call const&) {
                // No colour panel to take the colour before the user interface is up.
            }
        }
    }

    if (firstStep) {
        if (auto* const engines = dynamic_cast<AquarelleEnginesHooks*>(mpPainter->GetBrushManager()))
            engines->FlagEnginesColorChanged();
    }
}

BoundingBox<int> BrushPickColor::GetCursorBoundingBox(Coord2d<float> position, AffineTransformMapper const&)
{
    return BoundingBox<int>(int(position.x - 16.0f), int(position.y - 66.0f), int(position.x + 27.0f),
                            int(position.y - 23.0f));
}

BoundingBox<int> BrushPickColor::DrawCursor(QPainter* painter, Coord2d<float> position,
                                            AffineTransformMapper const& view, Image const*, int)
{
    if (!IsInsideOrientedBBox<float>(position, GetPickBounds(), inverse_mapper(view)))
        return BoundingBox<int>();
    Palette const* const palette = mpPainter ? mpPainter->GetPalette() : nullptr;
    QColor const current = palette ? color_to_qcolor(palette->mColor) : QColor(0, 0, 0, 0);
    QRectF const disc(position.x - 15.0f, position.y - 65.0f, 41.0, 41.0);
    painter->save();
    QPen pen(Qt::transparent);
    pen.setWidth(0);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(current);
    painter->drawPie(disc, 0, 180 * 16);
    painter->setBrush(GetPreviousColor());
    painter->drawPie(disc, 180 * 16, 180 * 16);
    painter->drawImage(QRect(int(position.x - 16.0f), int(position.y - 66.0f), 43, 43), mCursorFrame);
    painter->restore();
    return GetCursorBoundingBox(position, view);
}

BrushPickColorTriple::BrushPickColorTriple(Mouse const* mouse, int width, int height, PainterInterface* painter)
    : BrushPickColor(mouse, width, height, painter)
{
    OwnerAlive<BrushPickColor>::Handle const alive = mAlive.GetHandle();
    mDpiListener = DpiManager::GetInstance().AddOnDpiChangedCallback(
        thread(),
        [this, alive](int, int) {
            if (alive.Get())
                RebuildLoupe();
        },
        true);
}

BrushPickColorTriple::~BrushPickColorTriple()
{
    DpiManager::GetInstance().RemoveOnDpiChangedCallback(mDpiListener);
}

void BrushPickColorTriple::RebuildLoupe()
{
    double const s = double(int(scaled_dpi())) / 72.0;
    Loupe loupe;
    loupe.outer = 150.0 * s;
    loupe.middle = 125.0 * s;
    loupe.inner = 100.0 * s;
    loupe.crossOuter = 15.0 * s;
    loupe.crossInner = 5.0 * s;
    loupe.side = int(150.0 * s + 3.0);
    auto image = std::make_unique<QImage>(loupe.side, loupe.side, QImage::Format_ARGB32);
    QMutexLocker lock(&mLoupeMutex);
    mLoupe = loupe;
    mpCursorImage = std::move(image);
}

BrushPickColorTriple::Loupe BrushPickColorTriple::GetLoupe() const
{
    QMutexLocker lock(&mLoupeMutex);
    return mLoupe;
}

BoundingBox<int> BrushPickColorTriple::GetCursorBoundingBox(Coord2d<float> position, AffineTransformMapper const&)
{
    float const side = float(GetLoupe().side);
    float const x0 = position.x - side / 2.0f;
    float const y0 = position.y - side / 2.0f;
    return BoundingBox<int>(int(x0), int(y0), int(x0 + side), int(y0 + side));
}

BoundingBox<int> BrushPickColorTriple::DrawCursor(QPainter* painter, Coord2d<float> position,
                                                  AffineTransformMapper const& view, Image const*, int)
{
    if (!IsInsideOrientedBBox<float>(position, GetPickBounds(), inverse_mapper(view)))
        return BoundingBox<int>();

    // The colour under the pointer, as the painter thread sampled it last.
    ColorA8P sampled(0, 0, 0, 0);
    if (IsDrawing()) {
        PublishedSample(sampled);
    } else {
        Coord2d<float> const canvasPos(float(view.m11 * position.x + view.m21 * position.y + view.dx),
                                       float(view.m12 * position.x + view.m22 * position.y + view.dy));
        int x = 0, y = 0;
        if (to_pixel(canvasPos, x, y))
            CursorSample(Coord2d<int>(x, y), sampled);
    }
    QColor under = color_premultiplied_to_qcolor(sampled);
    if (under.alpha() < 6)
        under = QColor(255, 255, 255);
    under.setAlpha(255);

    Palette const* const palette = mpPainter ? mpPainter->GetPalette() : nullptr;
    QColor const current = palette ? color_to_qcolor(palette->mColor) : QColor(0, 0, 0, 0);
    QColor const previous = GetPreviousColor();

    QMutexLocker lock(&mLoupeMutex);
    if (!mpCursorImage)
        return BoundingBox<int>();
    QImage& image = *mpCursorImage;
    Loupe const& l = mLoupe;
    int const w = image.width();
    int const h = image.height();
    QPointF const c(w / 2.0, h / 2.0);
    auto circle = [&c](double diameter) {
        double const d = double(int(diameter));
        return QRectF(c.x() - d / 2.0, c.y() - d / 2.0, d, d);
    };
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        QPen none(Qt::transparent);
        none.setWidth(0);
        none.setCosmetic(true);
        p.setPen(none);
        p.setBrush(current);
        p.drawPie(circle(l.outer), 0, 180 * 16);
        p.setBrush(previous);
        p.drawPie(circle(l.outer), 180 * 16, 180 * 16);
        p.setRenderHint(QPainter::Antialiasing, true);

        p.setBrush(under);
        p.drawEllipse(circle(l.middle));

        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.drawEllipse(circle(l.inner));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);

        p.setRenderHint(QPainter::Antialiasing, false);
        QColor const frame("#404040");
        p.setPen(QPen(frame, 1));
        double const a = l.crossInner, b = l.crossOuter;
        p.drawLine(QPointF(c.x() - a, c.y()), QPointF(c.x() - b, c.y()));
        p.drawLine(QPointF(c.x() + a, c.y()), QPointF(c.x() + b, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - a), QPointF(c.x(), c.y() - b));
        p.drawLine(QPointF(c.x(), c.y() + a), QPointF(c.x(), c.y() + b));

        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(frame, 1.2));
        p.setRenderHint(QPainter::Antialiasing, true);
        p.drawEllipse(circle(l.outer));
        p.drawEllipse(circle(l.inner));
    }
    painter->drawImage(QPoint(int(position.x) - (w - 1) / 2, int(position.y) - (h - 1) / 2), image);
    lock.unlock();
    return GetCursorBoundingBox(position, view);
}

void BrushPickColor::SetPreviousColor(QColor const& colour)
{
    QMutexLocker lock(&mMutex);
    mPreviousColor = colour;
    mHasPreviousColor = true;
}
