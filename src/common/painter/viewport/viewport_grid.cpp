#include "common/painter/viewport/viewport_grid.h"

#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/core/dpi_manager.h"

#include <QMutexLocker>
#include <QPainter>

#include <cmath>
#include <limits>

namespace {

// More guides than any screen shows; bounds the tick loops when a tiny step
// (no minimum spacing) meets a large view.
constexpr int kMaxGuides = 100000;

int interface_dpi()
{
    return DpiManager::GetInstance().GetCurrentDpi();
}

int scaled_pixels(int pixels)
{
    return DpiManager::GetInstance().GetScaledPixels(pixels, 72);
}

float round_away(float v)
{
    return std::round(v);
}

// The canvas's top-left and far corners in the view.
struct CanvasEdges
{
    float left, top, right, bottom;
};

CanvasEdges canvas_edges(Viewport const* viewport)
{
    AffineTransformMapper const& t = viewport->mTransform;
    Image const* const image = viewport->mpCanvas->GetImageConst();
    double const W = image ? image->mFullWidth : 0;
    double const H = image ? image->mFullHeight : 0;
    return {float(t.dx), float(t.dy), float(t.m11 * W + t.m21 * H + t.dx), float(t.m12 * W + t.m22 * H + t.dy)};
}

} // namespace

Viewport::Grid::Grid(Viewport* viewport, float snapDistance)
    : mpViewport(viewport)
    , mSnapDistance(snapDistance)
{
    SetupPens();
    Update();
}

void Viewport::Grid::SetupPens()
{
    mPenInside.setColor(QColor("#cccccc"));
    QColor outside("#909090");
    outside.setAlpha(200);
    mPenOutside.setColor(outside);
    double const width = std::max(1.0f, round_away(float(interface_dpi()) / 72.0f));
    mPenInside.setWidthF(width);
    mPenOutside.setWidthF(width);
}

void Viewport::Grid::Update()
{
    CanvasEdges const e = canvas_edges(mpViewport);
    float const spanX = e.right - e.left;
    float const spanY = e.bottom - e.top;
    float stepX = spanX / float(mDivisionsX + 1);
    float stepY = spanY / float(mDivisionsY + 1);
    if (!(stepX > 0) || !(stepY > 0))
        return;
    float const m = float(scaled_pixels(int(mSnapDistance)));
    if (stepX < m) {
        float const n = round_away(spanX / m);
        stepX = n > 0 ? spanX / n : m;
    }
    if (stepY < m) {
        float const n = round_away(spanY / m);
        stepY = n > 0 ? spanY / n : m;
    }
    mStepX = stepX;
    mStepY = stepY;
    mFirstX = e.left - round_away(e.left / stepX) * stepX;
    mFirstY = e.top - round_away(e.top / stepY) * stepY;
    mLastX = round_away((float(mpViewport->mWidth) - e.left) / stepX) * stepX + e.left;
    mLastY = round_away((float(mpViewport->mHeight) - e.top) / stepY) * stepY + e.top;
}

