#include "common/painter/artwork_memory.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <limits>

#include "common/painter/images/system_memory.h"

namespace {

std::atomic<ArtworkMemory::FreeMemorySource> gFreeMemorySource{&get_free_memory};

} // namespace

std::uint64_t ArtworkMemory::Need(std::int64_t width, std::int64_t height, int layers)
{
    if (width <= 0 || height <= 0)
        return 0;
    std::uint64_t const pixels = std::uint64_t(width) * std::uint64_t(height);
    std::uint64_t const perPixel = kBytesPerPixel + kBytesPerLayerPixel * std::uint64_t(std::max(layers, 1));
    // Sizes come from files: a product beyond 64 bits is no smaller need.
    if (pixels > std::numeric_limits<std::uint64_t>::max() / perPixel)
        return std::numeric_limits<std::uint64_t>::max();
    return pixels * perPixel;
}

QString ArtworkMemory::Shortage(std::int64_t width, std::int64_t height, int layers, std::uint64_t freeBytes)
{
    std::uint64_t const need = Need(width, height, layers);
    if (freeBytes == kUnknownFreeMemory || need <= freeBytes)
        return QString();
    int const count = std::max(layers, 1);
    QString const layerText = count == 1 ? QCoreApplication::translate("ArtworkMemory", "1 layer")
                                         : QCoreApplication::translate("ArtworkMemory", "%1 layers").arg(count);
    return QCoreApplication::translate("ArtworkMemory",
                                       "The artwork (%1 x %2 pixels, %3) needs about %4 of memory, but only %5 is "
                                       "free.")
        .arg(QString::number(width), QString::number(height), layerText, SizeText(need), SizeText(freeBytes));
}

QString ArtworkMemory::Shortage(std::int64_t width, std::int64_t height, int layers)
{
    return Shortage(width, height, layers, gFreeMemorySource.load()());
}

QString ArtworkMemory::Refusal(std::int64_t width, std::int64_t height, int layers)
{
    if (!WithinLimits(width, height)) {
        QString const sizeText = QString::number(width) + " x " + QString::number(height);
        if (width <= 0 || height <= 0)
            return QCoreApplication::translate("ArtworkMemory", "The canvas size is invalid (%1 pixels).")
                .arg(sizeText);
        return TooLargeText(sizeText);
    }
    return Shortage(width, height, layers);
}

ArtworkMemory::FreeMemorySource ArtworkMemory::SetFreeMemorySource(FreeMemorySource source)
{
    return gFreeMemorySource.exchange(source ? source : &get_free_memory);
}

QString ArtworkMemory::SizeText(std::uint64_t bytes)
{
    double const mb = double(bytes) / (1024.0 * 1024.0);
    if (mb < 1024.0)
        return QString("%1 MB").arg(std::max<long long>(1, (long long)(mb + 0.5)));
    return QString("%1 GB").arg(mb / 1024.0, 0, 'f', 1);
}
