#include "undo/action_brush_stroke_fluid.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

#if defined(__linux__)
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/core/memory_retry.h"
#include "debug/dbg.h"
#include "debug/debug_channel_image.h"
#include "fluid/fluid.h"
#include "fluid/fluid_engine.h"
#include "fluid/fluid_parallel_rows.h"
#include "fluid/fluid_step_gate.h"
#include "fluid/zero_pages.h"
#include "parameters/parallel_chunks.h"
#include "parameters/singleton.h"
#include "undo/action_brush_stroke_fluid_compressed.h"
#include "undo/memory_manager.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using L = FluidEngine_LayerType;

BoundingBox<int> grid_box(FluidEngine const& engine)
{
    return BoundingBox<int>(0, 0, engine.GetStride() - 1, engine.GetRows() - 1);
}

// Copies the whole grid into a snapshot of another size: what it held
// belongs to another engine and cannot be used.
void refit(ActionBrushStrokeFluid_Snapshot& snapshot, FluidEngine& engine)
{
    if (!snapshot.Fits(engine))
        snapshot.CopyAllFrom(&engine);
}

// A plane of a packed record as a plane of a grid of its own size. The words
// other than Flow are taken as integers, so that they travel bit for bit.
FluidPlaneView record_view(ActionBrushStrokeFluid_Layers const& record, int plane,
                           ActionBrushStrokeFluid_Layers::Grid const& grid)
{
    FluidPlaneView v;
    v.data = record.Plane(plane);
    v.element = plane == L::LayerChangeMap ? FluidPlaneElement::Byte
                : plane == L::LayerFlow    ? grid.flowElement
                                           : FluidPlaneElement::Int;
    v.wetness = plane == L::LayerFlow && grid.flowWetness;
    v.width = v.stride = record.GetWidth();
    v.height = v.rows = record.GetHeight();
    return v;
}

// Threads a record is compressed and decoded on: a share of the machine, as
// the painter's own team goes on stepping the water meanwhile.
int codec_threads()
{
    int const cores = int(std::thread::hardware_concurrency());
    return std::max(1, std::min(4, cores / 3));
}

// Once the commit's copy is done, the record's compression is background
// work: it gives way to the painter's water steps, which share the cores
// with it and which a press waits behind. Lowered, never raised again: the
// thread ends with the job. Off only for the benchmarks that compare.
std::atomic<bool> gCompressionGivesWay{true};

// A commit waits for the one lent spare record, as before; for the
// benchmarks that compare.
std::atomic<bool> gSpareWaits{false};

void give_way_to_the_painter()
{
    if (!gCompressionGivesWay.load(std::memory_order_relaxed))
        return;
#if defined(__linux__)
    constexpr int kNiceSteps = 10;
    pid_t const self = pid_t(syscall(SYS_gettid));
    errno = 0;
    int const now = getpriority(PRIO_PROCESS, id_t(self));
    if (errno == 0)
        setpriority(PRIO_PROCESS, id_t(self), std::min(19, now + kNiceSteps));
#endif
}

// The size of the painter's own team: the worker threads a commit's copy of
// the engine runs on while the painter composites.
int painter_team_threads()
{
    int const cores = std::max(1, int(std::thread::hardware_concurrency()));
#ifdef _OPENMP
    return std::max(1, std::min(cores, omp_get_max_threads()));
#else
    return 1;
#endif
}

// The bytes of a plane record of width x height cells.
std::size_t record_bytes(int width, int height)
{
    return std::size_t(std::max(0, width)) * std::size_t(std::max(0, height)) * 49;
}

// Only a memory shortage is worth dropping old undo steps for. Given the
// bytes it is about to take, old steps go first while taking them would
// leave less free memory than the history's reserve: on a system that hands
// out memory it does not have, the allocation itself would not fail, the
// machine would.
void with_memory_retry(std::function<void()> const& action, std::size_t bytes = 0)
{
    if (bytes)
        MemoryManager::GetInstance()->MakeRoom(bytes);
    if (!retry_on_bad_alloc(action, [] { return MemoryManager::GetInstance()->FreeMemory(); }))
        throw std::bad_alloc();
}

// A region this large of the grid is refreshed by exchanging the snapshot
// for the spare record rather than copied out of it first.
bool mostly_grid(BoundingBox<int> const& region, FluidEngine const& engine)
{
    long long const cells = (long long)region.Width() * region.Height();
    return cells * 4 >= (long long)engine.GetStride() * engine.GetRows() * 3;
}

// The exchange writes a record far larger than the caches, which nothing
// reads again before the worker: streaming stores skip reading each line in
// before it is overwritten, a third of the memory traffic of a plain copy.
// The words arrive bit for bit as a plain copy leaves them.
#if defined(__SSE2__)
bool stream_aligned(void const* p)
{
    return (reinterpret_cast<std::uintptr_t>(p) & 15) == 0;
}

void stream_record_bytes(void* to, void const* from, std::size_t bytes)
{
    auto* out = static_cast<std::uint8_t*>(to);
    auto const* in = static_cast<std::uint8_t const*>(from);
    std::size_t head = (16 - (reinterpret_cast<std::uintptr_t>(out) & 15)) & 15;
    head = std::min(head, bytes);
    std::memcpy(out, in, head);
    out += head;
    in += head;
    bytes -= head;
    std::size_t const vectors = bytes / 16;
    for (std::size_t i = 0; i < vectors; ++i)
        _mm_stream_si128(reinterpret_cast<__m128i*>(out) + i,
                         _mm_loadu_si128(reinterpret_cast<__m128i const*>(in) + i));
    std::memcpy(out + vectors * 16, in + vectors * 16, bytes - vectors * 16);
}

