#include "common/core/color_qt.h"

QColor color_to_qcolor(ColorA8 const& color)
{
    return QColor(color.r, color.g, color.b, color.a);
}

ColorA8 qcolor_to_color(QColor const& color)
{
    QRgb const rgba = color.rgba();
    return ColorA8((unsigned char)qBlue(rgba), (unsigned char)qGreen(rgba), (unsigned char)qRed(rgba),
                   (unsigned char)qAlpha(rgba));
}

QColor color_premultiplied_to_qcolor(ColorA8P const& color)
{
    if (color.a == 0)
        return QColor(0, 0, 0, 0);
    float const f = 255.0f / float(color.a);
    auto channel = [f](unsigned char v) { return int(float(v) * f); };
    return QColor(qMin(channel(color.r), 255), qMin(channel(color.g), 255), qMin(channel(color.b), 255), color.a);
}

bool colors_match(QColor const& a, QColor const& b)
{
    // A colour kept in a model converts to that model unchanged.
    auto held_as = [&](QColor (QColor::*to)() const) {
        return (a.isValid() && (a.*to)() == a) || (b.isValid() && (b.*to)() == b);
    };
    if (held_as(&QColor::toHsl))
        return a.hslHue() == b.hslHue() && a.hslSaturation() == b.hslSaturation() && a.lightness() == b.lightness();
    if (held_as(&QColor::toHsv))
        return a.hsvHue() == b.hsvHue() && a.hsvSaturation() == b.hsvSaturation() && a.value() == b.value();
    return a.red() == b.red() && a.green() == b.green() && a.blue() == b.blue();
}
