#include "common/painter/tools/brush_corona.h"

#include <algorithm>
#include <cmath>

#include "common/painter/images/image_one_frame_float.h"
#include "common/painter/layers/corona_fields.h"
#include "parameters/parallel_chunks.h"

float const BrushCorona::VARIATIONS[2][50] = {
    {1,     1.915f, 0.35f,  1.535f, 0.945f, 1.35f,  1.98f,  0.265f, 0.725f, 1.28f,  1.795f, 0.025f, 1.815f,
     1.32f, 0.135f, 1.115f, 1.455f, 0.46f,  0.575f, 1.68f,  0.945f, 0.69f,  0.841f, 0.011f, 2,      1.311f,
     0.217f, 0.51f, 1.837f, 1.241f, 1.67f,  0.281f, 0.567f, 1.021f, 1.587f, 0.091f, 0.327f, 0.111f, 1.627f,
     0.431f, 1.417f, 1.751f, 0.767f, 0.871f, 1.971f, 1.242f, 0.991f, 1.147f, 0.301f, 0.004f},
    {1,     1.04f, 0.96f, 1.08f, 0.92f, 1.12f, 0.88f, 1.16f, 0.84f, 1.2f,  0.8f,  1.24f, 0.76f,
     1.28f, 0.72f, 1.32f, 0.68f, 1.36f, 0.64f, 1.4f,  0.6f,  1.44f, 0.56f, 1.48f, 0.52f, 1.52f,
     0.48f, 1.56f, 0.44f, 1.6f,  0.4f,  1.64f, 0.36f, 1.68f, 0.32f, 1.72f, 0.28f, 1.78f, 0.24f,
     1.82f, 0.2f,  1.88f, 0.16f, 1.92f, 0.12f, 1.96f, 0.08f, 2,     0.04f, 0.001f},
};

namespace {

// One field as the particle loop reads it.
struct CoronaFieldValues
{
    float x, y, mass, distZ, distLength;
};

struct CoronaWave
{
    float m = 0;     // frequency
    float g = 0;     // 4 x amplitude
    float a = 0;     // amplitude

    float operator()(float u) const
    {
        float const p = std::fmod(u + 0.5f, 2.0f);
        return p < 1.0f ? 1.0f + g * (p * (1.0f - p) + 0.25f) - a : 1.0f + g * ((p - 3.0f) * p + 2.25f) - a;
    }
};

template <int Wave>
float corona_distance(float dx, float dy, CoronaWave const& w)
{
    float const d2 = dx * dx + dy * dy;
    if constexpr (Wave == CoronaBrushWaveType::CIRCLE1)
        return w(w.m * d2) * d2;
    else if constexpr (Wave == CoronaBrushWaveType::SQUARE)
        return dx * dx * w(w.m * std::fabs(dx)) + dy * dy * w(w.m * std::fabs(dy));
    else if constexpr (Wave == CoronaBrushWaveType::VERTICAL)
        return w(w.m * std::fabs(dx)) * d2;
    else if constexpr (Wave == CoronaBrushWaveType::HORIZONTAL)
        return w(w.m * std::fabs(dy)) * d2;
    else
        return d2;
}

// q brought into [lo, lo + period); the loop form cannot finish for a
// value far outside, the remainder always does.
inline float corona_wrap(float q, float lo, float period)
{
    float r = std::fmod(q - lo, period);
    if (r < 0)
        r += period;
    return lo + r;
}

} // namespace

BrushCorona::BrushCorona(Mouse const* mouse, int width, int height)
    : Brush(ToolId::CORONA, mouse, width, height)
{
}

BrushCorona::~BrushCorona() = default;

BrushCursorShape const* BrushCorona::GenerateCursor(Coord2d<float>, float)
{
    return nullptr;
}

void BrushCorona::Start()
{
    mDrawing = true;
}

void BrushCorona::Reset()
{
    if (!mpCoronaFields)
        return;
    mParticles.SetSize(mpCoronaFields->mWidth, mpCoronaFields->mHeight);
    mParticles.mRandom.Reset();
    mParticles.Scatter(float(mpCoronaFields->mWidth) * 0.5f, float(mpCoronaFields->mHeight) * 0.5f);
}

