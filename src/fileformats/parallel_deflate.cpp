#include "fileformats/parallel_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

#include "parameters/parallel_chunks.h"
#include "parameters/thread_budget.h"

namespace parallel_deflate {

namespace {

constexpr std::size_t kBlock = std::size_t(1) << 20;
constexpr std::size_t kDictionary = 32768;
// Fewer blocks than this are done on the calling thread: waking the team
// costs more than it saves, and its threads spin on a busy machine.
constexpr std::size_t kParallelBlocks = 8;

// The team for a pass over this many blocks: leased from the machine's
// thread budget, so a save beside the painter's passes never starts more
// threads than there are cores.
int team_wanted(std::size_t blocks)
{
    return blocks < kParallelBlocks ? 1 : int(std::min<std::size_t>(std::size_t(ThreadBudget::Wanted()), blocks));
}

std::size_t block_count(std::size_t size)
{
    return std::max<std::size_t>(1, (size + kBlock - 1) / kBlock);
}

struct Block
{
    std::vector<unsigned char> input;
    std::vector<unsigned char> output;
    std::size_t length = 0;
    std::uint32_t adler = 1;
    bool ok = false;
};

// One thread's compressor, made at its first block and reset for the next.
struct Compressor
{
    z_stream stream{};
    bool made = false;

    Compressor() = default;
    Compressor(Compressor const&) = delete;
    Compressor& operator=(Compressor const&) = delete;

    ~Compressor()
    {
        if (made)
            deflateEnd(&stream);
    }

