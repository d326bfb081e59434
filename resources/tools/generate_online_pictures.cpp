// Makes the pictures of the splash, about, feedback and tutorial windows,
// and the tutorial's pages (the "Tutorial" folder).
// Not part of the build; after changing it, run it on the resources folder
// and commit the results:
//   cmake --build <build> --target vellora_generate_online_pictures
//   <build>/resources/vellora_generate_online_pictures resources
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdio>
#include <iterator>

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

// One page of the introductory tutorial: the card, a title, a few lines of
// text and a small drawing of what they speak about.
struct TutorialPage
{
    char const* file;
    char const* title;
    char const* lines[4];
    int drawing;
};

void tutorial_drawing(QPainter& p, int drawing, QRectF const& box)
{
    p.setRenderHint(QPainter::Antialiasing);
    QColor const inks[] = {QColor(30, 110, 190), QColor(120, 60, 170), QColor(210, 40, 110)};
    if (drawing == 0) {
        draw_mark(p, box.adjusted(40, 40, -40, -40));
    } else if (drawing == 1) { // three wet strokes bleeding into each other
        for (int i = 0; i < 3; ++i) {
            QColor wash = inks[i];
            wash.setAlpha(110);
            p.setPen(QPen(wash, 46, Qt::SolidLine, Qt::RoundCap));
            qreal const y = box.top() + 90 + i * 70;
            QPainterPath stroke;
            stroke.moveTo(box.left() + 40, y);
            stroke.cubicTo(box.left() + 150, y - 50, box.right() - 150, y + 50, box.right() - 40, y);
            p.drawPath(stroke);
        }
    } else if (drawing == 2) { // a stack of layers
        for (int i = 2; i >= 0; --i) {
            p.setPen(QPen(QColor(70, 70, 70), 3));
            QColor fill = inks[i];
            fill.setAlpha(170);
            p.setBrush(fill);
            QRectF const sheet(box.left() + 60 + i * 40, box.top() + 60 + i * 50, 220, 150);
            p.drawRoundedRect(sheet, 10, 10);
        }
    } else { // a ruler of frames with its cursor
        p.setPen(QPen(QColor(70, 70, 70), 3));
        p.setBrush(Qt::NoBrush);
        QRectF const ruler(box.left() + 30, box.center().y() - 40, box.width() - 60, 80);
        p.drawRoundedRect(ruler, 8, 8);
        for (int i = 1; i < 12; ++i) {
            qreal const x = ruler.left() + i * ruler.width() / 12;
            p.drawLine(QPointF(x, ruler.top() + 10), QPointF(x, ruler.top() + (i % 4 == 0 ? 40 : 25)));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(192, 48, 16));
        p.drawRect(QRectF(ruler.left() + 5 * ruler.width() / 12, ruler.top() + 4, 8, ruler.height() - 8));
    }
}

QImage tutorial_content(TutorialPage const& page, int number, int count)
{
    QImage image = tutorial_page(QColor(236, 240, 246));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The plain card: the default page's mark gives way to the page's own.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(236, 240, 246));
    p.drawRoundedRect(QRectF(60, 60, 1080, 500), 16, 16);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(720, 100, 380, 420), 12, 12);
    tutorial_drawing(p, page.drawing, QRectF(720, 100, 380, 420));

    QFont title = p.font();
    title.setPixelSize(44);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(40, 40, 48));
    p.drawText(QRectF(110, 110, 580, 70), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(page.title));
    QFont body = p.font();
    body.setPixelSize(24);
    body.setBold(false);
    p.setFont(body);
    p.setPen(QColor(60, 60, 70));
    qreal y = 210;
    for (char const* line : page.lines) {
        if (!line)
            break;
        QRectF const box(110, y, 580, 80);
        QRectF used;
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromUtf8(line), &used);
        y += std::max<qreal>(used.height(), 30) + 18;
    }
    // Where the reader is: one dot a page, the current one filled.
    for (int i = 0; i < count; ++i) {
        p.setPen(QPen(QColor(40, 100, 170), 2));
        p.setBrush(i == number ? QColor(40, 100, 170) : QColor(Qt::transparent));
        p.drawEllipse(QPointF(600 + (i - (count - 1) / 2.0) * 26, 600), 7, 7);
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    // The tutorial's text needs the fonts; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QDir const root(QString::fromLocal8Bit(argv[1]));
    for (char const* folder : {"images", "icons/final", "Tutorial"})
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

    TutorialPage const pages[] = {
        {"01_welcome.png", "Welcome to Vellora",
         {"Paint with water and pigment that flow on textured paper.",
          "These pages show the first steps. Open them again from Help, Intro Tutorial.", nullptr, nullptr},
         0},
        {"02_paint.png", "Paint",
         {"Pick a medium in the Tools panel: watercolour, acrylic, ink, pastel or marker.",
          "Choose its colour in the Color panel and its size in the Properties.",
          "Tab hides the panels and brings them back.", nullptr},
         1},
        {"03_water.png", "Water and paper",
         {"A wet stroke keeps flowing and mixing until it dries.",
          "The Layers panel dries the layer at once, or takes its water off fast.",
          "The paper and its texture are chosen when you make a new artwork.", nullptr},
         1},
        {"04_layers.png", "Layers",
         {"Add, duplicate, hide and remove layers in the Layers panel.",
          "Ctrl+T transforms the current layer.",
          "Ctrl+Z undoes a step, Ctrl+Shift+Z redoes it.", nullptr},
         2},
        {"05_save.png", "Save and animate",
         {"Ctrl+S saves the artwork; the File menu exports it as a picture.",
          "The timeline below the canvas plays and renders the Corona layer's animation.",
          "F1 opens the manual.", nullptr},
         3},
    };
    int const count = int(std::size(pages));
    for (int i = 0; i < count; ++i)
        ok = save_png(tutorial_content(pages[i], i, count), root.filePath(QString("Tutorial/%1").arg(pages[i].file))) && ok;
    return ok ? 0 : 1;
}
