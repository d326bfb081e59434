// The Tindra brush's rendering of one step: sampling the particles' motion,
// the chunks, the parallel pass and its three drawing styles, the vertex
// output of the vector export and the counts the export dialogs show.

#include "common/painter/tools/brush_tindra.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

#include <atomic>

#include "common/painter/editors/affine_transform.h"
#include "common/painter/editors/editor_path.h"
#include "common/painter/images/image.h"
#include "common/painter/images/image_one_frame_tindra.h"
#include "common/painter/images/palette.h"
#include "common/painter/layers/layer.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/svg_mesh.h"
#include "common/painter/tools/tindra_raster.h"
#include "debug/statistics_bunch.h"
#include "parameters/parallel_chunks.h"
#include "parameters/singleton.h"
#include "parameters/thread_budget.h"

namespace {

using tindra::FrameTarget;
using RenderClock = std::chrono::steady_clock;

// A particle taken up when the frame holds more touched pixels than this is
// not drawn; every append is checked besides.
constexpr int TINDRA_PARTICLE_PIXEL_LIMIT = 2000001;

float seconds_since(RenderClock::time_point start)
{
    return std::chrono::duration<float>(RenderClock::now() - start).count();
}

void add_statistic(char const* name, float value)
{
    Singleton<StatisticsBunch>::GetInstance().Add(name, value);
}

// The uniform Catmull-Rom curve of one particle through its four mapped
// positions, K(0) at the second-oldest state and K(1) at the second-newest.
struct TindraSpline
{
    TindraSpline(Coord2d<float> p0, Coord2d<float> p1, Coord2d<float> p2, Coord2d<float> p3, float offset)
    {
        p0.x += offset, p0.y += offset, p1.x += offset, p1.y += offset;
        p2.x += offset, p2.y += offset, p3.x += offset, p3.y += offset;
        cx[0] = 2.0f * p1.x;
        cx[1] = p2.x - p0.x;
        cx[2] = 2.0f * p0.x - 5.0f * p1.x + 4.0f * p2.x - p3.x;
        cx[3] = -p0.x + 3.0f * p1.x - 3.0f * p2.x + p3.x;
        cy[0] = 2.0f * p1.y;
        cy[1] = p2.y - p0.y;
        cy[2] = 2.0f * p0.y - 5.0f * p1.y + 4.0f * p2.y - p3.y;
        cy[3] = -p0.y + 3.0f * p1.y - 3.0f * p2.y + p3.y;
    }

    float X(float t) const { return 0.5f * (cx[0] + t * (cx[1] + t * (cx[2] + t * cx[3]))); }
    float Y(float t) const { return 0.5f * (cy[0] + t * (cy[1] + t * (cy[2] + t * cy[3]))); }