void Viewport::Grid::Draw(QPainter* painter)
{
    if (!(mStepX > 0) || !(mStepY > 0))
        return;
    painter->save();
    CanvasEdges const e = canvas_edges(mpViewport);
    float const D = float(interface_dpi());
    float const tick = D / 9.0f;
    SetupPens();
    QPen edgePen = mPenInside;
    edgePen.setWidthF(std::max(1.0f, round_away(D / 36.0f)));

    // The centre guide, when the canvas spans an even number of steps.
    auto centre = [](float low, float high, float step, float* at) {
        float const g = (high - low) / step;
        float const r = round_away(g);
        if (std::abs(g - r) <= 0.1f && std::fmod(r, 2.0f) == 0.0f) {
            *at = low + (r / 2.0f) * step;
            return true;
        }
        return false;
    };
    float centreX = 0;
    float centreY = 0;
    bool const hasCentreX = centre(e.left, e.right, mStepX, &centreX);
    bool const hasCentreY = centre(e.top, e.bottom, mStepY, &centreY);

    // The pen and length of the tick at p along an axis whose canvas spans low..high.
    auto choose = [&](float p, float low, float high, bool hasCentre, float centreAt, float* length) -> QPen const& {
        if ((low - 1 < p && p < low + 1) || (high - 1 < p && p < high + 1)) {
            *length = 2 * tick;
            return edgePen;
        }
        if (low + 1 <= p && p <= high - 1) {
            *length = hasCentre && std::abs(centreAt - p) <= 1.0f ? 2 * tick : tick;
            return mPenInside;
        }
        *length = tick;
        return mPenOutside;
    };

    float const w = float(mpViewport->mWidth);
    float const h = float(mpViewport->mHeight);
    for (int k = 0; k < kMaxGuides; ++k) {
        float const x = mFirstX + float(k) * mStepX;
        if (!(x <= mLastX))
            break;
        float length;
        painter->setPen(choose(x, e.left, e.right, hasCentreX, centreX, &length));
        painter->drawLine(QPointF(x, 0), QPointF(x, length));
        painter->drawLine(QPointF(x, h), QPointF(x, h - length));
    }
    for (int k = 0; k < kMaxGuides; ++k) {
        float const y = mFirstY + float(k) * mStepY;
        if (!(y <= mLastY))
            break;
        float length;
        painter->setPen(choose(y, e.top, e.bottom, hasCentreY, centreY, &length));
        painter->drawLine(QPointF(0, y), QPointF(length, y));
        painter->drawLine(QPointF(w, y), QPointF(w - length, y));
    }
    painter->restore();
}

float Viewport::Grid::SnapViewX(float v) const
{
    if (v <= mFirstX)
        return mFirstX;
    if (v >= mLastX)
        return mLastX;
    return mFirstX + round_away((v - mFirstX) / mStepX) * mStepX;
}

float Viewport::Grid::SnapViewY(float v) const
{
    if (v <= mFirstY)
        return mFirstY;
    if (v >= mLastY)
        return mLastY;
    return mFirstY + round_away((v - mFirstY) / mStepY) * mStepY;
}

float Viewport::Grid::SnapLimit() const
{
    return float(scaled_pixels(int(mSnapDistance)));
}

template <class SnapOne>
std::pair<bool, float> Viewport::Grid::SnapSet(std::vector<float> const& coords, float limit, int* index,
                                               float* snapped, SnapOne const& snapOne) const
{
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < coords.size(); ++i) {
        float const s = snapOne(coords[i]);
        float const d = s - coords[i];
        if (std::abs(d) < std::abs(best) && std::abs(d) < limit) {
            best = d;
            *index = int(i);
            *snapped = s;
        }
    }
    return {*index >= 0, best};
}

std::pair<bool, float> Viewport::Grid::SnapCoordsToGridX(std::vector<float> const& coords, int* index,
                                                         float* snapped) const
{
    return SnapSet(coords, SnapLimit(), index, snapped, [this](float v) { return SnapViewX(v); });
}

std::pair<bool, float> Viewport::Grid::SnapCoordsToGridY(std::vector<float> const& coords, int* index,
                                                         float* snapped) const
{
    return SnapSet(coords, SnapLimit(), index, snapped, [this](float v) { return SnapViewY(v); });
}

std::pair<bool, float> Viewport::Grid::SnapCanvasCoordsToGridX(std::vector<float> const& coords, int* index,
                                                               float* snapped) const
{
    AffineTransformMapper const& f = mpViewport->mTransform;
    AffineTransformMapper const& b = mpViewport->mInverseTransform;
    return SnapSet(coords, SnapLimit() / float(f.sx), index, snapped, [&](float c) {
        float const u = float(double(c) * f.m11 + f.dx);
        return float(double(SnapViewX(u)) * b.m11 + b.dx);
    });
}

std::pair<bool, float> Viewport::Grid::SnapCanvasCoordsToGridY(std::vector<float> const& coords, int* index,
                                                               float* snapped) const
{
    AffineTransformMapper const& f = mpViewport->mTransform;
    AffineTransformMapper const& b = mpViewport->mInverseTransform;
    return SnapSet(coords, SnapLimit() / float(f.sx), index, snapped, [&](float c) {
        float const u = float(double(c) * f.m22 + f.dy);
        return float(double(SnapViewY(u)) * b.m22 + b.dy);
    });
}