// Words of n interleaved cells of members words into members planes; the
// shuffles move bits only, whatever the words hold.
template <int Members>
void stream_split_words(std::uint32_t const* in, std::uint32_t* const* out, int n)
{
    int i = 0;
    while (i < n && !stream_aligned(out[0] + i)) {
        for (int m = 0; m < Members; ++m)
            out[m][i] = in[Members * i + m];
        ++i;
    }
    bool aligned = true;
    for (int m = 1; m < Members; ++m)
        aligned = aligned && stream_aligned(out[m] + i);
    if (aligned) {
        for (; i + 4 <= n; i += 4) {
            float const* q = reinterpret_cast<float const*>(in + Members * i);
            if (Members == 2) {
                __m128 const x = _mm_loadu_ps(q), y = _mm_loadu_ps(q + 4);
                _mm_stream_ps(reinterpret_cast<float*>(out[0] + i), _mm_shuffle_ps(x, y, _MM_SHUFFLE(2, 0, 2, 0)));
                _mm_stream_ps(reinterpret_cast<float*>(out[1] + i), _mm_shuffle_ps(x, y, _MM_SHUFFLE(3, 1, 3, 1)));
            } else {
                // a0 b0 c0 a1 | b1 c1 a2 b2 | c2 a3 b3 c3
                __m128 const x0 = _mm_loadu_ps(q), x1 = _mm_loadu_ps(q + 4), x2 = _mm_loadu_ps(q + 8);
                __m128 const a = _mm_shuffle_ps(x0, _mm_shuffle_ps(x1, x2, _MM_SHUFFLE(0, 1, 0, 2)),
                                                _MM_SHUFFLE(2, 0, 3, 0));
                __m128 const b = _mm_shuffle_ps(_mm_shuffle_ps(x0, x1, _MM_SHUFFLE(0, 0, 0, 1)),
                                                _mm_shuffle_ps(x1, x2, _MM_SHUFFLE(0, 2, 0, 3)), _MM_SHUFFLE(2, 0, 2, 0));
                __m128 const c = _mm_shuffle_ps(_mm_shuffle_ps(x0, x1, _MM_SHUFFLE(0, 1, 0, 2)),
                                                _mm_shuffle_ps(x2, x2, _MM_SHUFFLE(0, 3, 0, 0)), _MM_SHUFFLE(2, 0, 2, 0));
                _mm_stream_ps(reinterpret_cast<float*>(out[0] + i), a);
                _mm_stream_ps(reinterpret_cast<float*>(out[1] + i), b);
                _mm_stream_ps(reinterpret_cast<float*>(out[2] + i), c);
            }
        }
    }
    for (; i < n; ++i)
        for (int m = 0; m < Members; ++m)
            out[m][i] = in[Members * i + m];
}

// Streamed lines are ordered before whatever follows the copy.
void stream_fence()
{
    _mm_sfence();
}
#else
void stream_record_bytes(void* to, void const* from, std::size_t bytes)
{
    std::memcpy(to, from, bytes);
}

template <int Members>
void stream_split_words(std::uint32_t const* in, std::uint32_t* const* out, int n)
{
    for (int i = 0; i < n; ++i)
        for (int m = 0; m < Members; ++m)
            out[m][i] = in[Members * i + m];
}

void stream_fence() {}
#endif

// A row of zeros over a row of zeros is left unwritten, so that the pages a
// record has never held anything but zeros in (the water and the carried
// pigment of a dry sheet) stay unbacked.
void copy_unless_both_zero(void* to, void const* from, std::size_t bytes)
{
    if (bytes_all_zero(from, bytes) && bytes_all_zero(to, bytes))
        return;
    std::memcpy(to, from, bytes);
}

// Cells x0..x1 of rows y0..y1 of every plane into a record of width cells a
// row, cell (x, y) at (x - originX, y - originY). Planes kept interleaved in
// the engine (the plain engine's velocity pairs and colour triples) are
// taken apart in one pass over their words rather than one pass a member;
// the planes go one group after another over the rows, so that only a few
// streams of memory run at a time. stream: with streaming stores (the
// caller fences).
void copy_engine_rows(FluidPlaneView const* views, ActionBrushStrokeFluid_Layers& to, int width, int originX,
                      int originY, int y0, int y1, int x0, int x1, bool stream = false)
{
    int const n = x1 - x0 + 1;
    int p = 0;
    while (p < ActionBrushStrokeFluid_Layers::kPlanes) {
        FluidPlaneView const& v = views[p];
        int const members = v.step;
        bool grouped = (members == 2 || members == 3) && p + members <= L::LayerChangeMap && v.IsValid()
                       && (v.element == FluidPlaneElement::Float || v.element == FluidPlaneElement::Int);
        for (int m = 1; grouped && m < members; ++m) {
            FluidPlaneView const& w = views[p + m];
            grouped = w.step == members && w.stride == v.stride && w.element == v.element
                      && w.data == static_cast<void*>(static_cast<std::uint32_t*>(v.data) + m);
        }
        bool const bytes = p == L::LayerChangeMap;
        if (!grouped) {
            // Words or bytes as the record keeps them, one after another: streamed row by row.
            bool const plain = v.IsValid() && v.step == 1
                               && (bytes ? v.element == FluidPlaneElement::Byte
                                         : v.element == FluidPlaneElement::Float || v.element == FluidPlaneElement::Int);
            if (stream && plain) {
                std::size_t const size = bytes ? 1 : 4;
                for (int y = y0; y <= y1; ++y)
                    stream_record_bytes(static_cast<std::uint8_t*>(to.Plane(p))
                                            + (std::size_t(y - originY) * width + std::size_t(x0 - originX)) * size,
                                        static_cast<std::uint8_t const*>(v.data) + std::size_t(v.CellIndex(x0, y)) * size,
                                        std::size_t(n) * size);
            } else if (plain) {
                std::size_t const size = bytes ? 1 : 4;
                for (int y = y0; y <= y1; ++y)
                    copy_unless_both_zero(static_cast<std::uint8_t*>(to.Plane(p))
                                              + (std::size_t(y - originY) * width + std::size_t(x0 - originX)) * size,
                                          static_cast<std::uint8_t const*>(v.data)
                                              + std::size_t(v.CellIndex(x0, y)) * size,
                                          std::size_t(n) * size);
            } else {
                copy_plane_box_to_array(v, to.Plane(p), bytes, width, originX, originY, BoundingBox<int>(x0, y0, x1, y1));
            }
            ++p;
            continue;
        }
        for (int y = y0; y <= y1; ++y) {
            std::size_t const at = std::size_t(y - originY) * width + std::size_t(x0 - originX);
            std::uint32_t const* in =
                static_cast<std::uint32_t const*>(v.data) + std::ptrdiff_t(v.CellIndex(x0, y)) * members;
            std::uint32_t* a = static_cast<std::uint32_t*>(to.Plane(p)) + at;
            std::uint32_t* b = static_cast<std::uint32_t*>(to.Plane(p + 1)) + at;
            if (!stream && bytes_all_zero(in, std::size_t(n) * members * 4)) {
                bool written = false;
                for (int m = 0; m < members && !written; ++m)
                    written = !bytes_all_zero(static_cast<std::uint32_t*>(to.Plane(p + m)) + at, std::size_t(n) * 4);
                if (!written)
                    continue;
            }
            if (stream) {
                std::uint32_t* const out[3] = {a, b, members == 3 ? static_cast<std::uint32_t*>(to.Plane(p + 2)) + at : nullptr};
                if (members == 2)
                    stream_split_words<2>(in, out, n);
                else
                    stream_split_words<3>(in, out, n);
            } else if (members == 2) {
                for (int i = 0; i < n; ++i) {
                    a[i] = in[2 * i];
                    b[i] = in[2 * i + 1];
                }
            } else {
                std::uint32_t* c = static_cast<std::uint32_t*>(to.Plane(p + 2)) + at;
                for (int i = 0; i < n; ++i) {
                    a[i] = in[3 * i];
                    b[i] = in[3 * i + 1];
                    c[i] = in[3 * i + 2];
                }
            }
        }
        p += members;
    }
}