    float cx[4];
    float cy[4];
};

TindraSpline particle_spline(TindraChunk const& c, int i, float offset)
{
    return TindraSpline(c.p0[i], c.p1[i], c.p2[i], c.p3[i], offset);
}

// The colour of particle i: the chunk's, or with a gradient and no timing
// one palette entry per string, head end first in the head mode.
ColorA8 particle_colour(TindraChunk const& c, Palette const* palette, bool perString, bool headMode, int i)
{
    if (!perString)
        return *c.colour;
    int const size = std::min(palette->mSize, int(palette->mColors.size()));
    if (size <= 0)
        return *c.colour;
    float const position = headMode ? float(i) * float(c.stride) : float(c.end - 1 - i) * float(c.stride);
    int const index = std::clamp(int(position), 0, size - 1);
    return palette->mColors[std::size_t(index)];
}

// The 2 × 2 splat of one sample: pixel (px, py) and its right and lower
// neighbours, weighted by the sub-pixel position (fx, fy) in 32nds.
struct TindraSplat
{
    TindraSplat(int const (*kernel)[ImageOneFrameTindra::KERNEL_SIZE], int fx, int fy)
        : w00(kernel[31 - fy][31 - fx])
        , w01(kernel[31 - fy][63 - fx])
        , w10(kernel[63 - fy][31 - fx])
        , w11(kernel[63 - fy][63 - fx])
    {
    }
    int w00, w01, w10, w11;
};

// A splat wholly inside the frame: no test per pixel.
template <int Mode>
inline void splat_inside(FrameTarget& target, int px, int py, TindraSplat const& s, ColorA8 const& colour)
{
    int const p = py * target.Width() + px;
    target.Add<Mode>(p, s.w00, colour);
    target.Add<Mode>(p + 1, s.w01, colour);
    target.Add<Mode>(p + target.Width(), s.w10, colour);
    target.Add<Mode>(p + target.Width() + 1, s.w11, colour);
}

template <int Mode, bool Wrap>
inline void splat_placed(FrameTarget& target, int px, int py, TindraSplat const& s, ColorA8 const& colour)
{
    int const weights[4] = {s.w00, s.w01, s.w10, s.w11};
    for (int k = 0; k < 4; ++k) {
        int const p = target.Place<Wrap>(px + (k & 1), py + (k >> 1));
        if (p >= 0)
            target.Add<Mode>(p, weights[k], colour);
    }
}

template <int Mode, bool Wrap>
inline void hit_placed(FrameTarget& target, int px, int py, int w, ColorA8 const& colour)
{
    int const p = target.Place<Wrap>(px, py);
    if (p >= 0)
        target.Add<Mode>(p, w, colour);
}

// Whether pixel (px, py) and its right and lower neighbours are in the frame.
inline bool splat_fits(FrameTarget const& target, int px, int py)
{
    return unsigned(px) < unsigned(target.Width() - 1) && unsigned(py) < unsigned(target.Height() - 1);
}

// What the passes share besides the chunk.
struct TindraPass
{
    TindraChunk const* chunk;
    FrameTarget* target;
    int const (*kernel)[ImageOneFrameTindra::KERNEL_SIZE];
    Palette const* palette;
    tindra::PolygonScratch* scratch;
    SvgMesh* sink;
    // The pieces of particles this member takes.
    ParallelPieces* pieces;
    bool perString;
    bool headMode;
    bool needsPredecessor;
    float offset;
    int stepCount;
};

// Particles per piece of the parallel pass: each is a whole spline sampled
// over the chunk, so a few are enough to pay for handing a piece out.
constexpr int kParticlesPerPiece = 2;

// The particles of a chunk: first, first + step, ... before end.
int particle_count(TindraChunk const& c)
{
    int const step = std::max(c.step, 1);
    return c.end > c.first ? (c.end - c.first + step - 1) / step : 0;
}

int particle_pieces(TindraChunk const& c)
{
    return (particle_count(c) + kParticlesPerPiece - 1) / kParticlesPerPiece;
}

// Calls body(i) for the particles of the pieces this member takes.
template <class Body>
void for_each_particle(TindraPass const& pass, Body&& body)
{
    TindraChunk const& c = *pass.chunk;
    int const step = std::max(c.step, 1);
    int const count = particle_count(c);
    for (int piece; (piece = pass.pieces->Take()) >= 0;) {
        int const end = std::min(count, (piece + 1) * kParticlesPerPiece);
        for (int k = piece * kParticlesPerPiece; k < end; ++k) {
            int const i = c.first + k * step;
            if (i > StringVec::CAPACITY - 1)
                continue;
            if (pass.needsPredecessor && i < 1)
                continue;
            if (pass.target && pass.target->Count() > TINDRA_PARTICLE_PIXEL_LIMIT)
                continue;
            body(i);
        }
    }
}

template <int Mode, bool Wrap>
void trajectory_pass(TindraPass const& pass)
{
    TindraChunk const& c = *pass.chunk;
    FrameTarget& target = *pass.target;
    for_each_particle(pass, [&](int i) {
        TindraSpline const spline = particle_spline(c, i, pass.offset);
        ColorA8 const colour = particle_colour(c, pass.palette, pass.perString, pass.headMode, i);
        for (float k = c.TG; k < c.TL; k += 1.0f) {
            float const t = c.milli * k;
            float const x = spline.X(t), y = spline.Y(t);
            if (!tindra::drawable(x, y))
                continue;
            int const X = int(x * 32.0f), Y = int(y * 32.0f);
            int const px = X >> 5, py = Y >> 5;
            TindraSplat const s(pass.kernel, X & 31, Y & 31);
            if (!Wrap && splat_fits(target, px, py))
                splat_inside<Mode>(target, px, py, s, colour);
            else
                splat_placed<Mode, Wrap>(target, px, py, s, colour);
        }
    });
}

// One stamp of the line fill at fixed point (X, Y), 14 fractional bits.
template <int Mode, bool Wrap, bool Smooth, bool Inside>
inline void line_stamp(TindraPass const& pass, int X, int Y, ColorA8 const& colour)
{
    FrameTarget& target = *pass.target;
    int const px = X >> 14, py = Y >> 14;
    if (Smooth) {
        TindraSplat const s(pass.kernel, (X >> 9) & 31, (Y >> 9) & 31);
        if (Inside)
            splat_inside<Mode>(target, px, py, s, colour);
        else
            splat_placed<Mode, Wrap>(target, px, py, s, colour);
    } else if (Inside) {
        target.Add<Mode>(py * target.Width() + px, 1, colour);
    } else {
        hit_placed<Mode, Wrap>(target, px, py, 1, colour);
    }
}

template <int Mode, bool Wrap, bool Smooth>
void line_fill_pass(TindraPass const& pass)
{
    TindraChunk const& c = *pass.chunk;
    FrameTarget& target = *pass.target;
    int const S = std::max(c.S, 1);
    for_each_particle(pass, [&](int i) {
        TindraSpline const near = particle_spline(c, i, pass.offset);
        TindraSpline const far = particle_spline(c, i - 1, pass.offset);
        ColorA8 const colour = particle_colour(c, pass.palette, pass.perString, pass.headMode, i);
        for (int k = c.G; k < c.L; ++k) {
            float const t = float(k) * c.inverseM;
            float const x = near.X(t), y = near.Y(t);
            float const qx = far.X(t), qy = far.Y(t);
            if (!tindra::drawable(x, y) || !tindra::drawable(qx, qy))
                continue;
            int const X = int(x * 16384.0f), Y = int(y * 16384.0f);
            int const dx = int((qx - x) * c.inverseS * 16384.0f), dy = int((qy - y) * c.inverseS * 16384.0f);
            // The stamps run monotonically from the start to the last one,
            // so those two decide whether every stamp is inside.
            int const lastX = X + (S - 1) * dx, lastY = Y + (S - 1) * dy;
            if (!Wrap && splat_fits(target, X >> 14, Y >> 14) && splat_fits(target, lastX >> 14, lastY >> 14)) {
                for (int j = 0; j < S; ++j)
                    line_stamp<Mode, Wrap, Smooth, true>(pass, X + j * dx, Y + j * dy, colour);
            } else {
                for (int j = 0; j < S; ++j)
                    line_stamp<Mode, Wrap, Smooth, false>(pass, X + j * dx, Y + j * dy, colour);
            }
        }
    });
}

template <int Mode, bool Wrap>
void polygon_pass(TindraPass const& pass)
{
    TindraChunk const& c = *pass.chunk;
    FrameTarget& target = *pass.target;
    int const S = std::max(c.S, 1);
    float const inverse = 1.0f / float(S);
    for_each_particle(pass, [&](int i) {
        if (!pass.scratch)
            return;
        TindraSpline const near = particle_spline(c, i, pass.offset);
        TindraSpline const far = particle_spline(c, i - 1, pass.offset);
        ColorA8 const colour = particle_colour(c, pass.palette, pass.perString, pass.headMode, i);
        float ax = 0, ay = 0, ex = 0, ey = 0;
        for (int k = c.G; k <= c.L; ++k) {
            float const t = float(k) * c.inverseM;
            float const nx = near.X(t), ny = near.Y(t);
            float const fx = (far.X(t) - nx) * inverse, fy = (far.Y(t) - ny) * inverse;
            if (k > c.G) {
                for (int j = 0; j < S; ++j) {
                    float const fj = float(j), fn = float(j + 1);
                    float const qx[4] = {nx + fj * fx, nx + fn * fx, ax + fn * ex, ax + fj * ex};
                    float const qy[4] = {ny + fj * fy, ny + fn * fy, ay + fn * ey, ay + fj * ey};
                    pass.scratch->FillQuad<Mode, Wrap>(target, qx, qy, colour);
                }
            }
            ax = nx, ay = ny, ex = fx, ey = fy;
        }
    });
}

// A float index into the vertex grid, or -1 where it is none.
long long grid_index(float v)
{
    return v >= 0.0f && v < 2147483648.0f ? static_cast<long long>(v) : -1;
}

void put_vertex(SvgMesh& mesh, long long row, long long column, float x, float y, ColorA8 const& colour, float alpha)
{
    TindraVertex* const v = mesh.At(row, column);
    if (!v)
        return;
    v->x = x;
    v->y = y;
    v->b = colour.b;
    v->g = colour.g;
    v->r = colour.r;
    v->a = colour.a;
    v->intensity = alpha;
}

void vertex_pass(TindraPass const& pass, bool fill)
{
    TindraChunk const& c = *pass.chunk;
    SvgMesh& mesh = *pass.sink;
    int const S = std::max(c.S, 1);
    float const inverse = 1.0f / float(S);
    float const base = float(pass.stepCount - 1) * c.M + 1.0f;
    for_each_particle(pass, [&](int i) {
        TindraSpline const near = particle_spline(c, i, pass.offset);
        ColorA8 const colour = particle_colour(c, pass.palette, pass.perString, pass.headMode, i);
        long long const row = i - c.first;
        if (!fill) {
            for (int k = c.G; k <= c.L; ++k) {
                float const t = float(k) * c.inverseM;
                put_vertex(mesh, row, grid_index(float(k) + base), near.X(t), near.Y(t), colour, c.alpha);
            }
            return;
        }
        TindraSpline const far = particle_spline(c, i - 1, pass.offset);
        // The segment's far end is the next segment's first row; only the
        // last segment writes it, so no two threads write one vertex.
        int const points = i + c.step >= c.end ? S + 1 : S;
        for (int k = c.G; k <= c.L; ++k) {
            float const t = float(k) * c.inverseM;
            float const sx = far.X(t), sy = far.Y(t);
            float const dx = (near.X(t) - sx) * inverse, dy = (near.Y(t) - sy) * inverse;
            long long const column = grid_index(float(k) + base);
            for (int j = 0; j < points; ++j)
                put_vertex(mesh, row * S + j, column, sx + float(j) * dx, sy + float(j) * dy, colour, c.alpha);
        }
    });
}

template <int Mode>
void paint_pass(TindraPass const& pass, bool polygons, bool fill, bool smooth, bool wrap)
{
    if (polygons) {
        wrap ? polygon_pass<Mode, true>(pass) : polygon_pass<Mode, false>(pass);
    } else if (!fill) {
        wrap ? trajectory_pass<Mode, true>(pass) : trajectory_pass<Mode, false>(pass);
    } else if (smooth) {
        wrap ? line_fill_pass<Mode, true, true>(pass) : line_fill_pass<Mode, false, true>(pass);
    } else {
        wrap ? line_fill_pass<Mode, true, false>(pass) : line_fill_pass<Mode, false, false>(pass);
    }
}

// 2^e for the export's detail exponents, within an int.
int power_of_two(int e)
{
    return 1 << std::clamp(e, 0, 30);
}

// A count computed in double, as an int; no count is negative.
int count_of(double v)
{
    return v >= 2147483647.0 ? INT_MAX : (v > 0.0 ? int(v) : 0);
}

// The chunk alpha as the frame's int intensity; nothing for what is not a
// number.
int intensity_of(float alpha)
{
    if (!(alpha > 0.0f))
        return 0;
    return alpha >= 2147483520.0f ? INT_MAX : int(alpha);
}

} // namespace

