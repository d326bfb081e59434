// Makes the pictures of the splash, about, feedback and tutorial windows.
// Not part of the build; after changing it, run it on the resources folder
// and commit the results:
//   cmake --build <build> --target vellora_generate_online_pictures
//   <build>/resources/vellora_generate_online_pictures resources
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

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

QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage logo(int w, int h, bool card)
{
    QImage image = blank(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (card) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 246, 238));
        p.drawRoundedRect(QRectF(0, 0, w, h), h * 0.06, h * 0.06);
    }
    qreal const side = h * 0.55;
    draw_mark(p, QRectF((w - side) / 2, h * 0.18, side, side));
    // Three paint dots: a palette line under the mark.
    QColor const dots[] = {QColor(30, 110, 190), QColor(120, 60, 170), QColor(210, 40, 110)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(dots[i]);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(w / 2.0 + (i - 1) * h * 0.1, h * 0.86), h * 0.03, h * 0.03);
    }
    return image;
}

QImage round_button(int size, QColor const& fill, int glyph)
{
    QImage image = blank(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    p.setPen(QPen(Qt::white, size * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    qreal const a = size * 0.32, b = size * 0.68, m = size * 0.5;
    if (glyph == 0) { // previous
        p.drawLine(QPointF(b - size * 0.08, a), QPointF(a, m));
        p.drawLine(QPointF(a, m), QPointF(b - size * 0.08, b));
    } else if (glyph == 1) { // next
        p.drawLine(QPointF(a + size * 0.08, a), QPointF(b, m));
        p.drawLine(QPointF(b, m), QPointF(a + size * 0.08, b));
    } else { // close
        p.drawLine(QPointF(a, a), QPointF(b, b));
        p.drawLine(QPointF(a, b), QPointF(b, a));
    }
    return image;
}

QImage feedback_icon(int kind)
{
    QImage image = blank(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    if (kind == 0) { // a raised thumb
        p.setBrush(QColor(250, 200, 90));
        p.drawRoundedRect(QRectF(6, 14, 20, 13), 3, 3);
        p.drawRoundedRect(QRectF(12, 4, 7, 14), 3, 3);
    } else if (kind == 1) { // a bulb
        p.setBrush(QColor(255, 230, 80));
        p.drawEllipse(QRectF(8, 3, 16, 16));
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(QRectF(12, 20, 8, 7));
    } else { // a bug
        p.setBrush(QColor(200, 60, 50));
        p.drawEllipse(QRectF(9, 8, 14, 19));
        for (int y : {12, 18, 24}) {
            p.drawLine(QPointF(4, y), QPointF(9, y));
            p.drawLine(QPointF(23, y), QPointF(28, y));
        }
    }
    return image;
}

QImage tutorial_page(QColor const& tint)
{
    QImage image = blank(1200, 700);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(252, 250, 245));
    p.drawRoundedRect(QRectF(0, 0, 1200, 700), 24, 24);
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(60, 60, 1080, 500), 16, 16);
    draw_mark(p, QRectF(480, 160, 240, 240));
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
    for (char const* folder : {"images", "icons/final"})
        root.mkpath(folder);
    bool ok = save_png(logo(480, 300, true), root.filePath("images/vellora_logo.png"));
    ok = save_png(logo(700, 220, false), root.filePath("images/vellora_app_logo_hires.png")) && ok;
    ok = save_png(tutorial_page(QColor(220, 232, 244)), root.filePath("images/tutorial_default.png")) && ok;
    QColor const active(40, 100, 170), off(170, 170, 170);
    ok = save_png(round_button(100, active, 0), root.filePath("icons/final/tutorial-previous.png")) && ok;
    ok = save_png(round_button(100, off, 0), root.filePath("icons/final/tutorial-previous-off.png")) && ok;
    ok = save_png(round_button(100, active, 1), root.filePath("icons/final/tutorial-next.png")) && ok;
    ok = save_png(round_button(100, off, 1), root.filePath("icons/final/tutorial-next-off.png")) && ok;
    ok = save_png(round_button(48, QColor(60, 60, 60), 2), root.filePath("icons/final/tutorial-close.png")) && ok;
    char const* const feedback[] = {"feedback_thumb", "feedback_idea", "feedback_bug"};
    for (int kind = 0; kind < 3; ++kind)
        ok = save_png(feedback_icon(kind), root.filePath(QString("icons/final/%1.png").arg(feedback[kind]))) && ok;
    return ok ? 0 : 1;
}
