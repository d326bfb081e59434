#include "fluid/fluid_engine_simdmp.h"
#include "fluid/fluid_parallel_rows.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "common/painter/images/row_partition.h"
#include "fluid/fluid_params.h"
#include "fluid/fluid_simdmp_transport_rows.h"
#include "fluid/image_access.h"
#include "parameters/float_mode.h"

namespace {

using L = FluidEngine_LayerType;
using fluid_simdmp::RenderPlanes;
using fluid_simdmp::TransportPlanes;
using Clock = std::chrono::steady_clock;

long long nanoseconds_since(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
}

// The processing box inside the canvas: every neighbour and corner a pass
// reads then lies inside the planes.
BoundingBox<int> pass_box(FluidEngineSimdMP const& e)
{
    return e.mProcessBBox.Intersected(e.GetCanvasBBox());
}

TransportPlanes transport_planes(FluidEngineSimdMP const& e)
{
    return TransportPlanes{e.Plane(L::LayerU),
                           e.Plane(L::LayerV),
                           {e.Plane(L::LayerDensR), e.Plane(L::LayerDensG), e.Plane(L::LayerDensB),
                            e.Plane(L::LayerDensA)},
                           e.Plane(L::LayerMass),
                           e.Plane(L::LayerTemp1),
                           e.Plane(L::LayerTemp2),
                           {e.Work(1), e.Work(2), e.Work(3), e.Work(4), e.Work(5)},
                           e.GetChangeMap(),
                           e.GetStride(),
                           e.GetWidth(),
                           e.GetHeight(),
                           e.GetParams()->force,
                           nullptr};
}

// -- The cell loop, in the written order.

// Where a departure point draws: its corner (ix, iy) and the bilinear
// weights of the corners (ix, iy), (ix + 1, iy), (ix, iy + 1), (ix + 1, iy + 1).
struct Departure
{
    std::int64_t at;
    float w[4];
};

// False when the point (x - dx, y - dy) lies outside the canvas. Compared
// as floats, so a huge or not-a-number displacement is simply out of range.
bool departure(TransportPlanes const& p, int x, int y, float dx, float dy, Departure& d)
{
    float const X = float(x) - dx;
    float const Y = float(y) - dy;
    if (!(X >= 16.0f && X < float(p.width + 16) && Y >= 1.0f && Y < float(p.height + 1)))
        return false;
    int const ix = int(X);
    int const iy = int(Y);
    float const fx = X - float(ix);
    float const fy = Y - float(iy);
    d.at = std::int64_t(iy) * p.stride + ix;
    d.w[0] = (1.0f - fx) * (1.0f - fy);
    d.w[1] = fx * (1.0f - fy);
    d.w[2] = (1.0f - fx) * fy;
    d.w[3] = fx * fy;
    return true;
}

void prepare_cell(TransportPlanes const& p, std::int64_t c)
{
    p.temp1[c] = 0.0f;
    p.temp2[c] = 0.0f;
    p.work[0][c] = p.u[c] * p.force;
    p.work[1][c] = p.v[c] * p.force;
}

void ratios_cell(TransportPlanes const& p, std::int64_t c)
{
    if (p.temp1[c] > 0.0f)
        p.temp1[c] = p.dens[3][c] / p.temp1[c];
    if (p.temp2[c] > 0.0f)
        p.temp2[c] = p.mass[c] / p.temp2[c];
    for (int k = 0; k < 4; ++k)
        p.work[k][c] = p.dens[k][c];
    p.work[4][c] = p.mass[c];
}

// What a cell keeps of its own content: the part nobody draws away.
float kept(float own, float ratio)
{
    if (ratio > 1.0f)
        return own - own / ratio;
    return ratio == 0.0f ? own : 0.0f;
}

void distribute_cell(TransportPlanes const& p, int x, int y, std::int64_t c)
{
    Departure d;
    if (!departure(p, x, y, p.u[c] * p.force, p.v[c] * p.force, d))
        return;
    std::int64_t const at[4] = {d.at, d.at + 1, d.at + p.stride, d.at + p.stride + 1};
    float qa[4];
    float qm[4];
    for (int j = 0; j < 4; ++j) {
        qa[j] = d.w[j] * p.work[3][at[j]];
        qm[j] = d.w[j] * p.work[4][at[j]];
    }
    float const h = ((qa[0] + qa[1]) + qa[2]) + qa[3];
    if (double(h) >= 1e-5 && h > 0.0f) {
        for (int k = 0; k < 3; ++k) {
            float const* const src = p.work[k];
            p.dens[k][c] = (((qa[0] * src[at[0]] + qa[1] * src[at[1]]) + qa[2] * src[at[2]]) + qa[3] * src[at[3]]) / h;
        }
    }
    float sumA = 0.0f;
    float sumM = 0.0f;
    for (int j = 0; j < 4; ++j) {
        float const a = qa[j] * std::min(p.temp1[at[j]], 1.0f);
        float const m = qm[j] * std::min(p.temp2[at[j]], 1.0f);
        sumA = j == 0 ? a : sumA + a;
        sumM = j == 0 ? m : sumM + m;
    }
    p.dens[3][c] = sumA + kept(p.work[3][c], p.temp1[c]);
    p.mass[c] = sumM + kept(p.work[4][c], p.temp2[c]);
}

// Adds the weighted DensA and Mass of the departure points of the box to
// their corners, in row order: points of different rows meet in the same
// corners, and float sums depend on their order.
void scatter(TransportPlanes const& p, BoundingBox<int> const& box)
{
    for (int y = box.y0; y <= box.y1; ++y) {
        std::int64_t const row = std::int64_t(y) * p.stride;
        for (int x = box.x0; x <= box.x1; ++x) {
            std::int64_t const c = row + x;
            Departure d;
            if (p.changeMap[c] == 0 || !departure(p, x, y, p.work[0][c], p.work[1][c], d))
                continue;
            std::int64_t const at[4] = {d.at, d.at + 1, d.at + p.stride, d.at + p.stride + 1};
            for (int j = 0; j < 4; ++j) {
                p.temp1[at[j]] += d.w[j] * p.dens[3][at[j]];
                p.temp2[at[j]] += d.w[j] * p.mass[at[j]];
            }
        }
    }
}

// Each block of departure rows takes at least this many rows per row of
// reach, and at least kScatterBlockRows: fewer and the bands cost more than
// the split saves.
constexpr int kRowsPerReach = 4;
constexpr int kScatterBlockRows = 64;

// The scatter on the fluid threads, with every corner cell receiving its
// additions in the order of the serial scatter. No vertical displacement of a
// changed cell exceeds `largest`, so the corners of a point of row y lie in
// rows y - R .. y + R, R = ceil(largest) + 1 (rounding Y is monotonic and
// these rows are whole floats). The box rows are split into contiguous blocks
// of a height fixed by R alone, at least kRowsPerReach x R rows (2R would be
// enough), handed to the members as they come free. A corner row that only
// one block's points reach (its interior) takes its additions from that
// block, in row order. The rows that two blocks reach form a band of 2R rows
// around each boundary; bands are disjoint and touch no interior, and the
// block above a band walks, in row order, every point that can reach it,
// adding only into the band.
//
// add(ya, yb, rowLo, rowHi) adds the points of rows ya .. yb, in row order,
// into their corners in rows rowLo .. rowHi.
template <class Add>
void scatter_parallel(BoundingBox<int> const& box, float largest, Add const& add)
{
    int const rows = box.y1 - box.y0 + 1;
    int blocks = 1;
    int reach = 0;
    if (largest < float(rows) && fluid_team_size() > 1) {
        reach = int(std::ceil(largest)) + 1;
        blocks = rows / std::max(kScatterBlockRows, kRowsPerReach * reach);
    }
    if (blocks < 2) {
        enable_flush_to_zero();
        add(box.y0, box.y1, INT_MIN, INT_MAX);
        return;
    }
    fluid_parallel_members(blocks, [&](ParallelPieces& take) {
        for (int t = take.Take(); t >= 0; t = take.Take()) {
            RowBlock const block = row_block(rows, blocks, t);
            int const first = box.y0 + block.start;
            int const last = first + block.count - 1;
            int const interiorLo = t == 0 ? INT_MIN : first + reach;
            int const interiorHi = t == blocks - 1 ? INT_MAX : last - reach;
            add(first, last, interiorLo, interiorHi);
            if (t < blocks - 1) {
                int const bandLo = last - reach + 1;
                int const bandHi = last + reach;
                add(std::max(box.y0, bandLo - reach), std::min(box.y1, bandHi + reach), bandLo, bandHi);
            }
        }
    });
}

template <class Cell>
void each_changed_cell(TransportPlanes const& p, int y, int x0, int x1, Cell const& cell)
{
    std::int64_t const row = std::int64_t(y) * p.stride;
    for (int x = x0; x <= x1; ++x)
        if (p.changeMap[row + x] != 0)
            cell(x, row + x);
}

// A pass whose rows are independent over the changed cells of the box on the
// team: cell by cell (cell(x, y, index)) for the reference loop, else by the
// row loop of the instruction set.
template <class Cell>
void rows_of_changed_cells(bool scalar, TransportPlanes const& p, BoundingBox<int> const& box,
                           fluid_simdmp::TransportRow row, Cell const& cell)
{
    if (scalar) {
        fluid_parallel_rows(box.y0, box.y1, [&](int y) {
            each_changed_cell(p, y, box.x0, box.x1, [&](int x, std::int64_t c) { cell(x, y, c); });
        });
    } else {
        fluid_parallel_rows(box.y0, box.y1, [&](int y) { row(p, y, box.x0, box.x1); });
    }
}

float pigment(RenderPlanes const& p, std::int64_t c)
{
    return p.dens[3][c] + p.mid[3][c];
}

float raw_relief(RenderPlanes const& p, std::int64_t c)
{
    return ((pigment(p, c + 1) - pigment(p, c - 1)) + pigment(p, c + p.stride)) - pigment(p, c - p.stride);
}

// clamp(tint + trunc(v), 0, 255), written as the vector rows do it.
int to_byte(float v, int tint)
{
    float c = v > -1000.0f ? v : -1000.0f;
    c = c < 1000.0f ? c : 1000.0f;
    int const i = int(c) + tint;
    return i < 0 ? 0 : (i > 255 ? 255 : i);
}

// How much of a layer shows over what lies under it.
float cover(float const* table, float amount)
{
    return amount < 3000.0f ? std::min(table[int(amount)], 1.0f) : 1.0f;
}

void render_cell(RenderPlanes const& p, int mode, std::int64_t c, std::uint8_t* pixel)
{
    float const t = (p.paper[c] + 128.0f) * 0.003921569f;
    float light = t * 100.0f - 40.0f;
    float const base = (t - 1.0f) * 50.0f + 255.0f;
    float const densA = p.dens[3][c];
    float const midA = p.mid[3][c];
    if (mode != fluid_simdmp::kPlasterOff) {
        float const S = densA + midA;
        float const relief = mode == fluid_simdmp::kPlasterSmoothed ? p.work5[c] : raw_relief(p, c);
        if (p.limit < S) {
            float const k = std::min((S - p.limit) * p.blendSpeed, 1.0f);
            light = light * (1.0f - k) + k * std::min(S, p.lightCap);
        }
        light += std::clamp(relief * p.shiness, -40.0f, 40.0f);
    }
    float colour[3] = {base, base, base};
    if (midA > 0.0f) {
        float const o = cover(p.table, midA);
        if (o > 0.0f)
            for (int k = 0; k < 3; ++k)
                colour[k] = o * (0.9f * p.mid[k][c] + light) + (1.0f - o) * base;
    }
    if (densA > 0.0f) {
        float const a = cover(p.table, densA);
        if (a > 0.0f)
            for (int k = 0; k < 3; ++k)
                colour[k] = colour[k] * (1.0f - a) + (p.dens[k][c] + light) * a;
    }
    if (!pixel)
        return;
    int const tint = p.flow[c] > 0.0f ? p.tint : 0;
    pixel[0] = std::uint8_t(to_byte(colour[2], tint));
    pixel[1] = std::uint8_t(to_byte(colour[1], tint));
    pixel[2] = std::uint8_t(to_byte(colour[0], 0));
    pixel[3] = 255;
}

int paper_grey(float paper)
{
    float const g = (paper + 128.0f) * 0.19607845f;
    if (g > 50.0f)
        return 255;
    float const lifted = g + 205.0f;
    return int(lifted > 0.0f ? lifted : 0.0f);
}

// A plane and the value its frame takes.
struct FramedPlane
{
    float* plane;
    float value;
};

// The frames of the planes, rows split on the team: every cell a row's frame
// takes lies in that row.
void set_frames(FramedPlane const* planes, int count, int width, int height, int stride)
{
    // With w mod 16 = 15 the outer right column would be the next row's
    // first cell (past the plane in the last row): the frame stays in its row.
    int const last = std::min(width + 17, stride - 1);
    int const columns[] = {14, 15, width + 16, width + 17};
    fluid_parallel_rows(0, height + 1, [&](int y) {
        bool const whole = y <= 1 || y >= height;
        for (int i = 0; i < count; ++i) {
            float* const row = planes[i].plane + std::int64_t(y) * stride;
            float const value = planes[i].value;
            if (whole) {
                std::fill(row + 14, row + last + 1, value);
                continue;
            }
            for (int x : columns)
                if (x <= last)
                    row[x] = value;
        }
    });
}

} // namespace