int BrushTindra::FirstParticle() const
{
    return mStrings.mMouseFollowMode == StringsMouseFollowMode::HEAD ? 1 : 0;
}

int BrushTindra::EndParticle() const
{
    int const used = std::clamp(mStrings.mPartNum, 0, StringVec::CAPACITY);
    return std::min(used + FirstParticle(), StringVec::CAPACITY);
}

ImageOneFrameTindra* BrushTindra::TindraFrame() const
{
    return dynamic_cast<ImageOneFrameTindra*>(mpImageOneFrame);
}

bool BrushTindra::CanDrawFrame(ImageOneFrameTindra const* frame) const
{
    if (!frame || frame->mWidth <= 0 || frame->mHeight <= 0)
        return false;
    if (mHook)
        return true;
    // Straight onto the target, which must be the frame's size: the frame
    // empties itself only when it composes.
    return mpImage && mpImage->mpPixels && mpImage->mWidth == frame->mWidth && mpImage->mHeight == frame->mHeight;
}

BoundingBox<int> BrushTindra::DrawFrame(ImageOneFrameTindra* frame, ImageOneFrameMixMode::Enum mode)
{
    if (mHook)
        return mHook(frame, ColorMixMode::Enum(int(mode)), true);
    return frame->DrawOnImage(mpImage, mode);
}