void BrushCorona::StartDrawingInternal(AffineTransformMapper const&)
{
    mSpeed = 1.0f;
    Reset();
}

void BrushCorona::UpdateInternal(AffineTransformMapper const&)
{
    auto* const frame = dynamic_cast<ImageOneFrameFloat*>(mpImageOneFrame);
    if (!IsDrawing() || !mpCoronaFields || !frame || !frame->GetCells())
        return;
    CoronaFields& fields = *mpCoronaFields;
    fields.UpdateTargetVars();
    bool const tiling = frame->mTiling;
    bool const bilinear = mHighQuality && mAntiAliasing;
    if (mStepCount % 30 == 0) {
        mParticles.Scatter(float(fields.mWidth) * 0.5f, float(fields.mHeight) * 0.5f);
        int const type = std::clamp(int(fields.mVariationsType), 0, 1);
        int const number = std::clamp(fields.mVariationsNumber, 1, 50);
        double const e = VARIATIONS[type][(mStepCount / 30) % number];
        mSpeed = float((e - 1.0) * double(fields.mVariationsScale) + 1.0);
        for (int i = 0; i < 10; ++i)
            Iterate(*frame, tiling, bilinear, false);
    }
    Iterate(*frame, tiling, bilinear, true);
}

void BrushCorona::Iterate(ImageOneFrameFloat& frame, bool tiling, bool bilinear, bool splat)
{
    int const wave = int(mpCoronaFields->mWaveType);
    auto run = [&](auto tilingTag, auto bilinearTag, auto splatTag) {
        constexpr bool T = decltype(tilingTag)::value;
        constexpr bool B = decltype(bilinearTag)::value;
        constexpr bool S = decltype(splatTag)::value;
        switch (wave) {
        case CoronaBrushWaveType::CIRCLE1: UpdateImpl<T, B, S, 1>(frame); break;
        case CoronaBrushWaveType::SQUARE: UpdateImpl<T, B, S, 2>(frame); break;
        case CoronaBrushWaveType::VERTICAL: UpdateImpl<T, B, S, 3>(frame); break;
        case CoronaBrushWaveType::HORIZONTAL: UpdateImpl<T, B, S, 4>(frame); break;
        default: UpdateImpl<T, B, S, 0>(frame); break;
        }
    };
    using Y = std::true_type;
    using N = std::false_type;
    // Moving alone does not look at the splat flags.
    if (!splat)
        run(N(), N(), N());
    else if (tiling && bilinear)
        run(Y(), Y(), Y());
    else if (tiling)
        run(Y(), N(), Y());
    else if (bilinear)
        run(N(), Y(), Y());
    else
        run(N(), N(), Y());
}

