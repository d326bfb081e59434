// Makes the program's square icon in the sizes of the desktop's icon theme
// (resources/desktop/icons/hicolor/<n>x<n>/apps/vellora.png): the mark on a
// sheet of paper with a wash of colour. Not part of the build; after changing
// it, run it on the resources folder and commit the results:
//   cmake --build <build> --target vellora_generate_app_icon
//   <build>/resources/vellora_generate_app_icon resources
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRadialGradient>

#include <cstdio>

#include "vellora_mark.h"

namespace {

bool save_png(QImage const& image, QString const& path)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(png) == png.size();
}

// Drawn at each size rather than scaled from one picture, so that the small
// sizes stay sharp; below 32 pixels the wash and the border, which would only
// blur, are left out.
QImage app_icon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    qreal const s = size;
    qreal const inset = s * 0.04;
    QRectF const sheet(inset, inset, s - 2 * inset, s - 2 * inset);
    p.setPen(size >= 32 ? QPen(QColor(196, 184, 164), s / 64.0) : QPen(Qt::NoPen));
    p.setBrush(QColor(250, 246, 238));
    p.drawRoundedRect(sheet, s * 0.16, s * 0.16);
    if (size >= 32) {
        QRadialGradient wash(QPointF(s * 0.42, s * 0.58), s * 0.42);
        wash.setColorAt(0, QColor(120, 170, 220, 70));
        wash.setColorAt(0.8, QColor(120, 170, 220, 40));
        wash.setColorAt(1, QColor(120, 170, 220, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(wash);
        p.drawEllipse(QPointF(s * 0.42, s * 0.58), s * 0.4, s * 0.34);
    }
    qreal const side = s * 0.56;
    draw_mark(p, QRectF((s - side) / 2, s * 0.18, side, side));
    // The drop beneath the V.
    QColor const drop(210, 40, 110);
    p.setPen(Qt::NoPen);
    p.setBrush(drop);
    p.drawEllipse(QPointF(s * 0.5, s * 0.86), s * 0.055, s * 0.055);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    QDir const root(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        QString const folder = QString("desktop/icons/hicolor/%1x%1/apps").arg(size);
        ok = root.mkpath(folder) && save_png(app_icon(size), root.filePath(folder + "/vellora.png")) && ok;
    }
    return ok ? 0 : 1;
}