void BrushTindra::GetIterationCounts(float& samples, int& subdivisions) const
{
    GetIterationCounts(samples, subdivisions, mpVertexSink != nullptr);
}

void BrushTindra::GetIterationCounts(float& samples, int& subdivisions, bool forSink) const
{
    if (forSink) {
        samples = std::pow(2.0f, float(mSinkPathDetail));
        subdivisions = power_of_two(mSinkStringDetail);
    } else if (!mDoFill) {
        samples = 100;
        subdivisions = 10;
    } else if (mDoFillPolygons) {
        float const p = std::pow(2.0f, float(mFillPolygonsDetail - 1));
        samples = std::max(4.0f * p, 1.0f);
        subdivisions = int(std::max(p, 1.0f));
    } else if (!mFullQuality) {
        samples = float(mRepaintIterations);
        subdivisions = mRepaintSubdivisions;
    } else {
        samples = float(mDetail) * 100.0f;
        subdivisions = int(samples * 0.05f + 5.0f);
    }
}

float BrushTindra::ComputeChunkAlpha(float samples, int subdivisions, float q) const
{
    double const w = double(samples * (float(subdivisions) * q));
    double d = (double(q) + 1.0) * 0.5 * w;
    Layer* const layer = mpLayerManager ? mpLayerManager->GetCurrentLayer() : nullptr;
    if (layer && layer->GetType() == LayerType::EDITABLE)
        d = d / double(mStrokeScale);
    float const o = mOpacity * 100.0f;
    double const b = 0.3 * double(o * o) + double(20.0f * o);
    double const fade = mFadeSteps <= 0 ? 100.0 : double(100.0f * mFadeLevel);
    float alpha = float(b * 100.0 * fade);
    if (mDoFillPolygons)
        alpha = float(double(alpha) * 0.001502403846153846);
    return alpha / float(d);
}