// Rows a thread copies at a time, plane group by plane group.
constexpr int kCopyBlockRows = 16;
// The same for the exchange, whose blocks go to whichever thread is free:
// small enough that the last ones even out the threads' ends.
constexpr int kExchangeBlockRows = 8;

} // namespace

// ---- ActionBrushStrokeFluid_Layers::Grid ----

ActionBrushStrokeFluid_Layers::Grid ActionBrushStrokeFluid_Layers::Grid::Of(FluidEngine& engine)
{
    Grid g;
    g.width = engine.GetWidth();
    g.height = engine.GetHeight();
    g.stride = engine.GetStride();
    g.rows = engine.GetRows();
    g.borderLeft = engine.GetBorderLeft();
    g.borderTop = engine.GetBorderTop();
    FluidPlaneView const flow = engine.Layer_GetView(L::LayerFlow, 0);
    if (flow.IsValid()) {
        g.flowElement = flow.element;
        g.flowWetness = flow.wetness;
    }
    return g;
}

// ---- ActionBrushStrokeFluid_Layers ----

void (*ActionBrushStrokeFluid_Layers::sBeforeAllocation)(std::size_t) = nullptr;
void (*ActionBrushStrokeFluid_Snapshot::sBeforeCapture)() = nullptr;

void ActionBrushStrokeFluid_Layers::Resize(int width, int height)
{
    Allocate(width, height, true);
}

void ActionBrushStrokeFluid_Layers::Allocate(int width, int height)
{
    Allocate(width, height, false);
}

void ActionBrushStrokeFluid_Layers::Allocate(int width, int height, bool zero)
{
    long long const cells = (long long)width * (long long)height;
    if (width < 0 || height < 0 || cells < 0)
        throw std::bad_array_new_length();
    std::size_t const n = std::size_t(cells);
    if (sBeforeAllocation)
        sBeforeAllocation(n * 49);
    // An empty record still has its planes, as every copy expects.
    std::size_t const elements = std::max<std::size_t>(n, 1);
    RecordArray<std::uint32_t> words[kPlanes - 1];
    for (auto& w : words)
        w = RecordArray<std::uint32_t>(elements, zero);
    RecordArray<std::uint8_t> changeMap(elements, zero);
    for (int p = 0; p < kPlanes - 1; ++p)
        mWords[p] = std::move(words[p]);
    mChangeMap = std::move(changeMap);
    mWidth = width;
    mHeight = height;
}

void* ActionBrushStrokeFluid_Layers::Plane(int plane) const
{
    if (plane == L::LayerChangeMap)
        return mChangeMap.get();
    return plane >= 0 && plane < kPlanes - 1 ? mWords[plane].get() : nullptr;
}

void ActionBrushStrokeFluid_Layers::CopyFromEngine(FluidEngine& engine, BoundingBox<int> const& box, int originX,
                                                   int originY)
{
    BoundingBox<int> const b = box.Intersected(grid_box(engine)).Intersected(
        BoundingBox<int>(originX, originY, originX + mWidth - 1, originY + mHeight - 1));
    if (b.IsEmpty())
        return;
    FluidPlaneView views[kPlanes];
    for (int p = 0; p < kPlanes; ++p)
        views[p] = engine.Layer_GetView(L::Enum(p), 0);
    fluid_parallel_rows(0, (b.Height() - 1) / kCopyBlockRows, [&](int block) {
        int const y0 = b.y0 + block * kCopyBlockRows;
        copy_engine_rows(views, *this, mWidth, originX, originY, y0, std::min(b.y1, y0 + kCopyBlockRows - 1), b.x0,
                         b.x1);
    });
}

void ActionBrushStrokeFluid_Layers::CopyToEngine(FluidEngine& engine, BoundingBox<int> const& box, int originX,
                                                 int originY) const
{
    BoundingBox<int> const b = box.Intersected(grid_box(engine)).Intersected(
        BoundingBox<int>(originX, originY, originX + mWidth - 1, originY + mHeight - 1));
    if (b.IsEmpty())
        return;
    for (int p = 0; p < kPlanes; ++p)
        copy_array_to_plane_box(engine.Layer_GetView(L::Enum(p), 2), Plane(p), p == L::LayerChangeMap, mWidth,
                                    originX, originY, b);
}

void ActionBrushStrokeFluid_Layers::CopyBoxFrom(ActionBrushStrokeFluid_Layers const& source, BoundingBox<int> const& box)
{
    BoundingBox<int> const b = box.Intersected(BoundingBox<int>(0, 0, source.mWidth - 1, source.mHeight - 1))
                                   .Intersected(BoundingBox<int>(box.x0, box.y0, box.x0 + mWidth - 1, box.y0 + mHeight - 1));
    if (b.IsEmpty())
        return;
    CopyRowsFrom(source, b.x0, b.y0, b.x0 - box.x0, b.y0 - box.y0, b.Width(), b.Height());
}

