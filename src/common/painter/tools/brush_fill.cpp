#include "common/painter/tools/brush_fill.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <vector>

#include "common/painter/images/image.h"
#include "common/painter/images/palette.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/painter_interface.h"
#include "common/core/gradient.h"

BrushFill::BrushFill(Mouse const* mouse, int width, int height, PainterInterface* painter)
    : Brush(ToolId::FILL, mouse, width, height)
    , mpPainter(painter)
{
}

void BrushFill::UpdateInternal(AffineTransformMapper const&)
{
    if (!IsDrawing())
        return;
    LayerManager* const layers = mpPainter ? mpPainter->GetLayerManager() : nullptr;
    auto* const layer = dynamic_cast<LayerBitmap*>(layers ? layers->GetCurrentLayer() : nullptr);
    Image* const image = layer ? layer->mpImage : nullptr;
    Palette* const palette = mpPainter ? mpPainter->GetPalette() : nullptr;
    if (image && palette) {
        bool filled = true;
        if (!palette->mParameters.GetBool(PaletteParameterIds::USE_GRADIENT)->mValue) {
            image->Fill(word_to_color(color_to_word(premultiply(palette->mColor))));
        } else {
            try {
                FillGradient(image, mpPainter->GetGradient());
            } catch (std::bad_function_call const&) {
                // No gradient to be had before the user interface is up.
                filled = false;
            }
        }
        if (filled)
            image->Update(BoundingBox<int>(0, 0, image->mWidth - 1, image->mHeight - 1));
    }
    mDrawing = false;
}

void BrushFill::FillGradient(Image* image, Gradient const& gradient) const
{
    int const w = image->mWidth;
    int const h = image->mHeight;
    bool const horizontal = mHorizontal;
    int const length = horizontal ? w : h;
    if (length <= 0 || w <= 0 || h <= 0)
        return;

    QLinearGradient line(0, 0, length, 0);
    std::size_t const n = std::min(gradient.mColors.size(), gradient.mColorsActive.size());
    if (n > 0) {
        float const step = 1.0f / float(n - 1);
        for (std::size_t i = 0; i < n; ++i) {
            // Stop 0 sits at 0 also in a one-stop gradient, where step is 1 / 0.
            if (gradient.mColorsActive[i])
                line.setColorAt(i == 0 ? 0.0 : double(float(i) * step), gradient.mColors[i]);
        }
    }
    QImage strip(length, 1, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    {
        QPainter painter(&strip);
        painter.fillRect(QRect(0, 0, length, 1), QBrush(line));
    }

    // The strip's colours, opaque: the gradient's own alpha is dropped.
    std::vector<ColorA8> colours(static_cast<std::size_t>(length));
    auto const* row = reinterpret_cast<QRgb const*>(strip.constScanLine(0));
    for (int i = 0; i < length; ++i)
        colours[std::size_t(i)] = ColorA8((unsigned char)qBlue(row[i]), (unsigned char)qGreen(row[i]),
                                          (unsigned char)qRed(row[i]), 255);
    for (int y = 0; y < h; ++y) {
        ColorA8* const pixels = image->mpPixels + std::size_t(y) * std::size_t(w);
        if (horizontal)
            std::copy(colours.begin(), colours.end(), pixels);
        else
            std::fill(pixels, pixels + w, colours[std::size_t(y)]);
    }
}