void BrushTindra::SetupFrame(bool fill)
{
    ImageOneFrameTindra* const frame = TindraFrame();
    if (!frame)
        return;
    bool const gradient = mpPalette && mpPalette->mUseGradient;
    bool const timed = gradient && mpPalette->mUseGradientTiming;
    frame->SetDrawMode(fill && (!gradient || timed) ? 2 : 1);
    frame->mFill = fill;
    frame->mSmooth = mDoFillPolygons || mUseAntiAliasing;
}

void BrushTindra::UpdatePaint(AffineTransformMapper const& view)
{
    ImageOneFrameTindra* const frame = TindraFrame();
    if (frame)
        frame->CheckIsCleared();
    // A view without a usable horizontal scale paints at scale 1.
    double const inverseScale = 1.0 / view.sx;
    float const q = std::isfinite(inverseScale) && inverseScale > 0 ? float(inverseScale) : 1.0f;

    for (int k = 0; k < 4; ++k)
        mMapped[k] = mStrings.mStates[k].MapPositions(view);

    bool const savedFill = mDoFill;
    bool const savedAntiAliasing = mUseAntiAliasing;
    int const head = FirstParticle();
    int const end = EndParticle();
    int first = head;
    if (end > 1) {
        if (mDoFill)
            first += 1;
    } else {
        // A single particle has no segment to fill.
        mDoFill = false;
    }

    auto const stepStart = RenderClock::now();
    int const step = mDoFill ? 1 : std::max(mStep, 1);
    if (!mFullQuality) {
        mUseAntiAliasing = false;
        mDoFill = true;
    }

    float M = 0;
    int S = 0;
    GetIterationCounts(M, S);
    if (mpPalette)
        mpPalette->mGradientStep = 6.0f * (1.0f / M);
    int const u = ComputeChunkSize(M);
    float const inverseM = 1.0f / M;
    float const fadeStep = float(double((inverseM + inverseM) * mFadeSteps) * 0.1 * double(u));

    bool const gradient = mpPalette && mpPalette->mUseGradient;
    bool const timed = gradient && mpPalette->mUseGradientTiming;
    ColorA8 chunkColour(0, 0, 0, 0);
    if (!gradient) {
        chunkColour = mpPalette ? mpPalette->mColor.Get() : ColorA8(0, 0, 0, 255);
        if (frame) {
            frame->mColor[0] = chunkColour.b;
            frame->mColor[1] = chunkColour.g;
            frame->mColor[2] = chunkColour.r;
        }
    }

    mChangedBox = BoundingBox<int>();
    add_statistic("count_mega_iterations", M / float(u));

    SvgMesh* const sink = mpVertexSink;
    bool const paints = !sink && CanDrawFrame(frame);
    // The parallel pass needs a frame to paint into or a sink to write to;
    // without either the fade still runs chunk by chunk.
    bool const passes = paints || sink;
    if (paints && mDoFillPolygons) {
        std::size_t const threads = std::size_t(ThreadBudget::Wanted());
        while (mPolygonScratch.size() < threads)
            mPolygonScratch.push_back(std::make_unique<tindra::PolygonScratch>());
    }

    float drawTime = 0, megaTime = 0;
    if (M > 0) {
        for (int G = 0;;) {
            int const L = G + u;
            auto const chunkStart = RenderClock::now();
            SetupFrame(mDoFill);
            float TG = 0, TL = 0;
            if (!mDoFill) {
                TG = std::floor(float(G) / M * 1000.0f);
                TL = std::floor(float(L) / M * 1000.0f);
            }
            if (timed) {
                int const size = std::min(mpPalette->mSize, int(mpPalette->mColors.size()));
                float const position = mpPalette->mGradientSpeed * mpPalette->mGradientTime * mpPalette->mGradientStep;
                if (size > 0 && std::isfinite(position)) {
                    float const wrapped = std::fmod(position, float(size));
                    int const index = std::clamp(int(wrapped < 0 ? wrapped + float(size) : wrapped), 0, size - 1);
                    chunkColour = mpPalette->mColors[std::size_t(index)];
                }
                mpPalette->mGradientTime += float(u);
                if (frame) {
                    frame->mColor[0] = chunkColour.b;
                    frame->mColor[1] = chunkColour.g;
                    frame->mColor[2] = chunkColour.r;
                }
            }
            FadePrerender(fadeStep);
            float const alpha = ComputeChunkAlpha(M, S, q);
            if (frame)
                frame->CheckIsCleared();

            if (passes) {
                TindraChunk chunk;
                chunk.brush = this;
                chunk.p2 = mMapped[2].data();
                chunk.p3 = mMapped[3].data();
                chunk.p0 = mMapped[0].data();
                chunk.p1 = mMapped[1].data();
                chunk.colour = &chunkColour;
                chunk.end = end;
                chunk.first = first;
                chunk.step = step;
                chunk.stride = Palette::COLOR_COUNT / std::max(end, 1);
                chunk.G = G;
                chunk.L = L;
                chunk.inverseM = inverseM;
                chunk.inverseS = 1.0f / float(std::max(S, 1));
                chunk.M = M;
                chunk.S = S;
                chunk.TG = TG;
                chunk.TL = TL;
                chunk.alpha = alpha;
                // Only the density mode adds up hits in any order; the
                // colour sums are kept by one thread.
                bool const parallel = frame ? frame->mDrawMode == 2 : true;
                int const pieces = particle_pieces(chunk);
                ThreadBudget::Lease lease(parallel ? std::min(ThreadBudget::Wanted(), pieces) : 1);
                int const team = std::min(lease.Threads(), int(std::max<std::size_t>(mPolygonScratch.size(), 1)));
                std::atomic<int> members{0};
                parallel_members_on(mDoFillPolygons && paints ? team : lease.Threads(), pieces,
                                    [&](ParallelPieces& particles) {
                                        RunMegaIterations(chunk, particles, members.fetch_add(1));
                                    });
            }

            if (paints) {
                frame->mPixelsIndicesCount = std::min(frame->mPixelsIndicesCount, int(ImageOneFrameTindra::LIST_CAPACITY));
                frame->mIntensity = intensity_of(alpha);
                megaTime += seconds_since(chunkStart);
                add_statistic("timer_brush_tindra_mega", seconds_since(chunkStart));
                auto const drawStart = RenderClock::now();
                BoundingBox<int> const box = DrawFrame(frame, mBlendingMode);
                float const spent = seconds_since(drawStart);
                drawTime += spent;
                add_statistic("timer_brush_tindra_draw_image_one_frame", spent);
                if (box.x0 <= box.x1 && box.y0 <= box.y1)
                    mChangedBox.Add(box);
            }
            if (frame)
                frame->CheckIsCleared();
            if (float(L) >= M)
                break;
            G = L;
        }
    }
    add_statistic("timer_brush_tindra_update_paint_drawI1F", drawTime);
    add_statistic("timer_brush_tindra_update_paint_fillI1F", megaTime);

    auto const layerStart = RenderClock::now();
    if (mpImage)
        mpImage->Update(mChangedBox);
    add_statistic("timer_brush_tindra_update_layer", seconds_since(layerStart));

    mDoFill = savedFill;
    mUseAntiAliasing = savedAntiAliasing;
    add_statistic("timer_brush_tindra_update_paint", seconds_since(stepStart));
}

