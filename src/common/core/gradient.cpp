#include "common/core/gradient.h"

#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QStringList>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "common/core/color_qt.h"
#include "common/core/metadata_handler.h"

namespace {

struct Rgb
{
    int r, g, b;
};

constexpr Rgb kRainbow[Gradient::STOP_COUNT] = {
    {213, 25, 32}, {222, 132, 21}, {222, 197, 26}, {47, 194, 57},  {4, 167, 225},
    {13, 95, 216}, {121, 56, 170}, {212, 0, 126},  {213, 25, 32},
};

constexpr int kVersion = 150;

// A decimal field, 0 when it is not a number.
int field_int(QString const& field)
{
    bool ok = false;
    int const v = field.toInt(&ok);
    return ok ? v : 0;
}

int field_byte(QString const& field)
{
    bool ok = false;
    unsigned const v = field.toUInt(&ok);
    return ok ? int(std::min(v, 255u)) : 0;
}

// The time value's integer part; values no int holds are written as 0 or
// the nearest int.
int time_to_int(float t)
{
    if (!(t == t))
        return 0;
    if (t >= float(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= float(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(t);
}

// A stdio stream on a duplicate of the open file's descriptor, or null.
std::FILE* stream_on(QFile& file, char const* mode)
{
    int const fd = dup(file.handle());
    if (fd < 0)
        return nullptr;
    std::FILE* stream = fdopen(fd, mode);
    if (!stream)
        close(fd);
    return stream;
}

} // namespace

QColor apply_gradient_target_color(QColor& colour, PaletteGradientTargetColor::Enum target, float amount)
{
    if (target == PaletteGradientTargetColor::NONE || !(amount >= 0.0f))
        return colour;
    amount = std::min(amount, 1.0f);
    float lightness = float(colour.lightnessF());
    if (target == PaletteGradientTargetColor::BLACK)
        lightness = std::min(lightness, 1.0f - amount);
    else
        lightness = std::max(lightness, amount);
    lightness = std::min(std::max(lightness, 0.0f), 1.0f);
    colour = QColor::fromHslF(colour.hslHueF(), colour.hslSaturationF(), lightness, 1.0);
    return colour;
}

Gradient::Gradient(QColor const& base)
    : mColors(STOP_COUNT)
    , mColorsActive(STOP_COUNT, true)
{
    if (base.alpha() != 0) {
        SetShadesOfColor(base);
    } else {
        for (int i = 0; i < STOP_COUNT; ++i)
            mColors[i] = QColor(kRainbow[i].r, kRainbow[i].g, kRainbow[i].b, 255);
    }
}

void Gradient::SetColor(int index, QColor const& colour)
{
    if (colors_match(mColors[index], colour))
        return;
    mColors[index] = colour;
    mColorChangedCallbacks.Process("", index, colour);
}

void Gradient::SetColorActive(int index, bool active)
{
    if (mColorsActive[index] == active)
        return;
    mColorsActive[index] = active;
    mColorActiveChangedCallbacks.Process("", index, active);
}

void Gradient::SetShadesOfColor(QColor const& base)
{
    QColor const hsl = base.toHsl();
    for (int i = 0; i < STOP_COUNT; ++i) {
        float lightness = 0.1f + 0.9f * (float(i) * 0.125f);
        lightness = std::max(std::min(lightness, 1.0f), 0.1f);
        mColors[i] = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness, 1.0);
        mColorsActive[i] = i == 0 || i == 4 || i == 8;
    }
}

void Gradient::Swap(int a, int b)
{
    QColor const colourA = mColors[a];
    bool const activeA = mColorsActive[a];
    SetColor(a, QColor(mColors[b]));
    SetColorActive(a, mColorsActive[b]);
    SetColor(b, colourA);
    SetColorActive(b, activeA);
}

void Gradient::Flip()
{
    for (int i = 0; i < STOP_COUNT / 2; ++i)
        Swap(i, STOP_COUNT - 1 - i);
}

void Gradient::Rotate()
{
    QColor const last = mColors[STOP_COUNT - 1];
    bool const lastActive = mColorsActive[STOP_COUNT - 1];
    for (int n = STOP_COUNT - 1; n >= 1; --n) {
        SetColor(n, QColor(mColors[n - 1]));
        SetColorActive(n, mColorsActive[n - 1]);
    }
    SetColor(0, last);
    SetColorActive(0, lastActive);
}

void Gradient::Set(Gradient const& other)
{
    if (&other != this) {
        mName = other.mName;
        mColors = other.mColors;
        mColorsActive = other.mColorsActive;
        mTimeSettingsValid = other.mTimeSettingsValid;
        mTargetColor = other.mTargetColor;
        if (other.mTimeSettingsValid) {
            mUseTime = other.mUseTime;
            mTimeValue = other.mTimeValue;
        }
    }
    for (int i = 0; i < STOP_COUNT; ++i) {
        mColorChangedCallbacks.Process("", i, mColors[i]);
        mColorActiveChangedCallbacks.Process("", i, bool(mColorsActive[i]));
    }
}

bool Gradient::operator==(Gradient const& other) const
{
    for (int i = 0; i < STOP_COUNT; ++i) {
        if (mColors[i] != other.mColors[i] || mColorsActive[i] != other.mColorsActive[i])
            return false;
    }
    if (mTimeSettingsValid != other.mTimeSettingsValid || mTargetColor != other.mTargetColor)
        return false;
    return !mTimeSettingsValid || (mUseTime == other.mUseTime && mTimeValue == other.mTimeValue);
}

void Gradient::AddColorChangedCallback(QThread* thread, std::function<void(int, QColor)> const& function,
                                       bool callNow)
{
    mColorChangedCallbacks.Add(thread, function);
    if (!callNow)
        return;
    for (int i = 0; i < STOP_COUNT; ++i)
        mColorChangedCallbacks.Execute("", thread, function, i, mColors[i]);
}

void Gradient::AddColorActiveChangedCallback(QThread* thread, std::function<void(int, bool)> const& function,
                                             bool callNow)
{
    mColorActiveChangedCallbacks.Add(thread, function);
    if (!callNow)
        return;
    for (int i = 0; i < STOP_COUNT; ++i)
        mColorActiveChangedCallbacks.Execute("", thread, function, i, bool(mColorsActive[i]));
}

QString Gradient::ToString() const
{
    QString s = QStringLiteral("V|%1|G").arg(kVersion);
    s += mUseTime ? QStringLiteral("|1|") : QStringLiteral("|0|");
    s += QString::number(time_to_int(mTimeValue)) + QLatin1Char('|');
    for (int i = 0; i < STOP_COUNT; ++i)
        s += mColorsActive[i] ? QStringLiteral("T|") : QStringLiteral("F|");
    for (int i = 0; i < STOP_COUNT; ++i) {
        QColor const c = mColors[i].toRgb();
        s += QStringLiteral("%1|%2|%3|").arg(c.red()).arg(c.green()).arg(c.blue());
    }
    s += mUseTime ? QStringLiteral("T|") : QStringLiteral("F|");
    return s;
}

bool Gradient::FromString(QString const& text)
{
    QStringList const fields = text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (fields.size() < 2)
        return false;
    int const version = field_int(fields[1]);
    if (version != kVersion && version < 2000)
        return false;
    if (fields.size() < 4)
        return false;
    mUseTime = field_int(fields[3]) != 0;
    if (fields.size() < 5)
        return false;
    mTimeValue = float(field_int(fields[4]));
    mTimeSettingsValid = false;
    for (int i = 0; i < STOP_COUNT; ++i) {
        if (fields.size() < 6 + i)
            return false;
        mColorsActive[i] = fields[5 + i] == QLatin1String("T");
    }
    for (int i = 0; i < STOP_COUNT; ++i) {
        int const first = 14 + 3 * i;
        if (fields.size() < first + 3)
            return false;
        QColor c;
        c.setRgb(field_byte(fields[first]), field_byte(fields[first + 1]), field_byte(fields[first + 2]), 255);
        SetColor(i, c);
    }
    return true;
}

bool Gradient::ReadFromPngMetadata(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    std::FILE* stream = stream_on(file, "rb");
    if (!stream)
        return false;
    MetadataHandler handler;
    bool const read = handler.Read(stream);
    bool const closed = std::fclose(stream) == 0;
    if (!read || !closed || handler.GetText().empty())
        return false;
    return FromString(QString::fromUtf8(handler.GetText().c_str()));
}

bool Gradient::WriteToPngMetadata(QString const& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    std::FILE* stream = stream_on(file, "r+b");
    if (!stream)
        return false;
    QByteArray const text = ToString().toUtf8();
    MetadataHandler handler;
    bool const written = handler.Write(stream, text.constData());
    bool const closed = std::fclose(stream) == 0;
    return written && closed;
}

void Gradient::Draw(QImage* image, bool applyTarget) const
{
    int const width = image->width();
    int const height = image->height();
    QLinearGradient gradient(0, 0, width, 0);
    float const step = 1.0f / float(STOP_COUNT - 1);
    for (int i = 0; i < STOP_COUNT; ++i) {
        if (mColorsActive[i])
            gradient.setColorAt(double(float(i) * step), mColors[i]);
    }
    {
        QPainter painter(image);
        painter.fillRect(QRect(0, 0, width, height), QBrush(gradient));
    }
    if (mTargetColor == PaletteGradientTargetColor::NONE)
        return;
    // A one-column image takes none of the pull rather than 0 / 0 of it.
    float const perColumn = width > 1 ? 1.0f / float(width - 1) : 0.0f;
    for (int x = 0; x < width; ++x) {
        QColor colour = image->pixelColor(x, 0);
        colour.setAlpha(255);
        if (applyTarget)
            apply_gradient_target_color(colour, mTargetColor, float(x) * perColumn);
        for (int y = 0; y < height; ++y)
            image->setPixelColor(x, y, colour);
    }
}

QPixmap Gradient::GetPixmap(QSize const& size) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    Draw(&image, true);
    return QPixmap::fromImage(image);
}
