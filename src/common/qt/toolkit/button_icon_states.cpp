#include "common/qt/toolkit/button_icon_states.h"

#include <QAbstractButton>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <algorithm>

void image_to_greyscale(QImage const& source, QImage& target, float factor)
{
    if (source.depth() != 32 || target.size() != source.size() || target.depth() != 32)
        return;
    for (int y = 0; y < source.height(); ++y) {
        QRgb const* in = reinterpret_cast<QRgb const*>(source.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            QRgb const p = in[x];
            int const grey = std::min(255, int(float(qRed(p) + qGreen(p) + qBlue(p)) / 3.0f * factor));
            int const alpha = std::min(255, int(float(qAlpha(p)) * factor));
            out[x] = qRgba(grey, grey, grey, alpha);
        }
    }
}

void setup_button_icon_states(QAbstractButton* button)
{
    if (!button)
        return;
    QIcon const icon = button->icon();
    if (icon.isNull())
        return;
    QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty())
        sizes.append(button->iconSize());
    QIcon rebuilt;
    for (QSize const& size : sizes) {
        for (QIcon::State state : {QIcon::Off, QIcon::On}) {
            QPixmap const normal = icon.pixmap(size, QIcon::Normal, state);
            if (normal.isNull())
                continue;
            QImage const image = normal.toImage().convertToFormat(QImage::Format_ARGB32);
            QImage grey(image.size(), QImage::Format_ARGB32);
            image_to_greyscale(image, grey);
            QPixmap const greyPixmap = QPixmap::fromImage(grey);
            rebuilt.addPixmap(normal, QIcon::Normal, state);
            rebuilt.addPixmap(greyPixmap, QIcon::Active, state);
            rebuilt.addPixmap(greyPixmap, QIcon::Disabled, state);
        }
    }
    button->setIcon(rebuilt);
}