void BrushTindra::RunMegaIterations(TindraChunk const& chunk, ParallelPieces& particles, int member)
{
    ImageOneFrameTindra* const frame = TindraFrame();
    SvgMesh* const sink = mpVertexSink;
    bool const gradient = mpPalette && mpPalette->mUseGradient;
    TindraPass pass;
    pass.chunk = &chunk;
    pass.target = nullptr;
    pass.kernel = frame ? frame->mKernel : nullptr;
    pass.palette = mpPalette;
    pass.scratch = nullptr;
    pass.sink = sink;
    pass.pieces = &particles;
    pass.perString = gradient && !mpPalette->mUseGradientTiming;
    pass.headMode = mStrings.mMouseFollowMode == StringsMouseFollowMode::HEAD;
    // A segment or strip needs the particle before; the first has none.
    pass.needsPredecessor = mDoFill || mDoFillPolygons;
    pass.offset = (mDoFill && !mUseAntiAliasing) || mDoFillPolygons ? 0.5f : 0.0f;
    pass.stepCount = mStepCount;

    if (sink) {
        vertex_pass(pass, mDoFill);
        return;
    }
    if (!frame)
        return;
    FrameTarget target(*frame);
    pass.target = &target;
    if (mDoFillPolygons) {
        // A member without a scratch of its own would fill nothing; the
        // team is never larger than the scratches.
        std::size_t const own = std::size_t(member);
        pass.scratch = own < mPolygonScratch.size() ? mPolygonScratch[own].get() : nullptr;
    }
    bool const wrap = target.Wraps();
    if (frame->mDrawMode == 2)
        paint_pass<2>(pass, mDoFillPolygons, mDoFill, mUseAntiAliasing, wrap);
    else
        paint_pass<1>(pass, mDoFillPolygons, mDoFill, mUseAntiAliasing, wrap);
}