void FluidEngineSimdMP::AddVectDensity()
{
    AddVectDensity_Impl<1>();
    AddVectDensity_Impl<2>();
    AddVectDensity_Impl<3>();
    AddVectDensity_Impl<4>();
}

template <>
void FluidEngineSimdMP::AddVectDensity_Impl<1>()
{
    Clock::time_point const start = Clock::now();
    TransportPlanes p = transport_planes(*this);
    BoundingBox<int> const box = pass_box(*this);
    if (p.u && !box.IsEmpty()) {
        FluidPacedPass const paced(mPaces[kTransport1Pass], Cells(box), &mTrials);
        if (mCellLoop == CellLoop::Scalar) {
            fluid_parallel_rows(box.y0, box.y1, [&](int y) {
                each_changed_cell(p, y, box.x0, box.x1, [&](int, std::int64_t c) { prepare_cell(p, c); });
            });
            scatter(p, box);
        } else {
            fluid_simdmp::TransportRows const& rows = fluid_simdmp::transport_rows(mInstructionSet);
            std::size_t const n = std::size_t(mSize);
            if (mCornersSize != n) {
                mCorners = AlignedArray<std::int32_t>(n);
                mCornersSize = n;
            }
            p.corners = mCorners.get();
            float const largest =
                fluid_parallel_rows_max(box.y0, box.y1, [&](int y) { return rows.prepare(p, y, box.x0, box.x1); });
            fluid_simdmp::GatherReach const reach = fluid_simdmp::gather_reach(largest, mWidth, mHeight);
            if (reach.before + reach.after + 1 <= std::min(mGatherWindow, kMaxGatherWindow)) {
                // Each corner cell gathers its sums from the departure cells
                // within the reach, one row per thread at a time.
                int const cx0 = std::max(box.x0 - reach.after, 16);
                int const cx1 = std::min(box.x1 + reach.before, mWidth + 16);
                fluid_parallel_rows(std::max(box.y0 - reach.after, 1), std::min(box.y1 + reach.before, mHeight + 1),
                                    [&](int y) { rows.gather(p, box.x0, box.y0, box.x1, box.y1, reach, y, cx0, cx1); });
            } else {
                fluid_simdmp::ScatterRow const row = rows.scatter;
                scatter_parallel(box, largest, [&](int ya, int yb, int rowLo, int rowHi) {
                    for (int y = ya; y <= yb; ++y)
                        row(p, y, box.x0, box.x1, rowLo, rowHi);
                });
            }
        }
    }
    AddStageTiming(1, nanoseconds_since(start));
}