void ActionBrushStrokeFluid_Layers::PlaceFrom(ActionBrushStrokeFluid_Layers const& source, int x, int y)
{
    BoundingBox<int> const b = BoundingBox<int>(x, y, x + source.mWidth - 1, y + source.mHeight - 1)
                                   .Intersected(BoundingBox<int>(0, 0, mWidth - 1, mHeight - 1));
    if (b.IsEmpty())
        return;
    CopyRowsFrom(source, b.x0 - x, b.y0 - y, b.x0, b.y0, b.Width(), b.Height());
}

void ActionBrushStrokeFluid_Layers::CopyRowsFrom(ActionBrushStrokeFluid_Layers const& source, int sx, int sy, int dx,
                                                 int dy, int w, int h)
{
    fluid_parallel_rows(0, h - 1, [&](int row) {
        for (int p = 0; p < kPlanes; ++p) {
            std::size_t const size = p == L::LayerChangeMap ? 1 : 4;
            auto const* from = static_cast<std::uint8_t const*>(source.Plane(p));
            auto* to = static_cast<std::uint8_t*>(Plane(p));
            std::memcpy(to + (std::size_t(dy + row) * mWidth + dx) * size,
                        from + (std::size_t(sy + row) * source.mWidth + sx) * size, std::size_t(w) * size);
        }
    });
}

void ActionBrushStrokeFluid_Layers::DumpMidA(QString const& label, QString const& folder) const
{
    if (folder.isEmpty() || !Dbg::GetInstance().IsEnabled())
        return;
    // The words are the floats' bits; the picture wants the floats.
    std::vector<float> midA(std::size_t(mWidth) * std::size_t(mHeight));
    if (mWords[L::LayerMidA])
        std::memcpy(midA.data(), mWords[L::LayerMidA].get(), midA.size() * sizeof(float));
    save_debug_channel_image(midA.data(), mWidth, mHeight,
                             QString("%1/%2_%3_%4.png")
                                 .arg(folder, Dbg::GetElapsedTimeString(), label,
                                      QString::fromStdString(FluidEngine::Layer_GetName(L::LayerMidA))));
}

void ActionBrushStrokeFluid_Layers::Swap(ActionBrushStrokeFluid_Layers& other)
{
    for (int p = 0; p < kPlanes - 1; ++p)
        std::swap(mWords[p], other.mWords[p]);
    std::swap(mChangeMap, other.mChangeMap);
    std::swap(mWidth, other.mWidth);
    std::swap(mHeight, other.mHeight);
}

BoundingBox<int> ActionBrushStrokeFluid_Layers::ConvertGrid(BoundingBox<int> const& box, Grid const& from,
                                                             Grid const& to)
{
    if (from == to)
        return box;
    // Only canvas cells are the same cells in both grids.
    BoundingBox<int> const canvas(from.borderLeft, from.borderTop, from.borderLeft + from.width - 1,
                                  from.borderTop + from.height - 1);
    BoundingBox<int> const cut = box.Intersected(canvas).Intersected(
        BoundingBox<int>(box.x0, box.y0, box.x0 + mWidth - 1, box.y0 + mHeight - 1));
    ActionBrushStrokeFluid_Layers converted;
    if (!cut.IsEmpty()) {
        // Every cell of the cut is a canvas cell, copied below.
        converted.Allocate(cut.Width(), cut.Height());
        for (int p = 0; p < kPlanes; ++p) {
            FluidPlaneView src = record_view(*this, p, from);
            src.borderLeft = cut.x0 - box.x0;
            src.borderTop = cut.y0 - box.y0;
            copy_plane_canvas_cells(record_view(converted, p, to), src, cut.Width(), cut.Height());
        }
    }
    Swap(converted);
    if (cut.IsEmpty())
        return BoundingBox<int>();
    int const dx = to.borderLeft - from.borderLeft;
    int const dy = to.borderTop - from.borderTop;
    return BoundingBox<int>(cut.x0 + dx, cut.y0 + dy, cut.x1 + dx, cut.y1 + dy);
}

// ---- ActionBrushStrokeFluid_Snapshot ----

void ActionBrushStrokeFluid_Snapshot::Resize(int width, int height)
{
    WaitForCapture();
    mLayers.Resize(width, height);
    // A second record of the sheet, lent out while the spare still is and
    // given back, keeps its pages for the next one: mapping and unmapping
    // a record of a large sheet at every such commit faulted it in again
    // and held up every thread of the process with its unmapping.
    RecordPages::SetKeptBudget(record_bytes(width, height) + std::size_t(ActionBrushStrokeFluid_Layers::kPlanes) * 65536);
    // One of the old size would only be dropped at the next exchange.
    std::lock_guard<std::mutex> lock(mpSpare->mutex);
    mpSpare->layers.reset();
}

void ActionBrushStrokeFluid_Snapshot::Spare::Lend()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (++lent >= kMostLent && !behind)
        behind = std::make_unique<FluidStepGate::Hurry>();
}

void ActionBrushStrokeFluid_Snapshot::Spare::GiveBack(std::unique_ptr<ActionBrushStrokeFluid_Layers> record)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // One idle spare is enough: the second goes back to the system,
        // outside the lock.
        if (!layers)
            layers = std::move(record);
        if (--lent < kMostLent)
            behind.reset();
        returns.fetch_add(1);
    }
    returned.notify_all();
    record.reset();
}

void ActionBrushStrokeFluid_Snapshot::Spare::Lost()
{
    GiveBack(nullptr);
}

