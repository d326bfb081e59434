#pragma once

#include <QImage>

#include <memory>

// The two save images of the current artwork, into which it is rendered when
// saved or exported: the artwork without its safe boundary, and the whole
// canvas while the safe boundary is at least one pixel wide. One per process;
// resized by the artwork set-up on the painter thread.
class MemoryPool
{
public:
    static MemoryPool& GetInstance();

    // New images for a canvas of width x height with a safe boundary of
    // border pixels on each side. Either both images are replaced or, when it
    // throws, neither: std::invalid_argument (with its message) for a size
    // that leaves no inner image, std::bad_alloc when memory runs out.
    void Resize(int width, int height, int border);

    // The inner save image; null before the first resize.
    QImage* GetImage() const { return mpImage.get(); }
    // The full-size save image when there is one, else the inner one.
    QImage* GetImageWithSafeBoundary() const
    {
        return mpImageWithSafeBoundary ? mpImageWithSafeBoundary.get() : mpImage.get();
    }

    MemoryPool() = default;
    MemoryPool(MemoryPool const&) = delete;
    MemoryPool& operator=(MemoryPool const&) = delete;

private:
    std::unique_ptr<QImage> mpImage;
    std::unique_ptr<QImage> mpImageWithSafeBoundary;
};