template <bool Tiling, bool Bilinear, bool Splat, int Wave>
void BrushCorona::UpdateImpl(ImageOneFrameFloat& frame)
{
    // The iteration's fields, read once from the members the step brought
    // up to date; the threads never touch the live set.
    CoronaFields const& live = *mpCoronaFields;
    CoronaFieldValues fields[CoronaFields::FIELD_COUNT];
    int count = 0;
    for (int k = 0; k < std::clamp(live.mCount, 0, int(CoronaFields::FIELD_COUNT)); ++k) {
        int const slot = live.mpFieldOrder[k];
        if (slot < 0 || slot >= CoronaFields::FIELD_COUNT)
            continue;
        CoronaField const& f = live.mpFields[slot];
        fields[count++] = {f.mPos.x, f.mPos.y, f.mMass, f.mDistZ, f.mDistLength};
    }
    CoronaWave wave;
    float const s = float(int(frame.mScale));
    if (Wave == CoronaBrushWaveType::CIRCLE1)
        wave.m = live.mWaveLength * 0.0003816f * s * s;
    else
        wave.m = live.mWaveLength * 0.318f * s;
    wave.a = live.mWaveAmplitude;
    wave.g = 4 * wave.a;
    float const speed = mSpeed;

    int const width = frame.mWidth, height = frame.mHeight, stride = frame.mStride, rows = frame.mRows;
    BoundingBox<int> const box = frame.mBBox;
    float const bx0 = float(box.x0), by0 = float(box.y0);
    float const bw = float(frame.mBBoxWidth), bh = float(frame.mBBoxHeight);
    bool const wrap = Tiling && frame.mBBoxWidth > 0 && frame.mBBoxHeight > 0;
    float* const cells = frame.GetCells();
    float* const data = mParticles.mpData;
    int const blocks = mParticles.mBlocks;

    // Particles in pieces of kBlocksPerPiece blocks, their hits kept per
    // piece and row band; then each band adds its hits piece after piece:
    // every cell gets them in particle order, as one thread would add them,
    // on any team.
    int const pieces = (blocks + kBlocksPerPiece - 1) / kBlocksPerPiece;
    if (Splat && mHits.size() < std::size_t(pieces) * kHitBands)
        mHits.resize(std::size_t(pieces) * kHitBands);

    parallel_chunks(blocks, kBlocksPerPiece, kBlocksPerPiece, [&](int firstBlock, int endBlock) {
        std::vector<Hit>* const own = Splat ? &mHits[std::size_t(firstBlock / kBlocksPerPiece) * kHitBands] : nullptr;
        if (Splat)
            for (int b = 0; b < kHitBands; ++b)
                own[b].clear();
        auto band = [&](int cell) { return int(static_cast<long long>(cell / stride) * kHitBands / rows); };
        auto add = [&](int cell, float weight) { own[band(cell)].push_back({cell, weight}); };
        for (int block = firstBlock; block < endBlock; ++block) {
            float* const xs = data + std::size_t(block) * 8;
            float* const ys = xs + 4;
            for (int j = 0; j < 4; ++j) {
                float px = xs[j], py = ys[j];
                float ax = 0, ay = 0;
                for (int k = 0; k < count; ++k) {
                    float const dx = fields[k].x - px;
                    float const dy = fields[k].y - py;
                    float const d = corona_distance<Wave>(dx, dy, wave);
                    if (d > fields[k].distLength) {
                        float const w = fields[k].mass / (d + fields[k].distZ);
                        ax += dx * w;
                        ay += dy * w;
                    }
                }
                px += ax * speed;
                py += ay * speed;
                xs[j] = px;
                ys[j] = py;
                if constexpr (Splat) {
                    float qx = px, qy = py;
                    if constexpr (Tiling) {
                        // A particle gone to infinity or no number waits for the next scatter.
                        if (!std::isfinite(qx) || !std::isfinite(qy))
                            continue;
                        if (wrap) {
                            qx = corona_wrap(qx, bx0, bw);
                            qy = corona_wrap(qy, by0, bh);
                        }
                    }
                    if constexpr (Bilinear) {
                        if (qx >= 0 && qy >= 0 && qx < float(stride - 1) && qy < float(rows - 1)) {
                            int const ix = int(qx), iy = int(qy);
                            float const fx = qx - float(ix), fy = qy - float(iy);
                            int const c = ix + iy * stride;
                            add(c, (1 - fx) * (1 - fy));
                            add(c + 1, fx * (1 - fy));
                            add(c + stride, (1 - fx) * fy);
                            add(c + stride + 1, fx * fy);
                        }
                    } else {
                        if (qx >= 0 && qy >= 0 && qx < float(width) && qy < float(height))
                            add(int(qx) + int(qy) * stride, 1.0f);
                    }
                }
            }
        }
    });
    if constexpr (Splat) {
        parallel_chunks(kHitBands, 1, 1, [&](int firstBand, int endBand) {
            for (int band = firstBand; band < endBand; ++band)
                for (int piece = 0; piece < pieces; ++piece)
                    for (Hit const& hit : mHits[std::size_t(piece) * kHitBands + std::size_t(band)])
                        cells[hit.mCell] += hit.mWeight;
        });
    }
}