std::unique_ptr<ActionBrushStrokeFluid_Layers> ActionBrushStrokeFluid_Snapshot::TakeSpare()
{
    std::unique_ptr<ActionBrushStrokeFluid_Layers> spare;
    bool another = false;
    double waitedMs = 0;
    {
        // A lent record is still having the last commit's record compressed
        // out of it, which gives way to the painter and may take long: a
        // second record is made rather than waited for, never a third, and
        // only where it fits without dropping old steps.
        // Pages kept from an earlier second record cost nothing more.
        std::size_t const bytes = record_bytes(mLayers.GetWidth(), mLayers.GetHeight());
        std::size_t const kept = RecordPages::KeptBytes();
        bool const second = !gSpareWaits.load(std::memory_order_relaxed)
                            && MemoryManager::GetInstance()->HasRoom(bytes > kept ? bytes - kept : 0);
        int const mostLent = second ? Spare::kMostLent : 1;
        auto const start = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> lock(mpSpare->mutex);
        auto const back = [&] { return mpSpare->layers || mpSpare->lent < mostLent; };
        // The commit may come inside a step, whose hold-off the lent
        // records' threads would otherwise wait out holding their bands.
        std::unique_ptr<FluidStepGate::Hurry> hurry;
        if (!back())
            hurry = std::make_unique<FluidStepGate::Hurry>();
        while (!back()) {
            // Beside busy programs the workers that give way hardly run:
            // the bands they have not taken yet are compressed here, at
            // this thread's priority, on the painter's idle team, until
            // a record comes back (the others' bands are left to them).
            int const returns = mpSpare->returns.load();
            lock.unlock();
            bool const helped = ActionBrushStrokeFluid_Compressed::HelpCompress(
                painter_team_threads(), [this, returns] { return mpSpare->returns.load() != returns; });
            lock.lock();
            if (!helped)
                mpSpare->returned.wait_for(lock, std::chrono::milliseconds(5), back);
        }
        spare = std::move(mpSpare->layers);
        another = !spare && mpSpare->lent > 0;
        waitedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    {
        std::lock_guard<std::mutex> lock(mCaptureMutex);
        mHandOff.spareWaits += waitedMs > 1.0 ? 1 : 0;
        mHandOff.spareWaitMs += waitedMs;
        mHandOff.longestSpareWaitMs = std::max(mHandOff.longestSpareWaitMs, waitedMs);
        mHandOff.secondRecords += another ? 1 : 0;
    }
    if (spare && spare->GetWidth() == mLayers.GetWidth() && spare->GetHeight() == mLayers.GetHeight())
        return spare;
    spare.reset();
    auto made = std::make_unique<ActionBrushStrokeFluid_Layers>();
    with_memory_retry([&] { made->Allocate(mLayers.GetWidth(), mLayers.GetHeight()); },
                      record_bytes(mLayers.GetWidth(), mLayers.GetHeight()));
    return made;
}

struct ActionBrushStrokeFluid_Snapshot::Exchange
{
    std::unique_ptr<ActionBrushStrokeFluid_Layers> next;
    // Made beforehand: nothing is allocated once the engine is waiting.
    std::unique_ptr<ActionBrushStrokeFluid_Layers> previous;
    FluidPlaneView views[ActionBrushStrokeFluid_Layers::kPlanes];
    BoundingBox<int> region;
    int width = 0, rows = 0, blocks = 0;
    // Blocks handed out and copied; the thread that copies the last one
    // swaps the records.
    std::atomic<int> nextBlock{0};
    std::atomic<int> doneBlocks{0};
    std::chrono::steady_clock::time_point start;
    bool ran = false;
};

std::shared_ptr<ActionBrushStrokeFluid_Snapshot::Exchange> ActionBrushStrokeFluid_Snapshot::BeginExchange(
    FluidEngine& engine, BoundingBox<int> const& region)
{
    WaitForCapture();
    auto exchange = std::make_shared<Exchange>();
    exchange->previous = std::make_unique<ActionBrushStrokeFluid_Layers>();
    exchange->next = TakeSpare();
    exchange->width = mLayers.GetWidth();
    exchange->rows = mLayers.GetHeight();
    exchange->blocks = (exchange->rows + kExchangeBlockRows - 1) / kExchangeBlockRows;
    exchange->region = region.Intersected(BoundingBox<int>(0, 0, exchange->width - 1, exchange->rows - 1));
    for (int p = 0; p < ActionBrushStrokeFluid_Layers::kPlanes; ++p)
        exchange->views[p] = engine.Layer_GetView(L::Enum(p), 0);
    exchange->start = std::chrono::steady_clock::now();
    mpSpare->Lend();
    {
        std::lock_guard<std::mutex> lock(mCaptureMutex);
        mCapturing = true;
        mpExchange = exchange;
    }
    engine.ResetChangedBBox();
    if (exchange->blocks == 0)
        FinishExchange(*exchange);
    return exchange;
}

void ActionBrushStrokeFluid_Snapshot::CopyExchangeBlocks(Exchange& exchange)
{
    int const width = exchange.width;
    int const rows = exchange.rows;
    BoundingBox<int> const r = exchange.region;
    for (int block = exchange.nextBlock++; block < exchange.blocks; block = exchange.nextBlock++) {
        // Until this block is counted the records stay where they are.
        ActionBrushStrokeFluid_Layers& to = *exchange.next;
        ActionBrushStrokeFluid_Layers const& from = mLayers;
        int const y0 = block * kExchangeBlockRows;
        int const y1 = std::min(rows - 1, y0 + kExchangeBlockRows - 1);
        for (int p = 0; p < ActionBrushStrokeFluid_Layers::kPlanes; ++p) {
            std::size_t const size = p == L::LayerChangeMap ? 1 : 4;
            for (int y = y0; y <= y1; ++y) {
                auto* out = static_cast<std::uint8_t*>(to.Plane(p)) + std::size_t(y) * width * size;
                auto const* kept = static_cast<std::uint8_t const*>(from.Plane(p)) + std::size_t(y) * width * size;
                if (r.IsEmpty() || y < r.y0 || y > r.y1) {
                    stream_record_bytes(out, kept, std::size_t(width) * size);
                    continue;
                }
                stream_record_bytes(out, kept, std::size_t(r.x0) * size);
                stream_record_bytes(out + std::size_t(r.x1 + 1) * size, kept + std::size_t(r.x1 + 1) * size,
                                    std::size_t(width - 1 - r.x1) * size);
            }
        }
        int const a0 = std::max(y0, r.y0), a1 = std::min(y1, r.y1);
        if (!r.IsEmpty() && a0 <= a1)
            copy_engine_rows(exchange.views, to, width, 0, 0, a0, a1, r.x0, r.x1, true);
        // The streamed lines are ordered before the count that hands them on.
        stream_fence();
        if (exchange.doneBlocks.fetch_add(1) + 1 == exchange.blocks)
            FinishExchange(exchange);
    }
}

void ActionBrushStrokeFluid_Snapshot::FinishExchange(Exchange& exchange)
{
    exchange.previous->Swap(mLayers);
    mLayers.Swap(*exchange.next);
    exchange.next.reset();
    double const ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - exchange.start).count();
    {
        std::lock_guard<std::mutex> lock(mCaptureMutex);
        mCapturing = false;
        mLastCaptureMs = ms;
        ++mHandOff.exchanges;
        mHandOff.copyMs += ms;
        mHandOff.longestCopyMs = std::max(mHandOff.longestCopyMs, ms);
        mpExchange.reset();
    }
    mCaptureDone.notify_all();
}