template <>
void FluidEngineSimdMP::AddVectDensity_Impl<2>()
{
    Clock::time_point const start = Clock::now();
    TransportPlanes const p = transport_planes(*this);
    BoundingBox<int> const box = pass_box(*this);
    FluidPacedPass const paced(mPaces[kTransport2Pass], Cells(box), &mTrials);
    if (p.u && !box.IsEmpty())
        rows_of_changed_cells(mCellLoop == CellLoop::Scalar, p, box, fluid_simdmp::transport_rows(mInstructionSet).ratios,
                              [&](int, int, std::int64_t c) { ratios_cell(p, c); });
    AddStageTiming(2, nanoseconds_since(start));
}

template <>
void FluidEngineSimdMP::AddVectDensity_Impl<3>()
{
    Clock::time_point const start = Clock::now();
    TransportPlanes const p = transport_planes(*this);
    BoundingBox<int> const box = pass_box(*this);
    FluidPacedPass const paced(mPaces[kTransport3Pass], Cells(box), &mTrials);
    if (p.u && !box.IsEmpty())
        rows_of_changed_cells(mCellLoop == CellLoop::Scalar, p, box,
                              fluid_simdmp::transport_rows(mInstructionSet).distribute,
                              [&](int x, int y, std::int64_t c) { distribute_cell(p, x, y, c); });
    AddStageTiming(3, nanoseconds_since(start));
}

