#include "debug/debug_channel_image.h"

#include <QImage>
#include <algorithm>
#include <cmath>

namespace {

void save_grey_of_channel(float const* plane, int step, int width, int height, QString const& path)
{
    std::size_t const n = std::size_t(width) * std::size_t(height);
    float lo = plane[0];
    float hi = plane[0];
    for (std::size_t k = 1; k < n; ++k) {
        lo = std::min(lo, plane[k * step]);
        hi = std::max(hi, plane[k * step]);
    }
    float const scale = hi > lo ? 255.0f / (hi - lo) : 0.0f;

    QImage picture(width, height, QImage::Format_Grayscale8);
    if (picture.isNull())
        return;
    for (int y = 0; y < height; ++y) {
        uchar* line = picture.scanLine(y);
        for (int x = 0; x < width; ++x) {
            float const v = (plane[(std::size_t(y) * width + x) * step] - lo) * scale;
            line[x] = uchar(std::isnan(v) ? 0 : std::clamp(v, 0.0f, 255.0f));
        }
    }
    picture.save(path);
}

} // namespace

void save_debug_channel_image(float const* plane, int width, int height, QString path)
{
    if (!plane || width <= 0 || height <= 0)
        return;
    save_grey_of_channel(plane, 1, width, height, path.replace("__CHANNEL__", "0"));
}

void save_debug_channel_image(float const* plane, int channels, int width, int height, QString const& path)
{
    if (!plane || channels <= 0 || width <= 0 || height <= 0)
        return;
    for (int c = 0; c < channels; ++c)
        save_grey_of_channel(plane + c, channels, width, height, QString(path).replace("__CHANNEL__", QString::number(c)));
}