std::unique_ptr<ActionBrushStrokeFluid_Layers> ActionBrushStrokeFluid_Snapshot::RunExchange(Exchange& exchange,
                                                                                           int threads)
{
    if (exchange.ran)
        return nullptr;
    exchange.ran = true;
    if (sBeforeCapture)
        sBeforeCapture();
    // Each member takes blocks until none is left.
    parallel_chunks_on(threads, threads, 1, [&](int, int) { CopyExchangeBlocks(exchange); });
    // The last block may be another thread's, which then swaps the records.
    WaitUntilCaptured();
    return std::move(exchange.previous);
}

bool ActionBrushStrokeFluid_Snapshot::WaitForCapture()
{
    std::shared_ptr<Exchange> running;
    {
        std::lock_guard<std::mutex> lock(mCaptureMutex);
        if (!mCapturing)
            return false;
        running = mpExchange;
    }
    // The blocks nobody has taken yet are copied here meanwhile. This thread
    // alone: a team would end at a barrier that waits for its slowest
    // member, which a busy machine may hold back for a while.
    if (running)
        CopyExchangeBlocks(*running);
    WaitUntilCaptured();
    return true;
}

void ActionBrushStrokeFluid_Snapshot::WaitUntilCaptured() const
{
    std::unique_lock<std::mutex> lock(mCaptureMutex);
    mCaptureDone.wait(lock, [this] { return !mCapturing; });
}

double ActionBrushStrokeFluid_Snapshot::GetLastCaptureMs() const
{
    std::lock_guard<std::mutex> lock(mCaptureMutex);
    return mLastCaptureMs;
}

ActionBrushStrokeFluid_Snapshot::HandOffFigures ActionBrushStrokeFluid_Snapshot::TakeHandOffFigures()
{
    std::lock_guard<std::mutex> lock(mCaptureMutex);
    HandOffFigures const figures = mHandOff;
    mHandOff = HandOffFigures();
    return figures;
}

void ActionBrushStrokeFluid_Snapshot::SetSpareWaits(bool waits)
{
    gSpareWaits.store(waits, std::memory_order_relaxed);
}

bool ActionBrushStrokeFluid_Snapshot::Fits(FluidEngine const& engine) const
{
    WaitUntilCaptured();
    return mLayers.GetWidth() == engine.GetStride() && mLayers.GetHeight() == engine.GetRows();
}

void ActionBrushStrokeFluid_Snapshot::CopyBBoxFrom(FluidEngine* engine, BoundingBox<int> box)
{
    if (!engine)
        return;
    WaitForCapture();
    BoundingBox<int> region = box;
    region.Add(engine->GetChangedBBox());
    if (!Fits(*engine)) {
        mLayers.Resize(engine->GetStride(), engine->GetRows());
        region = grid_box(*engine);
    }
    if (!region.IsEmpty())
        mLayers.CopyFromEngine(*engine, region, 0, 0);
    engine->ResetChangedBBox();
}

void ActionBrushStrokeFluid_Snapshot::CopyAllFrom(FluidEngine* engine)
{
    if (engine)
        CopyBBoxFrom(engine, grid_box(*engine));
}

// ---- ActionBrushStrokeFluid ----

// The worker that compresses a record, and what it reads and makes. The
// source is the worker's until its last band is read; then it goes to the
// spare slot, or, when compressing failed, back to the action once the
// worker ends.
struct ActionBrushStrokeFluid::Compression
{
    std::thread thread;
    std::unique_ptr<ActionBrushStrokeFluid_Layers> source;
    int x = 0, y = 0, width = 0, height = 0;
    std::shared_ptr<ActionBrushStrokeFluid_Snapshot::Spare> spare;
    std::unique_ptr<ActionBrushStrokeFluid_Compressed> result;
    // The commit's copy, run first; the record it gives back is the source.
    std::shared_ptr<ActionBrushStrokeFluid_Snapshot::Exchange> exchange;
    int exchangeThreads = 1;

    void Exchange()
    {
        if (!exchange)
            return;
        source = Singleton<ActionBrushStrokeFluid_Snapshot>::GetInstance().RunExchange(*exchange, exchangeThreads);
        exchange.reset();
    }

    // onWorker: on the job's own thread, which the job may slow down.
    void Run(bool onWorker)
    {
        // Nothing here throws: the engine waits for it.
        Exchange();
        bool const givesWay = onWorker && gCompressionGivesWay.load(std::memory_order_relaxed);
        if (givesWay)
            give_way_to_the_painter();
        try {
            auto made = std::make_unique<ActionBrushStrokeFluid_Compressed>();
            // The spare goes back once its last band is read, by whichever
            // thread read it: a commit waiting for it need not wait for the
            // bands to be put in place, nor for threads that give way.
            std::function<void()> sourceRead;
            if (spare) {
                sourceRead = [this] {
                    spare->GiveBack(std::move(source));
                    spare.reset();
                };
            }
            made->Encode(*source, x, y, width, height, codec_threads(), givesWay, std::move(sourceRead));
            result = std::move(made);
        } catch (std::exception const&) {
            // The record stays packed, cut out of the source later; the
            // snapshot makes itself another spare.
            if (spare)
                spare->Lost();
            spare.reset();
            return;
        }
        if (spare)
            spare->GiveBack(std::move(source));
        else
            source.reset();
    }
};