template <>
void FluidEngineSimdMP::AddVectDensity_Impl<4>()
{
    Clock::time_point const start = Clock::now();
    static L::Enum const cleared[] = {L::LayerDensR, L::LayerDensG, L::LayerDensB, L::LayerDensA, L::LayerMass,
                                      L::LayerMidR,  L::LayerMidG,  L::LayerMidB,  L::LayerMidA};
    FramedPlane frames[std::size(cleared) + 1];
    int count = 0;
    for (L::Enum type : cleared)
        if (float* const plane = Plane(type))
            frames[count++] = {plane, 0.0f};
    if (float* const flow = Plane(L::LayerFlow))
        frames[count++] = {flow, 1.0f};
    if (count > 0) {
        // Paced like the others: a frame of a few cells per row is mostly
        // cache misses, which the team overlaps on an idle machine and
        // waits for on a busy one.
        FluidPacedPass const paced(mPaces[kTransport4Pass], count * FrameCells(), &mTrials);
        set_frames(frames, count, mWidth, mHeight, mStride);
    }
    AddStageTiming(4, nanoseconds_since(start));
}

void FluidEngineSimdMP::SetBoundaryFrame(float* plane, float value)
{
    if (!plane)
        return;
    FramedPlane const one{plane, value};
    set_frames(&one, 1, mWidth, mHeight, mStride);
}

