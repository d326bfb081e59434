#include "undo/action_brush_stroke_fluid_compressed.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "fluid/fluid_step_gate.h"
#include "parameters/parallel_chunks.h"
#include "undo/action_brush_stroke_fluid.h"
#include "undo/byte_lanes.h"

namespace {

constexpr int kPlanes = ActionBrushStrokeFluid_Layers::kPlanes;
constexpr int kChangeMap = kPlanes - 1;
// The fastest level: the record is made while the painter goes on painting.
constexpr int kLevel = 1;

std::size_t element_bytes(int plane)
{
    return plane == kChangeMap ? 1 : 4;
}

// The band's words taken apart into byte lanes, in a buffer each thread
// keeps for the next band.
std::vector<std::uint8_t>& lanes_buffer(std::size_t bytes)
{
    thread_local std::vector<std::uint8_t> lanes;
    if (lanes.size() < bytes)
        lanes.resize(bytes);
    return lanes;
}

// Extra room a band's slot keeps beyond compressBound for the blocks that
// end where a lane changes its level.
constexpr std::size_t kLaneSlack = 64;

// Off only for the benchmarks that compare with every lane compressed.
std::atomic<bool> gNoiseStored{true};
// Bits a byte above which a lane is coded by its byte frequencies alone.
constexpr double kFrequenciesOnlyBits = 6.0;

// How a lane is coded: stored, by byte frequencies alone, or at the fastest level.
enum class LaneCoding
{
    Stored,
    Frequencies,
    Matched,
};

// Raw deflate streams: a band's length and the stream's own end already
// tell a damaged record, and the checksum over every byte (stored lanes
// too) cost a tenth of the coder's time.
constexpr int kRawWindowBits = -15;

// A lane's coding, from the order-0 entropy of a sample spread over it.
// Noise (the low mantissa bytes of random or finely varying values) is
// stored: deflate gains next to nothing on it and spent most of a record's
// time there. A lane of many different bytes (the high mantissa bytes of a
// sheet wet and coloured everywhere) comes to its byte frequencies whatever
// matches are looked for, which took most of the rest: it is coded by them
// alone, several times faster. Only lanes of few values, where repeats pay
// (dry or still planes, the paper's grain), are matched.
LaneCoding lane_coding(std::uint8_t const* lane, std::size_t bytes)
{
    constexpr std::size_t kSamples = 4096;
    if (bytes < kSamples || !gNoiseStored.load(std::memory_order_relaxed))
        return LaneCoding::Matched;
    unsigned counts[256] = {};
    std::size_t const step = bytes / kSamples;
    for (std::size_t k = 0; k < kSamples; ++k)
        ++counts[lane[k * step]];
    double bits = 0;
    for (unsigned c : counts)
        if (c) {
            double const q = double(c) / double(kSamples);
            bits -= q * std::log2(q);
        }
    // A uniform sample of this size comes to about 7.95 bits a byte.
    if (bits > 7.8)
        return LaneCoding::Stored;
    return bits > kFrequenciesOnlyBits ? LaneCoding::Frequencies : LaneCoding::Matched;
}

// Set while a thread that holds off for steps compresses a band: it holds
// off between the band's lanes too, so a band under way when a step begins
// gives way within a lane. A thread that waits for the record does not.
thread_local bool tHoldsOff = false;
// Longer than a 2048 x 2048 step, so such a step runs alone; beside a
// longer one the record still moves on.
constexpr std::chrono::milliseconds kLongestHoldOff(60);

// The lanes of a band (lanes of lane bytes each) as one zlib stream in
// [to, to + *room); *room becomes the bytes written. Each lane is
// compressed at the fastest level, or stored when it looks like noise; any
// zlib reader takes the stream back. False when the room was short.
bool compress_lanes(std::uint8_t* to, std::size_t* room, std::uint8_t const* lanes, std::size_t laneCount,
                    std::size_t laneBytes)
{
    z_stream z{};
    if (deflateInit2(&z, kLevel, Z_DEFLATED, kRawWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    z.next_out = to;
    z.avail_out = uInt(*room);
    int level = kLevel;
    int strategy = Z_DEFAULT_STRATEGY;
    bool ok = true;
    for (std::size_t b = 0; b < laneCount && ok; ++b) {
        if (b > 0 && tHoldsOff)
            FluidStepGate::WaitWhileStepping(kLongestHoldOff);
        std::uint8_t const* lane = lanes + b * laneBytes;
        LaneCoding const coding = lane_coding(lane, laneBytes);
        int const wantedLevel = coding == LaneCoding::Stored ? Z_NO_COMPRESSION : kLevel;
        int const wantedStrategy = coding == LaneCoding::Frequencies ? Z_HUFFMAN_ONLY : Z_DEFAULT_STRATEGY;
        if (wantedLevel != level || wantedStrategy != strategy) {
            ok = deflateParams(&z, wantedLevel, wantedStrategy) == Z_OK;
            level = wantedLevel;
            strategy = wantedStrategy;
        }
        z.next_in = const_cast<Bytef*>(lane);
        z.avail_in = uInt(laneBytes);
        bool const last = b + 1 == laneCount;
        int const result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
        ok = ok && (last ? result == Z_STREAM_END : result == Z_OK) && z.avail_in == 0;
    }
    *room = std::size_t(z.total_out);
    deflateEnd(&z);
    return ok;
}

// A raw deflate stream of packedBytes into exactly bytes at to.
bool inflate_exactly(std::uint8_t* to, std::size_t bytes, std::uint8_t const* packed, std::size_t packedBytes)
{
    z_stream z{};
    if (inflateInit2(&z, kRawWindowBits) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(packed);
    z.avail_in = uInt(packedBytes);
    z.next_out = to;
    z.avail_out = uInt(bytes);
    int const result = inflate(&z, Z_FINISH);
    bool const ok = result == Z_STREAM_END && z.total_out == bytes && z.avail_in == 0;
    inflateEnd(&z);
    return ok;
}

void hold_off_for_steps()
{
    if (void (*const hook)() = ActionBrushStrokeFluid_Compressed::sBeforeHeldOffBand.load())
        hook();
    FluidStepGate::WaitWhileStepping(kLongestHoldOff);
}

// The bands of a record being compressed, handed out one at a time to its
// own threads and to any thread that waits for the record: workers that give
// way to the painter can starve beside busy programs, and a commit waiting
// for their record then waits for them at their priority. Every band is
// counted done once, run or skipped after a failure.
struct BandWork
{
    std::function<void(int)> band;
    // Called once every band ran without a failure, before the last is
    // counted done.
    std::function<void()> allRan;
    int count = 0;
    std::atomic<int> next{0};
    std::atomic<int> ran{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::condition_variable finished;
    int done = 0;
    std::exception_ptr failure;

    // Takes bands until none is left, holding off before each when asked
    // (before it takes it: a band held by a thread that waits is a band
    // nobody else can take). True when it took any.
    bool Take(bool holdOff, std::function<bool()> const& enough = {})
    {
        bool took = false;
        for (;;) {
            // Nothing left: no reason to wait.
            if (next.load() >= count || (enough && enough()))
                break;
            if (holdOff)
                hold_off_for_steps();
            int const i = next.fetch_add(1);
            if (i >= count)
                break;
            took = true;
            std::exception_ptr error;
            if (!failed.load()) {
                tHoldsOff = holdOff;
                try {
                    band(i);
                } catch (...) {
                    error = std::current_exception();
                    failed.store(true);
                }
                tHoldsOff = false;
            }
            // Failures are marked before their band counts here, so the
            // last band sees any.
            if (ran.fetch_add(1) + 1 == count && !failed.load() && allRan)
                allRan();
            bool last = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (error && !failure)
                    failure = error;
                last = ++done == count;
            }
            if (last)
                finished.notify_all();
        }
        return took;
    }

    void WaitUntilDone()
    {
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [&] { return done >= count; });
    }
};

// The compressions under way that a waiting thread may take bands of.
std::mutex gSharedWorkMutex;
std::vector<std::shared_ptr<BandWork>> gSharedWork;

// band(i) for i in 0 .. count - 1 on the calling thread and up to
// threads - 1 threads made for it, which take its scheduling priority: a
// caller that gave way to the painter keeps its helpers behind it too.
// Shared, its bands may also be taken by ActionBrushStrokeFluid_Compressed::
// HelpCompress, without holding off. The first exception thrown is passed
// on once every band is done; allRan is called once none was thrown.
void for_each_band(int threads, int count, bool holdOff, bool shared, std::function<void(int)> band,
                   std::function<void()> allRan)
{
    auto work = std::make_shared<BandWork>();
    work->band = std::move(band);
    work->allRan = std::move(allRan);
    work->count = count;
    if (count <= 0)
        return;
    if (shared) {
        std::lock_guard<std::mutex> lock(gSharedWorkMutex);
        gSharedWork.push_back(work);
    }
    std::vector<std::thread> helpers;
    for (int t = 1; t < std::min(threads, count); ++t) {
        try {
            helpers.emplace_back([work, holdOff] { work->Take(holdOff); });
        } catch (std::exception const&) {
            // No more threads to be had: the ones there take the rest.
            break;
        }
    }
    work->Take(holdOff);
    for (std::thread& helper : helpers)
        helper.join();
    if (shared) {
        std::lock_guard<std::mutex> lock(gSharedWorkMutex);
        gSharedWork.erase(std::find(gSharedWork.begin(), gSharedWork.end(), work));
    }
    // A waiting thread may still be on a band it took.
    work->WaitUntilDone();
    if (work->failure)
        std::rethrow_exception(work->failure);
}

} // namespace

std::atomic<void (*)()> ActionBrushStrokeFluid_Compressed::sBeforeHeldOffBand{nullptr};

bool ActionBrushStrokeFluid_Compressed::HelpCompress(int threads, std::function<bool()> const& enough)
{
    std::vector<std::shared_ptr<BandWork>> work;
    {
        std::lock_guard<std::mutex> lock(gSharedWorkMutex);
        work = gSharedWork;
    }
    // Bands all taken: the threads holding them finish them.
    bool const left = std::any_of(work.begin(), work.end(), [](std::shared_ptr<BandWork> const& w) {
        return w->next.load() < w->count;
    });
    if (!left)
        return false;
    std::atomic<bool> took{false};
    auto const take = [&work, &took, &enough] {
        for (std::shared_ptr<BandWork> const& w : work) {
            if (w->Take(false, enough))
                took.store(true);
            if (!enough)
                continue;
            // Its last bands are under way on other threads: once they
            // end its record is back, sooner than a later record would be.
            w->WaitUntilDone();
            if (enough())
                break;
        }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(take);
        } catch (std::exception const&) {
            break;
        }
    }
    take();
    for (std::thread& helper : helpers)
        helper.join();
    return took.load();
}

void ActionBrushStrokeFluid_Compressed::SetNoiseStored(bool stored)
{
    gNoiseStored.store(stored, std::memory_order_relaxed);
}

void ActionBrushStrokeFluid_Compressed::Encode(ActionBrushStrokeFluid_Layers const& source, int x, int y, int width,
                                               int height, int threads, bool holdOffForSteps,
                                               std::function<void()> sourceRead)
{
    int const bandsPerPlane = (height + kBandRows - 1) / kBandRows;
    std::size_t const bandCount = std::size_t(kPlanes) * std::size_t(std::max(0, bandsPerPlane));
    // Each band is compressed into a slot as large as it could come out,
    // in one block whose pages are only faulted in as far as the band
    // reaches; the bands are moved together and the rest given back.
    std::vector<std::size_t> room(bandCount + 1, 0);
    for (std::size_t i = 0; i < bandCount; ++i) {
        int const plane = int(i) / bandsPerPlane;
        int const rows = std::min(kBandRows, height - int(i % std::size_t(bandsPerPlane)) * kBandRows);
        room[i + 1] = room[i] + compressBound(uLong(std::size_t(width) * std::size_t(rows) * element_bytes(plane)))
                      + kLaneSlack;
    }
    RecordArray<std::uint8_t> storage(room.back(), false);
    std::vector<std::size_t> sizes(bandCount, 0);
    std::vector<std::size_t> offsets(bandCount + 1, 0);
    // A band moves down to its place once every band before it has, by the
    // thread that compressed it or a later one: spread over the threads
    // that compress, including one that waits for the record, rather than
    // all of it left to the worker at the end. Never past its own slot, and
    // below every slot still being written.
    std::unique_ptr<std::atomic<bool>[]> compressed(new std::atomic<bool>[bandCount]);
    for (std::size_t i = 0; i < bandCount; ++i)
        compressed[i].store(false);
    std::mutex moving;
    std::atomic<std::size_t> placed{0};
    auto const move_compressed = [&](bool wait) {
        for (;;) {
            std::unique_lock<std::mutex> lock(moving, std::defer_lock);
            if (wait)
                lock.lock();
            else if (!lock.try_lock())
                return;
            std::size_t f = placed.load();
            for (; f < bandCount && compressed[f].load(std::memory_order_acquire); ++f) {
                offsets[f + 1] = offsets[f] + sizes[f];
                std::memmove(storage.get() + offsets[f], storage.get() + room[f], sizes[f]);
            }
            placed.store(f);
            lock.unlock();
            // A band done while the lock was held may have been missed.
            if (f >= bandCount || !compressed[f].load(std::memory_order_acquire))
                return;
        }
    };
    int const sourceWidth = source.GetWidth();
    // One band a piece, handed out as threads come free.
    for_each_band(threads, int(bandCount), holdOffForSteps, holdOffForSteps, [&](int i) {
        int const plane = i / bandsPerPlane;
        int const band = i % bandsPerPlane;
        int const row0 = band * kBandRows;
        int const rows = std::min(kBandRows, height - row0);
        std::size_t const size = element_bytes(plane);
        std::size_t const cells = std::size_t(width) * std::size_t(rows);
        auto const* from = static_cast<std::uint8_t const*>(source.Plane(plane));
        std::vector<std::uint8_t>& lanes = lanes_buffer(cells * size);
        // Byte b of every word of the band, lane after lane.
        for (int r = 0; r < rows; ++r) {
            std::uint8_t const* row = from + (std::size_t(y + row0 + r) * sourceWidth + std::size_t(x)) * size;
            std::size_t const at = std::size_t(r) * width;
            if (size == 1) {
                std::memcpy(lanes.data() + at, row, std::size_t(width));
                continue;
            }
            split_byte_lanes(lanes.data() + at, cells, row, std::size_t(width));
        }
        std::size_t n = room[std::size_t(i) + 1] - room[std::size_t(i)];
        if (!compress_lanes(storage.get() + room[std::size_t(i)], &n, lanes.data(), size, cells))
            throw std::bad_alloc();
        sizes[std::size_t(i)] = std::size_t(n);
        compressed[std::size_t(i)].store(true, std::memory_order_release);
        move_compressed(false);
    }, std::move(sourceRead));
    move_compressed(true);
    storage.Shrink(offsets.back());
    mStorage = std::move(storage);
    mOffsets = std::move(offsets);
    mWidth = width;
    mHeight = height;
    mBytes = mOffsets.back();
}

void ActionBrushStrokeFluid_Compressed::Decode(ActionBrushStrokeFluid_Layers& into, int threads) const
{
    into.Allocate(mWidth, mHeight);
    int const bandsPerPlane = BandCount();
    parallel_chunks_on(threads, int(mOffsets.size()) - 1, 1, [&](int i, int) {
        int const plane = i / bandsPerPlane;
        int const row0 = (i % bandsPerPlane) * kBandRows;
        int const rows = std::min(kBandRows, mHeight - row0);
        std::size_t const size = element_bytes(plane);
        std::size_t const cells = std::size_t(mWidth) * std::size_t(rows);
        auto* to = static_cast<std::uint8_t*>(into.Plane(plane)) + std::size_t(row0) * mWidth * size;
        std::uint8_t const* packed = mStorage.get() + mOffsets[std::size_t(i)];
        std::size_t const packedBytes = mOffsets[std::size_t(i) + 1] - mOffsets[std::size_t(i)];
        if (size == 1) {
            if (!inflate_exactly(to, cells, packed, packedBytes))
                throw std::runtime_error("A wet paint undo step is damaged.");
            return;
        }
        std::vector<std::uint8_t>& lanes = lanes_buffer(cells * 4);
        if (!inflate_exactly(lanes.data(), cells * 4, packed, packedBytes))
            throw std::runtime_error("A wet paint undo step is damaged.");
        join_byte_lanes(to, lanes.data(), cells, cells);
    });
}

std::size_t ActionBrushStrokeFluid_Compressed::GetPlaneBytes(int plane) const
{
    if (IsEmpty() || plane < 0 || plane >= kPlanes)
        return 0;
    std::size_t const bands = std::size_t(BandCount());
    return mOffsets[(std::size_t(plane) + 1) * bands] - mOffsets[std::size_t(plane) * bands];
}
