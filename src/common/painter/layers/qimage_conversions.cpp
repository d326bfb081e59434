#include "common/painter/layers/qimage_conversions.h"

#include "common/painter/images/image.h"

#include <algorithm>
#include <new>

QImage wrap_image_in_qimage(Image* image)
{
    return wrap_image_in_qimage_format(image, Image::GetQImageFormat());
}

QImage wrap_image_in_qimage_format(Image* image, QImage::Format format)
{
    if (!image->mpPixels)
        return QImage();
    return QImage(reinterpret_cast<uchar*>(image->mpPixels), image->mWidth, image->mHeight, image->mWidth * 4, format);
}

void image_to_qimage(Image const* image, QImage* target, BoundingBox<int> box)
{
    if (!target || target->isNull())
        throw std::bad_alloc();
    if (box.IsEmpty())
        box = BoundingBox<int>(0, 0, image->mWidth - 1, image->mHeight - 1);
    box = box.Intersected(BoundingBox<int>(0, 0, std::min(image->mWidth, target->width()) - 1,
                                           std::min(image->mHeight, target->height()) - 1));
    if (box.IsEmpty())
        return;
    bool const straight = target->format() == QImage::Format_ARGB32;
    bool const direct = straight || target->format() == QImage::Format_ARGB32_Premultiplied
                        || target->format() == QImage::Format_RGB32;
    for (int y = box.y0; y <= box.y1; ++y) {
        ColorA8 const* src = image->mpPixels + std::ptrdiff_t(y) * image->mWidth;
        auto* row = reinterpret_cast<QRgb*>(target->scanLine(y));
        for (int x = box.x0; x <= box.x1; ++x) {
            ColorA8 c = src[x];
            if (straight && c.a != 0 && c.a != 255) {
                auto un = [&](unsigned char v) { return static_cast<unsigned char>(std::min(v * 255 / c.a, 255)); };
                c = ColorA8(un(c.b), un(c.g), un(c.r), c.a);
            }
            if (direct)
                row[x] = color_to_word(c);
            else
                target->setPixel(x, y, qRgba(c.r, c.g, c.b, c.a));
        }
    }
}

QImage image_to_new_qimage(Image const* image)
{
    if (!image || image->mWidth <= 0 || image->mHeight <= 0)
        return QImage();
    QImage target(image->mWidth, image->mHeight, QImage::Format_ARGB32_Premultiplied);
    image_to_qimage(image, &target, BoundingBox<int>());
    return target;
}

void qimage_to_image(QImage const* picture, Image* image, BoundingBox<int> box, Coord2d<int> offset)
{
    if (!picture || picture->isNull())
        throw std::bad_alloc();
    QImage converted;
    QImage const* p = picture;
    QImage::Format const format = picture->format();
    if (format != QImage::Format_ARGB32 && format != QImage::Format_RGB32
        && format != QImage::Format_ARGB32_Premultiplied) {
        converted = picture->convertToFormat(QImage::Format_ARGB32);
        if (converted.isNull())
            throw std::bad_alloc();
        p = &converted;
    }
    if (box.IsEmpty())
        box = BoundingBox<int>(0, 0, p->width() - 1, p->height() - 1);
    box.x0 = std::max(box.x0, 0);
    box.y0 = std::max(box.y0, 0);
    box.x1 = std::min(box.x1, p->width() - 1);
    box.y1 = std::min(box.y1, p->height() - 1);
    bool const premultiply_it = p->format() == QImage::Format_ARGB32;
    bool const opaque = p->format() == QImage::Format_RGB32;
    for (int y = box.y0; y <= box.y1; ++y) {
        int const ty = offset.y + (y - box.y0);
        if (ty < 0 || ty >= image->mHeight)
            continue;
        auto const* row = reinterpret_cast<QRgb const*>(p->constScanLine(y));
        for (int x = box.x0; x <= box.x1; ++x) {
            int const tx = offset.x + (x - box.x0);
            if (tx < 0 || tx >= image->mWidth)
                continue;
            ColorA8 c = word_to_color(row[x]);
            if (opaque)
                c.a = 255;
            else if (premultiply_it)
                c = word_to_color(color_to_word(premultiply(c)));
            image->mpPixels[std::ptrdiff_t(ty) * image->mWidth + tx] = c;
        }
    }
    image->Update(BoundingBox<int>(0, 0, image->mWidth - 1, image->mHeight - 1));
}