ActionBrushStrokeFluid::ActionBrushStrokeFluid(int layerId, LayerManager* manager, Fluid* fluid, FluidActionType type)
    : Action(ActionType::ACTION_BRUSH_STROKE_FLUID)
    , mpLayerManager(manager)
    , mLayerId(layerId)
    , mpFluid(fluid)
    , mFluidActionType(type)
    , mpLayers(std::make_unique<ActionBrushStrokeFluid_Layers>())
{
}

ActionBrushStrokeFluid::~ActionBrushStrokeFluid()
{
    // The worker's source and result go with the job, once it has ended.
    if (mpCompression && mpCompression->thread.joinable())
        mpCompression->thread.join();
}

void ActionBrushStrokeFluid::StartCompression(std::unique_ptr<ActionBrushStrokeFluid_Layers> source, int x, int y,
                                              int width, int height,
                                              std::shared_ptr<ActionBrushStrokeFluid_Snapshot::Spare> spare,
                                              std::shared_ptr<ActionBrushStrokeFluid_Snapshot::Exchange> exchange)
{
    std::unique_ptr<Compression> job;
    try {
        job = std::make_unique<Compression>();
    } catch (...) {
        // The engine waits for the exchange: it runs here, its record lost.
        if (exchange) {
            std::unique_ptr<ActionBrushStrokeFluid_Layers> lost =
                Singleton<ActionBrushStrokeFluid_Snapshot>::GetInstance().RunExchange(*exchange,
                                                                                      painter_team_threads());
            if (spare)
                spare->GiveBack(std::move(lost));
        }
        throw;
    }
    job->exchange = std::move(exchange);
    job->exchangeThreads = painter_team_threads();
    job->source = std::move(source);
    job->x = x;
    job->y = y;
    job->width = width;
    job->height = height;
    job->spare = std::move(spare);
    Compression* const running = job.get();
    mpCompression = std::move(job);
    try {
        running->thread = std::thread([running] { running->Run(true); });
    } catch (std::exception const&) {
        // No thread to be had: compressed here instead.
        running->Run(false);
    }
}

void ActionBrushStrokeFluid::SetCompressionGivesWay(bool givesWay)
{
    gCompressionGivesWay.store(givesWay, std::memory_order_relaxed);
}

void ActionBrushStrokeFluid::Settle()
{
    if (!mpCompression)
        return;
    std::unique_ptr<Compression> job = std::move(mpCompression);
    if (job->thread.joinable()) {
        FluidStepGate::Hurry const hurry;
        job->thread.join();
    }
    if (job->result) {
        mpCompressed = std::move(job->result);
        mpLayers.reset();
        return;
    }
    // Compressing failed: the record stays packed, cut out of the source
    // when that was more than the box.
    std::unique_ptr<ActionBrushStrokeFluid_Layers> source = std::move(job->source);
    if (source && (job->x != 0 || job->y != 0 || source->GetWidth() != job->width
                   || source->GetHeight() != job->height)) {
        auto packed = std::make_unique<ActionBrushStrokeFluid_Layers>();
        packed->Allocate(job->width, job->height);
        packed->CopyBoxFrom(*source, BoundingBox<int>(job->x, job->y, job->x + job->width - 1,
                                                      job->y + job->height - 1));
        source = std::move(packed);
    }
    mpLayers = std::move(source);
}

void ActionBrushStrokeFluid::Compress()
{
    Settle();
    if (!mpLayers || mpLayers->GetWidth() == 0 || mpLayers->GetHeight() == 0)
        return;
    int const w = mpLayers->GetWidth();
    int const h = mpLayers->GetHeight();
    mpCompressed.reset();
    StartCompression(std::move(mpLayers), 0, 0, w, h, nullptr);
}

ActionBrushStrokeFluid_Layers& ActionBrushStrokeFluid::Raw()
{
    Settle();
    if (!mpLayers) {
        auto decoded = std::make_unique<ActionBrushStrokeFluid_Layers>();
        if (mpCompressed)
            with_memory_retry([&] { mpCompressed->Decode(*decoded, codec_threads()); },
                              record_bytes(mpCompressed->GetWidth(), mpCompressed->GetHeight()));
        mpLayers = std::move(decoded);
        mpCompressed.reset();
    }
    return *mpLayers;
}

int ActionBrushStrokeFluid::RecordWidth()
{
    Settle();
    return mpLayers ? mpLayers->GetWidth() : (mpCompressed ? mpCompressed->GetWidth() : 0);
}

ActionBrushStrokeFluid_Layers const& ActionBrushStrokeFluid::GetLayers()
{
    return Raw();
}

std::size_t ActionBrushStrokeFluid::GetRecordBytes()
{
    Settle();
    if (mpCompressed)
        return mpCompressed->GetBytes();
    return mpLayers ? std::size_t(mpLayers->GetWidth()) * std::size_t(mpLayers->GetHeight()) * 49 : 0;
}

void ActionBrushStrokeFluid::FitGrid(FluidEngine& engine)
{
    Grid const now = Grid::Of(engine);
    if (RecordWidth() == 0 || now == mGrid)
        return;
    // A canvas of another size has no cells that are these pixels.
    if (!now.SameCanvas(mGrid))
        throw std::runtime_error("The wet paint was recorded with another fluid engine.");
    mBBox = Raw().ConvertGrid(mBBox, mGrid, now);
    mGrid = now;
}

FluidEngine* ActionBrushStrokeFluid::Engine() const
{
    return mpFluid ? mpFluid->GetEngine() : nullptr;
}

void ActionBrushStrokeFluid::PrintName() const {}

int ActionBrushStrokeFluid::GetType() const
{
    return ActionType::ACTION_BRUSH_STROKE_FLUID;
}

int ActionBrushStrokeFluid::WorksOnLayerWithId() const
{
    return -1;
}

bool ActionBrushStrokeFluid::IsValid() const
{
    return !mBBox.IsEmpty();
}

void ActionBrushStrokeFluid::AddBBox(BoundingBox<int> const& box)
{
    if (box.IsEmpty())
        return;
    if (mBBox.IsEmpty())
        mBBox = box;
    else
        mBBox.Add(box);
}

void ActionBrushStrokeFluid::Finish()
{
    if (FluidEngine* const engine = Engine())
        Finish(*engine);
}