    bool Ready(int level)
    {
        if (made)
            return deflateReset(&stream) == Z_OK;
        made = deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        return made;
    }
};

// Block b of the stream, compressed with the bytes before it as dictionary;
// the last block ends the deflate stream, the others end on a byte boundary.
void compress_block(std::size_t size, std::size_t b, Source const& source, int level, Compressor& compressor,
                    Block& block)
{
    block.ok = false;
    std::size_t const begin = b * kBlock;
    std::size_t const end = std::min(size, begin + kBlock);
    std::size_t const dictionary = std::min(begin, kDictionary);
    bool const last = end == size;
    block.length = end - begin;
    block.input.resize(dictionary + block.length);
    source(begin - dictionary, end, block.input.data());
    unsigned char* const data = block.input.data() + dictionary;
    block.adler = std::uint32_t(adler32_z(1, data, block.length));

    if (!compressor.Ready(level))
        return;
    z_stream& stream = compressor.stream;
    bool ok = dictionary == 0 || deflateSetDictionary(&stream, block.input.data(), uInt(dictionary)) == Z_OK;
    // Room for the whole block in one call, the flush marker and slack.
    block.output.resize(deflateBound(&stream, uLong(block.length)) + 64);
    stream.next_in = data;
    stream.avail_in = uInt(block.length);
    stream.next_out = block.output.data();
    stream.avail_out = uInt(block.output.size());
    if (ok) {
        int const result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
        ok = last ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0 && stream.avail_out > 0;
    }
    block.output.resize(block.output.size() - stream.avail_out);
    block.ok = ok;
}

void put_be32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

} // namespace

bool Compress(std::size_t size, Source const& source, Sink const& sink, Wrapping wrapping, int level)
{
    if (wrapping == Wrapping::Zlib) {
        // CMF: deflate with a 32 kB window; FLG: the level's hint and the check bits.
        int const hint = level == 1 ? 0 : (level >= 2 && level <= 5) ? 1 : (level == 6 || level < 0) ? 2 : 3;
        unsigned const header = (0x78u << 8) | unsigned(hint << 6);
        unsigned char const bytes[2] = {0x78, static_cast<unsigned char>((hint << 6) + (31 - header % 31))};
        if (!sink(bytes, 2))
            return false;
    }
    std::size_t const blocks = block_count(size);
    ThreadBudget::Lease lease(team_wanted(blocks));
    std::vector<Compressor> compressors(static_cast<std::size_t>(lease.Threads()));
    std::uint32_t adler = 1;
    std::atomic<bool> ok{true};
    auto step = [&](std::size_t b, Block& block, Compressor& compressor) {
        bool made = false;
        if (ok) {
            try {
                compress_block(size, b, source, level, compressor, block);
                made = block.ok;
            } catch (std::exception const&) {
                made = false;
            }
        }
        return made;
    };
    auto hand_on = [&](bool made, Block const& block) {
        if (!ok)
            return;
        bool taken = false;
        try {
            taken = made && sink(block.output.data(), block.output.size());
        } catch (std::exception const&) {
            taken = false;
        }
        if (!taken) {
            ok = false;
            return;
        }
        adler = std::uint32_t(adler32_combine(adler, block.adler, z_off_t(block.length)));
    };
    if (blocks < kParallelBlocks) {
        Block block;
        for (std::size_t b = 0; b < blocks; ++b) {
            bool const made = step(b, block, compressors[0]);
            hand_on(made, block);
        }
    } else {
        // Each thread compresses the next block not taken yet, at most a
        // window ahead of the next one to hand on, and leaves it in its slot;
        // the thread that finds that next one done hands on every done block
        // in order while the others go on. The waits sleep rather than spin:
        // on a busy machine a thread taken off its core holds the others up
        // only once the window is full.
        std::size_t const window = 2 * compressors.size();
        std::vector<Block> parked(window);
        enum : char { kPending, kMade, kFailed };
        std::vector<char> done(window, kPending);
        std::mutex mutex;
        std::condition_variable handedOn;
        std::size_t handed = 0;
        bool writing = false;
        std::atomic<int> members{0};
        parallel_members_on(int(compressors.size()), int(blocks), [&](ParallelPieces& pieces) {
            Compressor& compressor = compressors[std::size_t(members.fetch_add(1))];
            std::unique_lock<std::mutex> lock(mutex);
            for (int taken; (taken = pieces.Take()) >= 0;) {
                // Blocks are taken in order: every one before b is some
                // member's, and those within the window never wait here.
                std::size_t const b = std::size_t(taken);
                handedOn.wait(lock, [&] { return !ok || b < handed + window; });
                if (!ok)
                    break;
                lock.unlock();
                bool const made = step(b, parked[b % window], compressor);
                lock.lock();
                done[b % window] = made ? kMade : kFailed;
                if (writing)
                    continue;
                writing = true;
                while (handed < blocks && done[handed % window] != kPending) {
                    std::size_t const slot = handed % window;
                    bool const good = done[slot] == kMade;
                    lock.unlock();
                    hand_on(good, parked[slot]);
                    lock.lock();
                    done[slot] = kPending;
                    ++handed;
                    handedOn.notify_all();
                }
                writing = false;
            }
            // A member that stops on a failure lets the waiting ones see it.
            handedOn.notify_all();
        });
    }
    if (!ok)
        return false;
    if (wrapping == Wrapping::Zlib) {
        unsigned char trailer[4];
        put_be32(trailer, adler);
        return sink(trailer, 4);
    }
    return true;
}

bool Crc32(std::size_t size, Source const& source, std::uint32_t* result)
{
    std::size_t const blocks = block_count(size);
    std::vector<std::uint32_t> crcs(blocks, 0);
    std::atomic<bool> ok{true};
    ThreadBudget::Lease lease(team_wanted(blocks));
    parallel_members_on(lease.Threads(), int(blocks), [&](ParallelPieces& pieces) {
        std::vector<unsigned char> buffer;
        try {
            buffer.resize(kBlock);
        } catch (std::exception const&) {
            ok = false;
        }
        for (int b; (b = pieces.Take()) >= 0;) {
            if (!ok)
                continue;
            std::size_t const begin = std::size_t(b) * kBlock;
            std::size_t const end = std::min(size, begin + kBlock);
            source(begin, end, buffer.data());
            crcs[std::size_t(b)] = std::uint32_t(crc32_z(0, buffer.data(), end - begin));
        }
    });
    if (!ok)
        return false;
    std::uint32_t crc = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        std::size_t const begin = b * kBlock;
        std::size_t const length = std::min(size, begin + kBlock) - begin;
        crc = std::uint32_t(crc32_combine(crc, crcs[b], z_off_t(length)));
    }
    *result = crc;
    return true;
}

} // namespace parallel_deflate
