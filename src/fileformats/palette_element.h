#pragma once

#include <QColor>
#include <QDomElement>
#include <QString>

#include "common/core/gradient.h"

// The palette of a generative stroke or layer as the artwork documents store
// it inside their "paint_params" element: a "palette" element whose "type"
// says whether the nine-stop "gradient" or the basic "color" is used. The
// Corona document adds the target colour to "palette"; the Tindra document
// adds the gradient's timing to "gradient".
struct PaletteElement
{
    enum class Form
    {
        CORONA,
        TINDRA,
    };

    // Reads the "palette" child of paintParams. Stops past the ninth are
    // ignored; stops no child names keep the rainbow and stay active.
    // Throws std::runtime_error "error: missing <tag> tag" for a missing
    // "palette", and for the "gradient" or "color" the type asks for.
    static PaletteElement Read(QDomElement const& paintParams, Form form);

    // The "palette" element's lines, its start line indented by depth tabs.
    // The Corona form writes the gradient whatever the type, and without the
    // gradient also the basic colour, so that such a palette reads again.
    QString Lines(int depth, Form form) const;

    static char const* TargetColorWord(int target);
    // "BLACK" 1, "WHITE" 2 (exactly), anything else 0.
    static int TargetColorFromWord(QString const& word);

    bool mUseGradient = false;
    // The rainbow until read.
    Gradient mGradient{QColor(0, 0, 0, 0)};
    // Invalid until read.
    QColor mBasicColor;
    int mTargetColor = PaletteGradientTargetColor::NONE;
};
