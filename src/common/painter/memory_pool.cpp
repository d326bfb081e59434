#include "common/painter/memory_pool.h"

#include <QString>

#include <new>
#include <stdexcept>

MemoryPool& MemoryPool::GetInstance()
{
    static MemoryPool pool;
    return pool;
}

void MemoryPool::Resize(int width, int height, int border)
{
    int const innerWidth = width - 2 * border;
    int const innerHeight = height - 2 * border;
    if (innerWidth <= 0 || innerHeight <= 0 || border < 0)
        throw std::invalid_argument(QString("A canvas of %1x%2 pixels has no room inside a safe boundary of %3 pixels.")
                                        .arg(width)
                                        .arg(height)
                                        .arg(border)
                                        .toStdString());
    auto inner = std::make_unique<QImage>(innerWidth, innerHeight, QImage::Format_ARGB32);
    if (inner->isNull())
        throw std::bad_alloc();
    std::unique_ptr<QImage> full;
    if (border >= 1) {
        full = std::make_unique<QImage>(width, height, QImage::Format_ARGB32);
        if (full->isNull())
            throw std::bad_alloc();
    }
    mpImage = std::move(inner);
    mpImageWithSafeBoundary = std::move(full);
}
