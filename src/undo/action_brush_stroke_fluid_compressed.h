#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "undo/record_pages.h"

class ActionBrushStrokeFluid_Layers;

// The 13 planes of a box of a plane record kept compressed, bit for bit.
// Each plane is cut into bands of kBandRows rows, compressed one by one: the
// 32-bit words of a band are first taken apart into their four byte lanes,
// since the sign and exponent bytes of neighbouring cells mostly agree and
// the water's velocity repeats with the paper's grain, so a wet sheet
// compresses several times over while a dry one (planes of zeros) comes to
// almost nothing. A lane that looks like noise (the low mantissa bytes of
// random or finely varying values) is stored as it is, in the same stream:
// compressing it gains little and took most of the time; one of many
// different bytes is coded by their frequencies alone, without looking for
// repeats that would not pay. Bands are
// independent, so several threads share the work and give the same bytes
// as one. The bands are kept one after another in a
// block of pages of the record's own, which goes back to the system with it.
class ActionBrushStrokeFluid_Compressed
{
public:
    static constexpr int kBandRows = 64;

    // The box (x, y, width x height, in the source's cells) of every plane of
    // source, on the calling thread and up to threads - 1 threads of its own,
    // made for the call at the caller's priority. Throws std::bad_alloc when
    // memory runs out, leaving this as it was. Holding off, each band first
    // waits for a water step under way to end, unless it has run long.
    // sourceRead, when given, is called once every band has been read from
    // source without a failure, on the thread that read the last one and
    // before the call returns: source is not read again.
    void Encode(ActionBrushStrokeFluid_Layers const& source, int x, int y, int width, int height, int threads,
                bool holdOffForSteps = false, std::function<void()> sourceRead = {});
    // Into a packed record of the encoded size (allocated without clearing,
    // every cell is written). Throws std::bad_alloc when memory runs out.
    void Decode(ActionBrushStrokeFluid_Layers& into, int threads) const;

    // Takes the bands left of the records being compressed while holding off
    // for steps, on the calling thread and up to threads - 1 threads made for
    // it at its priority, holding off for nothing: for a thread that would
    // otherwise wait for such a record. Given enough, none takes another
    // band once it returns true. True when it took any.
    static bool HelpCompress(int threads, std::function<bool()> const& enough = {});
    // Called on a compressing thread that holds off, before it takes each
    // band; lets a test hold those threads back. Atomic: a test sets and
    // clears it while threads of an earlier record may still read it.
    static std::atomic<void (*)()> sBeforeHeldOffBand;

    // Whether noise lanes are stored (the default) or compressed like the
    // others, as before; for the benchmarks that compare the two.
    static void SetNoiseStored(bool stored);

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    bool IsEmpty() const { return mOffsets.size() < 2; }
    // The bytes kept.
    std::size_t GetBytes() const { return mBytes; }
    // The bytes kept for one plane's bands (0 for a plane out of range):
    // what a record is made of.
    std::size_t GetPlaneBytes(int plane) const;

private:
    int BandCount() const { return (mHeight + kBandRows - 1) / kBandRows; }

    // Plane by plane, bands top down: band i is bytes mOffsets[i] to mOffsets[i + 1].
    RecordArray<std::uint8_t> mStorage;
    std::vector<std::size_t> mOffsets;
    int mWidth = 0;
    int mHeight = 0;
    std::size_t mBytes = 0;
};
