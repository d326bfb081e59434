// The stroke step of every watercolour brush: from the pointer samples of one
// main-loop pass to spaced dabs.

#include "brushes/brush_aquarelle.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "brushes/brush_aquarelle_footprint.h"
#include "brushes/brush_aquarelle_prerend_engine.h"
#include "common/painter/editors/cubic_segment.h"
#include "common/painter/tools/mouse.h"
#include "fluid/fluid_engine.h"
#include "fluid/fluid_params.h"
#include "parameters/scoped_guard.h"

namespace {

using L = FluidEngine_LayerType;

bool is_paint(ToolId::Enum t)
{
    return t >= ToolId::AQUARELLE_PAINT_WATERCOLOR && t <= ToolId::AQUARELLE_PAINT_AIRBRUSH;
}

float length(Coord2d<float> a, Coord2d<float> b)
{
    float const dx = b.x - a.x;
    float const dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

float clamp_to(float v, float lo, float hi)
{
    return std::min(std::max(v, lo), hi);
}

// The spacing and paintStepMax of a tool at radius r.
struct StepConstants
{
    float spacing;
    int paintStepMax;
};

StepConstants step_constants(ToolId::Enum tool, float r)
{
    switch (tool) {
    case ToolId::AQUARELLE_PAINT_WATERCOLOR:
    case ToolId::AQUARELLE_PAINT_ACRYLIC:
    case ToolId::AQUARELLE_PAINT_INK:
        return {std::min(std::max(0.05f * r, 1.0f), 5.0f), 0};
    case ToolId::AQUARELLE_PAINT_PENCIL:
    case ToolId::AQUARELLE_PAINT_PASTEL:
    case ToolId::AQUARELLE_PAINT_MARKER:
        return {0.1f * r, r > 5.0f ? 3 : 1};
    case ToolId::AQUARELLE_PAINT_AIRBRUSH:
        return {std::min(0.1f * r, 100.0f), r > 5.0f ? 6 : 1};
    case ToolId::AQUARELLE_ERASER:
        return {0.1f * r, 1};
    case ToolId::AQUARELLE_BLEND:
        return {std::min(0.1f * r, 2.0f), 1};
    default: // smudge, blow, wet, dry
        return {1.0f, 1};
    }
}

// How many dab positions may wait in a batch before the engine dab.
int batch_limit(ToolId::Enum tool, int n, int paintStepMax)
{
    if (is_paint(tool))
        return std::min(n, paintStepMax);
    if (tool == ToolId::AQUARELLE_BLEND)
        return std::min(n, 4);
    return 0;
}

} // namespace

void BrushAquarelle::UpdateInternal(AffineTransformMapper const&)
{
    StrokeState& stroke = Stroke();
    UpdateParams();
    mCursorSize.store(mSize);
    if (mpFinishTimer->isActive())
        mpFinishTimer->start(40);
    if (mpMouse && !mpMouse->mMoved && !stroke.mClick && mFinishing)
        mDrawing = false;

    // Lazy mouse: the new buffer point is pulled toward the newest one.
    Coord2d<float> const pointer = mpMouse ? mpMouse->mPos : Coord2d<float>(0, 0);
    int const strength = stroke.mLazyMouseStrength;
    Coord2d<float> point = pointer;
    if (2 * strength > 0) {
        float const e = 2.0f / float(strength);
        Coord2d<float> const q = (*mpPosBuffer)[3];
        point = Coord2d<float>((pointer.x * e + q.x) / (e + 1.0f), (pointer.y * e + q.y) / (e + 1.0f));
    }
    mpPosBuffer->Push(point);

    if (!IsDrawing())
        return;
    // Drawing needs both engines of a family; the brush manager binds them
    // before a watercolour brush can become current.
    if (!mpFluidEngine || !mpPrerendEngine)
        return;
    ScopedGuard const endOfStep([&stroke] {
        stroke.mFirstStep = false;
        stroke.mClick = false;
    });

    FluidEngine& e = *mpFluidEngine;
    int const width = e.GetWidth();
    int const height = e.GetHeight();
    mChangedBox = BoundingBox<int>(mWidth - 1, mHeight - 1, 0, 0);

    Coord2d<float> const border(float(e.GetBorderLeft()), float(e.GetBorderTop()));
    Coord2d<float> P[4];
    for (int i = 0; i < 4; ++i)
        P[i] = Coord2d<float>((*mpPosBuffer)[i].x + border.x, (*mpPosBuffer)[i].y + border.y);

    // Stroke pressure.
    float const newest = length(P[2], P[3]);
    if (stroke.mFirstStep) {
        stroke.mLastPressure = 0;
        stroke.mLastSegmentLength = 0;
    }
    float p = 0;
    if (mPressureReceived) {
        p = 4.5f * mWacomPressure;
        stroke.mLastPressure = stroke.mFirstStep ? p : 4.5f * mWacomPressurePrevious;
        if (mFinishing)
            mDrawing = false;
    } else {
        if (!mFinishing) {
            if (stroke.mFirstStep) {
                p = 0.25f;
            } else {
                float const target = 8.0f - std::min(0.5f * (stroke.mLastSegmentLength + stroke.mLastPressure), 5.0f);
                p = stroke.mLastPressure;
                if (target > stroke.mLastPressure)
                    p = stroke.mLastPressure + 0.25f;
                else if (target < stroke.mLastPressure)
                    p = stroke.mLastPressure - 0.15f;
            }
        } else if (newest * newest < 1.0f) {
            p = 0;
            mDrawing = false;
        } else {
            p = (stroke.mLastPressure - 0.15f) * 0.95f;
        }
        if (p <= 0.0f)
            mDrawing = false;
        if (stroke.mClick || (mStepCount <= 2 && mpMouse && mpMouse->GetPressDuration() > 0.1f)) {
            p = 3.0f;
            stroke.mLastPressure = 3.0f;
        }
    }

    FluidParams& params = *e.GetParams();
    params.paintStepMax = 1;
    StepConstants const k = step_constants(mToolId, mSize);
    params.paintStepMax = k.paintStepMax;
    float const spacing = k.spacing;

    e.mDabBBox = BoundingBox<int>(width, height, 1, 1);

    CubicSegment sx, sy;
    SetCentripetalCatmullRom(sx, sy, P[0], P[1], P[2], P[3]);
    Coord2d<float> const mid(sx.Evaluate(0.5f), sy.Evaluate(0.5f));
    float const segment = length(P[1], mid) + length(mid, P[2]);
    // A segment that is not a finite length (a pointer far out of reach)
    // places no dab; int conversions below stay defined.
    bool const usable = std::isfinite(segment) && segment < 1.0e6f && spacing > 0.0f;
    int const n = usable ? int(segment / spacing) : 0;

    if (stroke.mFirstStep) {
        if (segment <= 0.25f)
            mDistanceSinceDab = spacing;
        switch (mToolId) {
        case ToolId::AQUARELLE_PAINT_PENCIL:
            mpPrerendEngine->ComputeMask(mSize, 1.0f);
            break;
        case ToolId::AQUARELLE_PAINT_PASTEL:
            mpPrerendEngine->ComputeMask(mSize, 1.5f);
            break;
        case ToolId::AQUARELLE_PAINT_MARKER:
            mpPrerendEngine->ComputeMask(mSize, 2.0f);
            break;
        case ToolId::AQUARELLE_PAINT_AIRBRUSH:
            mpPrerendEngine->ComputeMask(mSize, 0.0f);
            break;
        case ToolId::AQUARELLE_BLOW:
        case ToolId::AQUARELLE_WET:
        case ToolId::AQUARELLE_DRY:
            mpPrerendEngine->ComputeMask(mSize, 1.5f);
            mpPrerendEngine->ComputeLookSimple(mSize, 1.0f);
            break;
        default:
            break;
        }
    }

    int const limit = batch_limit(mToolId, n, params.paintStepMax);
    if (usable) {
        float const m = std::max(0.0f, 10.0f * segment - 1.0f);
        for (int i = 0; float(i) <= m; ++i) {
            float const t = m > 0.0f ? float(i) / m : 0.0f;
            mSample = Coord2d<float>(sx.Evaluate(t), sy.Evaluate(t));
            float d = 0;
            if (stroke.mFirstStep && i == 0)
                mPrevSample = mSample;
            else
                d = length(mPrevSample, mSample);
            mDistanceSinceDab += d;
            if (mDistanceSinceDab >= spacing || stroke.mClick) {
                mDistanceSinceDab -= spacing;
                DabPosition(stroke.mLastPressure + (p - stroke.mLastPressure) * t, spacing, limit);
            }
            mPrevSample = mSample;
        }
    }

    if (!e.mDabBBox.IsEmpty()) {
        BoundingBox<int> pending = e.GetUpdateBBox();
        pending.Add(e.mDabBBox);
        e.SetChangedBBox(pending);
    }
    stroke.mLastSegmentLength = newest;
    stroke.mLastPressure = p;
}

void BrushAquarelle::DabPosition(float u, float spacing, int batchLimit)
{
    BrushAquarellePrerendEngine& pre = *mpPrerendEngine;
    float const R = mSize;
    float const P = mPressure;
    bool const every4th = mDabCount % 4 == 0;
    bool const every2nd = mDabCount % 2 == 0;
    float const halfU = float(0.5 * double(u));
    float const halfPU = float(0.5 * double(P) * double(u));
    switch (mToolId) {
    case ToolId::AQUARELLE_PAINT_WATERCOLOR:
    case ToolId::AQUARELLE_PAINT_ACRYLIC:
    case ToolId::AQUARELLE_SMUDGE:
    case ToolId::AQUARELLE_ERASER:
    case ToolId::AQUARELLE_BLEND:
        if (every4th)
            pre.ComputeMask(R, clamp_to(halfU, 0, 3));
        if (every2nd)
            pre.ComputeLook(mToolId, R, clamp_to(halfPU, 0, 3));
        break;
    case ToolId::AQUARELLE_PAINT_INK:
        if (every4th)
            pre.ComputeMask(R, clamp_to(halfU, 0, 3));
        if (every2nd)
            pre.ComputeLookSimple(R, clamp_to(halfPU, 0, 3));
        break;
    case ToolId::AQUARELLE_PAINT_PENCIL:
        if (every2nd)
            pre.ComputeLookSimple(R, clamp_to(halfPU, 0, 1));
        break;
    case ToolId::AQUARELLE_PAINT_PASTEL:
        if (every2nd)
            pre.ComputeLook(mToolId, R, clamp_to(halfPU, 0, 3));
        break;
    case ToolId::AQUARELLE_PAINT_MARKER:
        if (every2nd)
            pre.ComputeLookSimple(R, clamp_to(halfPU, 0, 2));
        break;
    case ToolId::AQUARELLE_PAINT_AIRBRUSH:
        pre.ComputeLook(mToolId, R, clamp_to(0.5f * P * u, 0, 2));
        break;
    default:
        break;
    }

    if (is_paint(mToolId))
        AccumulateDabFootprint(2, mpFluidEngine->GetParams()->paintStepMax, spacing);
    else if (mToolId == ToolId::AQUARELLE_BLEND)
        AccumulateDabFootprint(0, 4, spacing);
    else
        mBatchOrigin = mSample;

    if (mBatchCount < batchLimit && !Stroke().mClick)
        mBatchCount += 1;
    else
        EngineDab();
    mDabCount += 1;
}

void BrushAquarelle::EngineDab()
{
    FluidEngine& e = *mpFluidEngine;
    Coord2d<float> j(0, 0);
    if (mSize <= 5.0f) {
        j.x = float(aquarelle_rand()) * 2.3283064e-10f;
        j.y = float(aquarelle_rand()) * 2.3283064e-10f;
    }
    mDab = Coord2d<int>(int(mBatchOrigin.x + j.x), int(mBatchOrigin.y + j.y));
    if (mFirstDab)
        mPrevDab = mDab;
    Coord2d<float> const sample = mSample;
    mSample = Coord2d<float>(float(mDab.x), float(mDab.y));
    Draw();
    mPrevDab = mDab;
    mSample = sample;

    int* const ext = e.mDabExtents;
    int const l = e.GetBorderLeft();
    int const t = e.GetBorderTop();
    mChangedBox.Add(mDab.x + ext[0] - l - 1, mDab.y + ext[2] - t - 1);
    mChangedBox.Add(mDab.x + ext[1] - l + 1, mDab.y + ext[3] - t + 1);
    for (int i = 0; i < 4; ++i)
        ext[i] = 0;
    mBatchCount = 0;
    mFirstDab = false;
}

void BrushAquarelle::AccumulateDabFootprint(int mode, int batchSize, float spacing)
{
    FluidEngine& e = *mpFluidEngine;
    BrushAquarellePrerendEngine& pre = *mpPrerendEngine;
    int const r = footprint_radius(mSize);
    int const cx = int(mSample.x);
    int const cy = int(mSample.y);
    Coord2d<int> o(0, 0);
    float* const prerend = pre.MapPrerend();
    float* const prerend2 = pre.MapPrerend2();
    float* const one = pre.MapBrushOne();
    // The second family has no BrushOne: its Prerend is the look itself.
    bool const accumulate = prerend && one && (mode == 0 || mode == 2) && r >= 0;

    if (mBatchCount == 0) {
        if (accumulate) {
            int const rc = std::min(int(float(batchSize) * spacing) + r + 1, kFootprintMaxReach);
            for (int dy = -rc; dy <= rc; ++dy)
                std::fill(prerend + footprint_index(-rc, dy), prerend + footprint_index(rc, dy) + 1, 0.0f);
        }
        mBatchOrigin = mSample;
    } else {
        o = Coord2d<int>(int(mBatchOrigin.x) - cx, int(mBatchOrigin.y) - cy);
    }

    int* const ext = e.mDabExtents;
    ext[0] = std::min(ext[0], -r - o.x);
    ext[1] = std::max(ext[1], r - o.x);
    ext[2] = std::min(ext[2], -r - o.y);
    ext[3] = std::max(ext[3], r - o.y);

    // A position too far from the batch origin for the maps adds nothing.
    bool const reachable = std::abs(o.x) + r <= kFootprintMaxReach && std::abs(o.y) + r <= kFootprintMaxReach;
    if (accumulate && reachable) {
        FluidParams const& params = *e.GetParams();
        float const* const densA = static_cast<float const*>(e.Layer_GetData(L::LayerDensA, 2));
        float const* const midA = static_cast<float const*>(e.Layer_GetData(L::LayerMidA, 2));
        float const* const paper = static_cast<float const*>(e.Layer_GetData(L::LayerPaper, 0));
        std::int32_t* const flow = static_cast<std::int32_t*>(e.Layer_GetData(L::LayerFlow, 2));
        int const stride = e.GetStride();
        int const rows = e.GetRows();
        if (densA && midA && paper && flow) {
            if (mode == 0) {
                for (int dy = -r; dy <= r; ++dy) {
                    for (int dx = -r; dx <= r; ++dx) {
                        int const gx = cx + dx;
                        int const gy = cy + dy;
                        float w = -0.5f;
                        if (gx > 0 && gx < stride && gy > 0 && gy < rows) {
                            int const g = gy * stride + gx;
                            if (densA[g] + midA[g] < params.plasterPaintLimit)
                                w = paper[g] - 1.0f;
                        }
                        float const v = std::max(0.0f, 0.2f * (one[footprint_index(dx, dy)] + params.structToBrush * w));
                        float& out = prerend[footprint_index(dx - o.x, dy - o.y)];
                        out = v + (1.0f - v) * out;
                    }
                }
            } else {
                // How the paper shows through, whether the flow is written and its cap.
                float h = 0.0f;
                bool writeFlow = true;
                int cap = params.flowMax;
                switch (mToolId) {
                case ToolId::AQUARELLE_PAINT_WATERCOLOR: {
                    float const addWater = GetAddWater();
                    double const a = 2.0 * double(addWater) * double(addWater);
                    h = float(double(params.structToBrush) * std::min(std::max(1.0 - 0.02 * a, 0.4), 1.0));
                    break;
                }
                case ToolId::AQUARELLE_PAINT_ACRYLIC:
                case ToolId::AQUARELLE_PAINT_INK:
                    h = params.structToBrush;
                    break;
                case ToolId::AQUARELLE_PAINT_PENCIL:
                    h = 0.3f * params.structToBrush;
                    cap = 0;
                    break;
                case ToolId::AQUARELLE_PAINT_PASTEL:
                    h = 0.45f * params.structToBrush;
                    cap = 0;
                    break;
                default: // marker, airbrush
                    writeFlow = false;
                    break;
                }
                float const N = 0.25f * mOpacity;
                // Flow is written on canvas cells only: the border keeps its values.
                BoundingBox<int> const inner(e.GetBorderLeft(), e.GetBorderTop(),
                                             e.GetBorderLeft() + e.GetWidth() - 1,
                                             e.GetBorderTop() + e.GetHeight() - 1);
                for (int dy = -r; dy <= r; ++dy) {
                    int const gy = cy + dy;
                    if (!(gy > 0 && gy < rows))
                        continue;
                    for (int dx = -r; dx <= r; ++dx) {
                        int const gx = cx + dx;
                        if (!(gx > 0 && gx < stride))
                            continue;
                        int const g = gy * stride + gx;
                        float q = 0.5f;
                        float G = -0.5f;
                        if (densA[g] + midA[g] < params.plasterPaintLimit) {
                            q = paper[g];
                            G = q - 1.0f;
                        }
                        float const b = one[footprint_index(dx, dy)];
                        float V = b + h * G;
                        if (V <= 0.0f) {
                            V = 0.004f * b;
                        } else if (writeFlow && inner.Contains(gx, gy)) {
                            float const level = (1.0f - q) * 510.0f;
                            int const f = std::isfinite(level) && std::fabs(level) < 1.0e9f ? int(level) : cap;
                            flow[g] = std::min(f, cap);
                        }
                        prerend[footprint_index(dx - o.x, dy - o.y)] += V * N;
                    }
                }
            }
        }
    }
    pre.UnmapPrerend(prerend);
    pre.UnmapPrerend2(prerend2);
    pre.UnmapBrushOne(one);
}
