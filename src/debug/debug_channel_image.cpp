#include "debug/debug_channel_image.h"

#include <QFile>
#include <QImage>
#include <QTextStream>

#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>

namespace {

QString channel_file_name(QString name, int channel)
{
    return name.replace(QLatin1String("__CHANNEL__"), QString::number(channel));
}

template <class T>
bool is_sample(T v)
{
    if constexpr (std::is_floating_point_v<T>)
        return !std::isnan(v);
    else
        return true;
}

// The grey level of v between lo and hi: 255 for a channel of one value,
// 0 for a sample that is not a number.
template <class T>
int grey_level(T v, T lo, T hi)
{
    if (!is_sample(v))
        return 0;
    if (!(hi > lo))
        return 255;
    double const dv = std::is_integral_v<T> && sizeof(T) == 4 ? double(float(v)) : double(v);
    double const dlo = std::is_integral_v<T> && sizeof(T) == 4 ? double(float(lo)) : double(lo);
    double const dhi = std::is_integral_v<T> && sizeof(T) == 4 ? double(float(hi)) : double(hi);
    float const level = float((dv - dlo) * (255.0 / (dhi - dlo)));
    if (!(level > 0.0f))
        return 0;
    return level < 255.0f ? int(level) : 255;
}

template <class T>
void save_image(T const* data, int stride, int channels, int width, int height, QString const& fileName)
{
    if (!data || width <= 0 || height <= 0)
        return;
    std::size_t const count = std::size_t(width) * std::size_t(height);
    for (int c = 0; c < channels; ++c) {
        T lo = std::numeric_limits<T>::max();
        T hi = std::numeric_limits<T>::lowest();
        for (std::size_t k = 0; k < count; ++k) {
            T const v = data[k * stride + c];
            if (!is_sample(v))
                continue;
            if (!(v >= lo))
                lo = v;
            if (v > hi)
                hi = v;
        }
        QImage picture(width, height, QImage::Format_ARGB32);
        if (picture.isNull())
            return;
        for (int y = 0; y < height; ++y) {
            auto* const line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < width; ++x) {
                int const g = grey_level(data[(std::size_t(y) * width + x) * stride + c], lo, hi);
                line[x] = qRgba(g, g, g, 255);
            }
        }
        picture.save(channel_file_name(fileName, c));
    }
}

template <class T>
void write_value(QTextStream& out, T v)
{
    if constexpr (std::is_same_v<T, std::int8_t>)
        out << QChar::fromLatin1(char(v));
    else if constexpr (std::is_same_v<T, std::uint8_t>)
        out << unsigned(v);
    else
        out << v;
}

template <class T>
void save_text(T const* data, int stride, int channels, int width, int height, QString const& fileName)
{
    for (int c = 0; c < channels; ++c) {
        QFile file(channel_file_name(fileName, c));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            continue;
        QTextStream out(&file);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; data && x < width; ++x) {
                write_value(out, data[(std::size_t(y) * width + x) * stride + c]);
                out << ' ';
            }
            out << '\n';
        }
    }
}

} // namespace

template <class T, int Stride, int Channels>
void save_debug_channel_image(T const* data, int width, int height, QString fileName)
{
    save_image(data, Stride, Channels, width, height, fileName);
}

template <class T, int Stride, int Channels>
void save_debug_channel_text(T const* data, int width, int height, QString fileName)
{
    save_text(data, Stride, Channels, width, height, fileName);
}

#define VELLORA_DEBUG_CHANNEL_FORMS(T, S, C)                                           \
    template void save_debug_channel_image<T, S, C>(T const*, int, int, QString);      \
    template void save_debug_channel_text<T, S, C>(T const*, int, int, QString);

VELLORA_DEBUG_CHANNEL_FORMS(float, 1, 1)
VELLORA_DEBUG_CHANNEL_FORMS(float, 2, 1)
VELLORA_DEBUG_CHANNEL_FORMS(float, 3, 1)
VELLORA_DEBUG_CHANNEL_FORMS(float, 3, 3)
VELLORA_DEBUG_CHANNEL_FORMS(std::int32_t, 1, 1)
VELLORA_DEBUG_CHANNEL_FORMS(std::uint32_t, 1, 1)
VELLORA_DEBUG_CHANNEL_FORMS(std::uint8_t, 1, 1)
VELLORA_DEBUG_CHANNEL_FORMS(std::uint8_t, 4, 4)
VELLORA_DEBUG_CHANNEL_FORMS(std::int8_t, 1, 1)

#undef VELLORA_DEBUG_CHANNEL_FORMS

void save_debug_channel_image(float const* plane, int width, int height, QString path)
{
    save_image(plane, 1, 1, width, height, path);
}

void save_debug_channel_image(float const* plane, int channels, int width, int height, QString const& path)
{
    if (channels <= 0)
        return;
    save_image(plane, channels, channels, width, height, path);
}
