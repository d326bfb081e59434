#include "undo/record_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace {

struct Kept
{
    void* block;
    std::size_t bytes;
};

// Never destroyed: records held by other statics are given back at exit.
struct State
{
    std::mutex mutex;
    std::vector<Kept> blocks;
    std::size_t keptBytes = 0;
    std::size_t budget = RecordPages::kKeptBytes;
    std::atomic<std::size_t> liveBytes{0};
};

State& state()
{
    static State* const s = new State;
    return *s;
}

std::mutex& kept_mutex()
{
    return state().mutex;
}

std::vector<Kept>& kept_blocks()
{
    return state().blocks;
}

std::size_t& kept_bytes()
{
    return state().keptBytes;
}

std::atomic<std::size_t>& live_bytes()
{
    return state().liveBytes;
}

std::size_t page_size()
{
    static std::size_t const size = std::size_t(std::max(4096L, sysconf(_SC_PAGESIZE)));
    return size;
}

std::size_t whole_pages(std::size_t bytes)
{
    std::size_t const page = page_size();
    return (bytes + page - 1) / page * page;
}

void unmap(void* block, std::size_t bytes)
{
    munmap(block, whole_pages(bytes));
}

} // namespace

void* RecordPages::Take(std::size_t bytes, bool zero)
{
    if (bytes == 0)
        return nullptr;
    std::size_t const size = whole_pages(bytes);
    {
        std::lock_guard<std::mutex> lock(kept_mutex());
        std::vector<Kept>& blocks = kept_blocks();
        auto it = std::find_if(blocks.begin(), blocks.end(), [size](Kept const& k) { return whole_pages(k.bytes) == size; });
        if (it != blocks.end()) {
            void* const block = it->block;
            kept_bytes() -= size;
            blocks.erase(it);
            live_bytes() += size;
            if (zero)
                std::memset(block, 0, size);
            return block;
        }
    }
    // Fresh pages come zero.
    void* const block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    live_bytes() += size;
    return block;
}

void RecordPages::Give(void* block, std::size_t bytes, bool keep)
{
    if (!block)
        return;
    std::size_t const size = whole_pages(bytes);
    live_bytes() -= size;
    {
        std::lock_guard<std::mutex> lock(kept_mutex());
        std::size_t const budget = state().budget;
        if (keep && size <= budget) {
            std::vector<Kept>& blocks = kept_blocks();
            // The oldest kept blocks make room for this one.
            while (!blocks.empty() && (kept_bytes() + size > budget || blocks.size() >= kKeptBlocks)) {
                unmap(blocks.front().block, blocks.front().bytes);
                kept_bytes() -= whole_pages(blocks.front().bytes);
                blocks.erase(blocks.begin());
            }
            try {
                blocks.push_back(Kept{block, size});
                kept_bytes() += size;
                return;
            } catch (std::bad_alloc const&) {
            }
        }
    }
    unmap(block, size);
}

void RecordPages::SetKeptBudget(std::size_t bytes)
{
    std::vector<Kept> dropped;
    {
        std::lock_guard<std::mutex> lock(kept_mutex());
        state().budget = std::max(kKeptBytes, whole_pages(bytes));
        std::vector<Kept>& blocks = kept_blocks();
        while (!blocks.empty() && kept_bytes() > state().budget) {
            dropped.push_back(blocks.front());
            kept_bytes() -= whole_pages(blocks.front().bytes);
            blocks.erase(blocks.begin());
        }
    }
    for (Kept const& k : dropped)
        unmap(k.block, k.bytes);
}

std::size_t RecordPages::GetKeptBudget()
{
    std::lock_guard<std::mutex> lock(kept_mutex());
    return state().budget;
}

void RecordPages::Release()
{
    std::vector<Kept> blocks;
    {
        std::lock_guard<std::mutex> lock(kept_mutex());
        blocks.swap(kept_blocks());
        kept_bytes() = 0;
    }
    for (Kept const& k : blocks)
        unmap(k.block, k.bytes);
}

std::size_t RecordPages::LiveBytes()
{
    return live_bytes();
}

std::size_t RecordPages::KeptBytes()
{
    std::lock_guard<std::mutex> lock(kept_mutex());
    return kept_bytes();
}

std::size_t record_pages_detail::shrink(void* block, std::size_t bytes, std::size_t keep)
{
    std::size_t const size = whole_pages(bytes);
    std::size_t const kept = whole_pages(keep);
    if (kept >= size)
        return bytes;
    munmap(static_cast<char*>(block) + kept, size - kept);
    live_bytes() -= size - kept;
    return kept;
}
