#include "fileformats/palette_element.h"

#include <cmath>

#include "common/core/text_utils.h"
#include "fileformats/file_format.h"

namespace {

// A stop or basic colour from a file: white where the name is no colour.
QColor palette_colour_of(QDomElement const& element)
{
    QColor const colour(element.attribute("val"));
    return colour.isValid() ? colour : QColor(Qt::white);
}

QString palette_attribute(char const* name, QString const& value) { return QString(" %1='%2'").arg(name, value); }

QString palette_flag(bool value) { return value ? "1" : "0"; }

} // namespace

char const* PaletteElement::TargetColorWord(int target)
{
    switch (target) {
    case PaletteGradientTargetColor::BLACK:
        return "BLACK";
    case PaletteGradientTargetColor::WHITE:
        return "WHITE";
    default:
        return "NONE";
    }
}

int PaletteElement::TargetColorFromWord(QString const& word)
{
    if (word == "BLACK")
        return PaletteGradientTargetColor::BLACK;
    if (word == "WHITE")
        return PaletteGradientTargetColor::WHITE;
    return PaletteGradientTargetColor::NONE;
}

PaletteElement PaletteElement::Read(QDomElement const& paintParams, Form form)
{
    PaletteElement result;
    QDomElement const palette = FileFormat::GetRequiredChild(paintParams, "palette");
    result.mUseGradient = palette.attribute("type").compare("gradient", Qt::CaseInsensitive) == 0;
    if (form == Form::CORONA)
        result.mTargetColor = TargetColorFromWord(palette.attribute("target_color"));
    if (result.mUseGradient) {
        QDomElement const g = FileFormat::GetRequiredChild(palette, "gradient");
        Gradient& gradient = result.mGradient;
        gradient.mUseTime = string_to_bool(g.attribute("usetime"), false);
        float const time = string_to_float(g.attribute("timeval"), 0.0f);
        gradient.mTimeValue = std::isfinite(time) ? time : 0.0f;
        int stop = 0;
        // A gradient has nine stops; further children are ignored.
        for (QDomElement c = g.firstChildElement(); !c.isNull() && stop < Gradient::STOP_COUNT;
             c = c.nextSiblingElement(), ++stop) {
            gradient.SetColor(stop, palette_colour_of(c));
            gradient.SetColorActive(stop, string_to_bool(c.attribute("active"), false));
        }
    } else {
        result.mBasicColor = palette_colour_of(FileFormat::GetRequiredChild(palette, "color"));
    }
    return result;
}

QString PaletteElement::Lines(int depth, Form form) const
{
    QString const tabs(depth, '\t');
    QString text = tabs + "<palette" + palette_attribute("type", mUseGradient ? "gradient" : "color");
    if (form == Form::CORONA)
        text += palette_attribute("target_color", TargetColorWord(mTargetColor));
    text += ">\n";
    auto const stops = [&](QString const& inner) {
        for (int i = 0; i < Gradient::STOP_COUNT; ++i) {
            std::size_t const k = std::size_t(i);
            bool const active = k < mGradient.mColorsActive.size() && mGradient.mColorsActive[k];
            QColor const colour = k < mGradient.mColors.size() ? mGradient.mColors[k] : QColor(Qt::white);
            text += inner + "<color" + palette_attribute("active", palette_flag(active))
                    + palette_attribute("val", colour.name()) + "/>\n";
        }
    };
    auto const basic = [&] {
        text += tabs + "\t<color" + palette_attribute("val", mBasicColor.name())
                + "/>\n";
    };
    if (form == Form::CORONA) {
        text += tabs + "\t<gradient>\n";
        stops(tabs + "\t\t");
        text += tabs + "\t</gradient>\n";
        if (!mUseGradient)
            basic();
    } else if (mUseGradient) {
        text += tabs + "\t<gradient" + palette_attribute("usetime", palette_flag(mGradient.mUseTime))
                + palette_attribute("timeval", QString::number(double(mGradient.mTimeValue), 'g', 6)) + ">\n";
        stops(tabs + "\t\t");
        text += tabs + "\t</gradient>\n";
    } else {
        basic();
    }
    text += tabs + "</palette>\n";
    return text;
}