void BrushTindra::DrawStrings(AffineTransformMapper const& view)
{
    ImageOneFrameTindra* const frame = TindraFrame();
    int const first = FirstParticle(), end = EndParticle();
    if (first >= end || !CanDrawFrame(frame) || !mpImage)
        return;
    frame->SetDrawMode(2);
    frame->mIntensity = 10000000;
    frame->mColor[0] = frame->mColor[1] = frame->mColor[2] = 255;
    FrameTarget target(*frame);
    ColorA8 const white(255, 255, 255, 255);
    // The cursor's dots, made here rather than through the cursor shape,
    // which the canvas reads from its own thread.
    StringVec const& state = mStrings.mStates[1];
    for (int i = first; i < end; ++i) {
        if (!tindra::drawable(state.x[i], state.y[i]))
            continue;
        double const x = double(int(state.x[i])), y = double(int(state.y[i]));
        float const X = float(view.m11 * x + view.m21 * y + view.dx);
        float const Y = float(view.m12 * x + view.m22 * y + view.dy);
        if (!(X > 0.0f && Y > 0.0f && X < float(mpImage->mWidth) && Y < float(mpImage->mHeight)))
            continue;
        // The 100,000 hits of weight 1 as one addition.
        int const p = target.Place<false>(int(X), int(Y));
        if (p >= 0)
            target.Add<2>(p, 100000, white);
    }
    DrawFrame(frame, ImageOneFrameMixMode::NORMAL);
}

void BrushTindra::WriteFirstVertexColumn(AffineTransformMapper const& view)
{
    WriteVertexCap(view, false);
}

