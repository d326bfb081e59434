#pragma once

#include <QCoreApplication>
#include <QString>

#include <cstdint>

// What an artwork costs in memory, figured before it is set up, so that one
// the machine cannot hold is refused instead of allocated (a file of a few
// hundred bytes may declare a canvas of a hundred million pixels).
struct ArtworkMemory
{
    // The largest canvas the artwork reader accepts: each side, and the
    // pixels (a 512 MB image).
    static constexpr std::int64_t kMaxSide = 32768;
    static constexpr std::int64_t kMaxPixels = std::int64_t(1) << 27;

    static constexpr bool WithinLimits(std::int64_t width, std::int64_t height)
    {
        return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
    }

    // The reason for a canvas beyond the limits, naming its size as given.
    static QString TooLargeText(QString const& sizeText)
    {
        return QCoreApplication::translate("ArtworkMemory", "The canvas is too large (%1 pixels).").arg(sizeText);
    }

    // Why an artwork of width x height pixels with the given number of
    // layers is not made: a size beyond the limits or not positive, or more
    // than the free memory (Shortage); empty when it may be. Asked before
    // anything of the canvas is allocated by every path that makes one from
    // a size: opening, a new artwork, a resize, a replayed recording.
    static QString Refusal(std::int64_t width, std::int64_t height, int layers);

    // The painter's own planes per canvas pixel, whatever the layers: the
    // wet paint's engine, the undo snapshots, the composited canvas and the
    // scratch images. Measured: a set-up of 2000 x 2000 or 3000 x 2000
    // pixels takes 176 bytes a pixel with one wet layer, 212 with four.
    static constexpr std::uint64_t kBytesPerPixel = 164;
    // Each wet layer per canvas pixel: its picture and its two wet planes.
    static constexpr std::uint64_t kBytesPerLayerPixel = 12;

    // The bytes an artwork of width x height pixels with the given number
    // of layers (at least one is always made) needs.
    static std::uint64_t Need(std::int64_t width, std::int64_t height, int layers);

    // Empty when the artwork fits in what the system has free now (or the
    // system does not tell), otherwise the reason to refuse it, naming the
    // need and the free memory. freeBytes is the system's free figure.
    static QString Shortage(std::int64_t width, std::int64_t height, int layers, std::uint64_t freeBytes);
    // The same with the free memory of the moment.
    static QString Shortage(std::int64_t width, std::int64_t height, int layers);

    // Where the free memory of the moment is read: get_free_memory unless a
    // test replaces it. Returns the one it replaces.
    using FreeMemorySource = std::uint64_t (*)();
    static FreeMemorySource SetFreeMemorySource(FreeMemorySource source);

    // Bytes for a message: "1.5 GB", "640 MB".
    static QString SizeText(std::uint64_t bytes);
};