void ActionBrushStrokeFluid::Finish(FluidEngine& engine)
{
    FillFromSnapshot(engine);
    Compress();
}

void ActionBrushStrokeFluid::FillFromSnapshot(FluidEngine& engine)
{
    AddBBox(engine.GetChangedBBox());
    if (mBBox.IsEmpty())
        return;
    // Only cells of the grid can be kept.
    mBBox = mBBox.Intersected(grid_box(engine));
    if (mBBox.IsEmpty())
        return;

    ActionBrushStrokeFluid_Snapshot& snapshot = Singleton<ActionBrushStrokeFluid_Snapshot>::GetInstance();
    // A snapshot of another engine's grid knows no "before" here: it starts
    // over from the engine, and this step then takes nothing back.
    refit(snapshot, engine);
    Settle();
    if (!mpLayers)
        mpLayers = std::make_unique<ActionBrushStrokeFluid_Layers>();
    mpCompressed.reset();
    // Every cell is copied over: nothing to clear first.
    with_memory_retry(
        [&] {
            mpLayers->Allocate(mBBox.Width(), mBBox.Height());
            mpLayers->CopyBoxFrom(snapshot.GetLayers(), mBBox);
        },
        record_bytes(mBBox.Width(), mBBox.Height()));
    mGrid = Grid::Of(engine);
}

void ActionBrushStrokeFluid::Commit(FluidEngine& engine)
{
    ActionBrushStrokeFluid_Snapshot& snapshot = Singleton<ActionBrushStrokeFluid_Snapshot>::GetInstance();
    AddBBox(engine.GetChangedBBox());
    mBBox = mBBox.Intersected(grid_box(engine));
    refit(snapshot, engine);
    if (mBBox.IsEmpty() || !mostly_grid(mBBox, engine)) {
        FillFromSnapshot(engine);
        snapshot.CopyBBoxFrom(&engine, mBBox);
        Compress();
        return;
    }
    // The snapshot's planes are the record's "before" as they stand; the
    // worker copies the engine's into the spare, then compresses them.
    Settle();
    std::shared_ptr<ActionBrushStrokeFluid_Snapshot::Exchange> exchange;
    // The worker's compressed record comes to at most the packed size.
    with_memory_retry([&] { exchange = snapshot.BeginExchange(engine, mBBox); },
                      record_bytes(mBBox.Width(), mBBox.Height()));
    mpLayers.reset();
    mpCompressed.reset();
    mGrid = Grid::Of(engine);
    StartCompression(nullptr, mBBox.x0, mBBox.y0, mBBox.Width(), mBBox.Height(), snapshot.GetSpare(),
                     std::move(exchange));
}

void ActionBrushStrokeFluid::ExtendToChangedBBox()
{
    FluidEngine* const engine = Engine();
    if (!engine)
        return;
    FitGrid(*engine);
    BoundingBox<int> const changed = engine->GetChangedBBox();
    if (changed == mBBox)
        return;

    Raw();
    std::unique_ptr<ActionBrushStrokeFluid_Layers> old = std::move(mpLayers);
    BoundingBox<int> const oldBox = mBBox;
    mpLayers = std::make_unique<ActionBrushStrokeFluid_Layers>();
    AddBBox(changed);
    try {
        FillFromSnapshot(*engine);
    } catch (...) {
        // Still the action it was.
        mpLayers = std::move(old);
        mBBox = oldBox;
        throw;
    }
    if (!oldBox.IsEmpty() && old->GetWidth() > 0)
        mpLayers->PlaceFrom(*old, oldBox.x0 - mBBox.x0, oldBox.y0 - mBBox.y0);
    old.reset();
    Compress();
}

void ActionBrushStrokeFluid::SwapWithEngine()
{
    FluidEngine* const engine = Engine();
    if (!engine)
        return;
    FitGrid(*engine);
    if (mBBox.IsEmpty())
        return;
    ActionBrushStrokeFluid_Layers& record = Raw();
    if (record.GetWidth() != mBBox.Width() || record.GetHeight() != mBBox.Height())
        return;

    ActionBrushStrokeFluid_Snapshot& snapshot = Singleton<ActionBrushStrokeFluid_Snapshot>::GetInstance();
    refit(snapshot, *engine);

    // What the snapshot holds over the box becomes the kept state.
    auto kept = std::make_unique<ActionBrushStrokeFluid_Layers>();
    with_memory_retry(
        [&] {
            kept->Allocate(mBBox.Width(), mBBox.Height());
            kept->CopyBoxFrom(snapshot.GetLayers(), mBBox);
        },
        record_bytes(mBBox.Width(), mBBox.Height()));
    record.CopyToEngine(*engine, mBBox, mBBox.x0, mBBox.y0);
    mpLayers = std::move(kept);

    snapshot.CopyAllFrom(engine);
    engine->SetChangedBBox(grid_box(*engine));
    fill_plane(engine->Layer_GetView(L::LayerChangeMap, 2), 1);
    copy_plane_box(engine->Layer_GetView(L::LayerTemp1, 2), engine->Layer_GetView(L::LayerU, 0), mBBox);
    copy_plane_box(engine->Layer_GetView(L::LayerTemp2, 2), engine->Layer_GetView(L::LayerV, 0), mBBox);
    Compress();
}

void ActionBrushStrokeFluid::UndoRedo()
{
    // A commit's copy still reading the engine finishes first.
    Singleton<ActionBrushStrokeFluid_Snapshot>::GetInstance().WaitForCapture();
    if (mpLayerManager)
        mpLayerManager->SelectLayer(mLayerId, true);
    ExtendToChangedBBox();
    SwapWithEngine();
    FluidEngine* const engine = Engine();
    auto* const current = mpLayerManager ? dynamic_cast<LayerBitmap*>(mpLayerManager->GetCurrentLayer()) : nullptr;
    // A box of border cells only, as left of one recorded in another grid,
    // covers no pixel.
    if (current && engine && !mBBox.IsEmpty())
        current->UpdateRegion(engine->ToCanvasBBox(mBBox));
}

void ActionBrushStrokeFluid::Undo()
{
    UndoRedo();
}

void ActionBrushStrokeFluid::Redo()
{
    UndoRedo();
}