void BrushTindra::WriteLastVertexColumn(AffineTransformMapper const& view)
{
    WriteVertexCap(view, true);
}

void BrushTindra::WriteVertexCap(AffineTransformMapper const& view, bool atEnd)
{
    SvgMesh* const mesh = mpVertexSink;
    if (!mesh)
        return;
    std::array<Coord2d<float>, StringVec::CAPACITY> const positions =
        mStrings.mStates[atEnd ? 3 : 0].MapPositions(view);
    float M = 0;
    int S = 0;
    GetIterationCounts(M, S);
    S = std::max(S, 1);
    int const head = FirstParticle();
    int const end = EndParticle();
    long long const column = atEnd ? grid_index(float(mStepCount) * M + 2.0f) : 0;
    std::vector<long long> rows;
    // A row of the grid takes its colour at the end even when the end
    // column lies past the grid.
    auto const put = [&](long long row, float x, float y) {
        if (row < 0 || row >= mesh->mRows)
            return;
        rows.push_back(row);
        if (TindraVertex* const v = mesh->At(row, column)) {
            v->x = x;
            v->y = y;
        }
    };

    bool const segments = mDoFill || !mFullQuality;
    if (segments && end > 1) {
        float const offset = !mUseAntiAliasing || !mFullQuality || mDoFillPolygons ? 0.5f : 0.0f;
        int const step = mDoFill ? 1 : std::max(mStep, 1);
        for (int i = head + 1; i < end; i += step) {
            Coord2d<float> const a = positions[std::size_t(i - 1)], b = positions[std::size_t(i)];
            float const dx = (b.x - a.x) / float(S), dy = (b.y - a.y) / float(S);
            for (int j = 0; j <= S; ++j)
                put((long long)(i - head - 1) * S + j, a.x + float(j) * dx + offset, a.y + float(j) * dy + offset);
        }
    } else {
        bool const offsetOn = mDoFillPolygons || (segments && end <= 1 && (!mUseAntiAliasing || !mFullQuality));
        float const offset = offsetOn ? 0.5f : 0.0f;
        for (int i = head; i < end; ++i)
            put(i - head, positions[std::size_t(i)].x + offset, positions[std::size_t(i)].y + offset);
    }
    if (!atEnd)
        return;
    for (long long row : rows) {
        TindraVertex* const to = mesh->At(row, 0);
        TindraVertex const* const from = mesh->At(row, 1);
        if (to && from) {
            to->b = from->b, to->g = from->g, to->r = from->r, to->a = from->a;
            to->intensity = from->intensity;
        }
    }
    long long const used = grid_index(float(mStepCount) * M + 3.0f);
    mesh->mColsUsed = int(std::clamp<long long>(used, 0, mesh->mCols));
}

int BrushTindra::GetPolygonsCount(int detail, bool forExport)
{
    if (detail < 0)
        detail = mParameters.GetInt(BrushTindraParameterIds::FILL_POLYGONS_DETAIL)->mValue;
    // Within the parameter's range 1..10: a larger detail has no count of
    // its own (nor one an int holds).
    detail = std::clamp(detail, 1, 10);
    bool const fill = mDoFill, polygons = mDoFillPolygons;
    int const saved = mFillPolygonsDetail;
    mDoFill = true;
    mDoFillPolygons = true;
    mFillPolygonsDetail = detail;
    float M = 0;
    int S = 0;
    GetIterationCounts(M, S, mpVertexSink != nullptr || forExport);
    mDoFill = fill;
    mDoFillPolygons = polygons;
    mFillPolygonsDetail = saved;
    return count_of(double(float(EndParticle() - FirstParticle()) * (float(S) * M)));
}

int BrushTindra::GetStringVertexCount(int detail) const
{
    return count_of(double(EndParticle() - FirstParticle() - 1) * double(power_of_two(detail)) + 1.0);
}

int BrushTindra::GetPathVertexCount(EditorPath const& path, int detail) const
{
    return count_of((double(path.points.size()) + 999.0) * double(power_of_two(detail)) + 3.0);
}

void BrushTindra::GetVertexCounts(EditorPath const& path, int stringDetail, int pathDetail, int& rows,
                                  int& columns) const
{
    rows = GetStringVertexCount(stringDetail);
    columns = GetPathVertexCount(path, pathDetail);
}