double FluidEngineSimdMP::FrameCells() const
{
    return 4.0 * (double(mWidth) + double(mHeight) + 2.0);
}

void FluidEngineSimdMP::RenderBlend(Image* image)
{
    BoundingBox<int> const box = pass_box(*this);
    if (box.IsEmpty() || !GetChangeMap())
        return;
    FluidPacedPass const paced(mPaces[kRenderingPass], Cells(box), &mTrials);
    FluidParams const& params = *mpParams;
    std::uint8_t* const pixels = image ? image_bytes(image) : nullptr;
    RenderPlanes const p{{Plane(L::LayerDensR), Plane(L::LayerDensG), Plane(L::LayerDensB), Plane(L::LayerDensA)},
                         {Plane(L::LayerMidR), Plane(L::LayerMidG), Plane(L::LayerMidB), Plane(L::LayerMidA)},
                         Plane(L::LayerFlow),
                         Plane(L::LayerPaper),
                         Work(1),
                         Work(5),
                         Plane(L::LayerTemp1),
                         GetChangeMap(),
                         GetOpacityTable(),
                         mStride,
                         params.reliefSmoothing,
                         params.plasterLimit,
                         params.plasterBlendSpeed,
                         params.plasterShiness,
                         params.plasterLightCap,
                         params.showWater ? 100 : 0,
                         pixels,
                         pixels ? image_width(image) : 0,
                         pixels ? image_height(image) : 0};
    int const mode = !params.plaster                ? fluid_simdmp::kPlasterOff
                     : params.reliefSmoothing != 1.0f ? fluid_simdmp::kPlasterSmoothed
                                                      : fluid_simdmp::kPlasterRaw;

    // Each pass writes only its own cells and pixel row; the smoothing reads
    // the raw relief of neighbouring rows, so it waits for the whole pass.
    if (mCellLoop == CellLoop::Scalar) {
        auto each_changed = [&](auto const& cell) {
            fluid_parallel_rows(box.y0, box.y1, [&](int y) {
                for (int x = box.x0; x <= box.x1; ++x)
                    if (p.changeMap[std::int64_t(y) * mStride + x] != 0)
                        cell(std::int64_t(y) * mStride + x);
            });
        };
        if (mode == fluid_simdmp::kPlasterSmoothed) {
            each_changed([&](std::int64_t c) { p.work1[c] = raw_relief(p, c); });
            float const s = p.smoothing;
            float const* const w1 = p.work1;
            each_changed([&](std::int64_t c) {
                p.work5[c] = w1[c] * s + (((w1[c + 1] + w1[c - 1]) + w1[c - mStride]) + w1[c + mStride]) * (1.0f - s);
            });
        }
        fluid_parallel_rows(box.y0, box.y1, [&](int y) {
            std::int64_t const row = std::int64_t(y) * mStride;
            bool const rowDrawn = p.image && y - 1 < p.imageHeight;
            for (int x = box.x0; x <= box.x1; ++x) {
                std::int64_t const c = row + x;
                if (p.changeMap[c] != 0) {
                    bool const drawn = rowDrawn && x - 16 < p.imageWidth;
                    render_cell(p, mode, c,
                                drawn ? p.image + 4 * (std::int64_t(y - 1) * p.imageWidth + (x - 16)) : nullptr);
                    p.changeMap[c] = 0;
                }
                p.temp1[c] = 0.0f;
            }
        });
        return;
    }

    fluid_simdmp::TransportRows const& rows = fluid_simdmp::transport_rows(mInstructionSet);
    if (mode == fluid_simdmp::kPlasterSmoothed) {
        fluid_parallel_rows(box.y0, box.y1, [&](int y) { rows.relief(p, y, box.x0, box.x1); });
        fluid_parallel_rows(box.y0, box.y1, [&](int y) { rows.smooth(p, y, box.x0, box.x1); });
    }
    fluid_simdmp::RenderRow const render = rows.render[mode];
    fluid_parallel_rows(box.y0, box.y1, [&](int y) { render(p, y, box.x0, box.x1); });
}

void FluidEngineSimdMP::DrawPaper(Image* image)
{
    float const* const paper = Plane(L::LayerPaper);
    std::uint8_t* const pixels = image ? image_bytes(image) : nullptr;
    if (!paper || !pixels)
        return;
    int const imageWidth = image_width(image);
    // Only pixels over canvas cells have a paper value.
    int const cols = std::min(imageWidth, mWidth);
    int const rows = std::min(image_height(image), mHeight);
    fluid_simdmp::PaperRow const row =
        mCellLoop == CellLoop::Blocked ? fluid_simdmp::transport_rows(mInstructionSet).paper : nullptr;
    fluid_parallel_rows(0, rows - 1, [&](int y) {
        float const* const src = paper + std::int64_t(y + 1) * mStride + 16;
        std::uint8_t* const out = pixels + 4 * std::int64_t(y) * imageWidth;
        if (row) {
            row(src, out, cols);
            return;
        }
        for (int x = 0; x < cols; ++x) {
            std::uint8_t const grey = std::uint8_t(paper_grey(src[x]));
            out[4 * x + 0] = grey;
            out[4 * x + 1] = grey;
            out[4 * x + 2] = grey;
            out[4 * x + 3] = 255;
        }
    });
}
