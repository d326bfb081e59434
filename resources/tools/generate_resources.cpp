// Makes the pictures of the shipped resources: tileable paper textures, brush
// textures and the watercolour footprint mask, the gradient files, the
// picker's cursor frame, the canvas cursors, the canvas's sign icons and the
// tools panels' buttons. Every picture comes from integer hashing with fixed
// seeds or plain drawing, so a run always writes the same bytes.
//
//   vellora_generate_resources <resources folder>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QTransform>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr int kTextureSize = 128;
constexpr double kPi = 3.14159265358979323846;

uint32_t hash32(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// A value in [0, 1) for a lattice point; the lattice repeats every period cells.
double lattice(int x, int y, int periodX, int periodY, uint32_t seed)
{
    uint32_t const ix = uint32_t(((x % periodX) + periodX) % periodX);
    uint32_t const iy = uint32_t(((y % periodY) + periodY) % periodY);
    return hash32(ix * 73856093U ^ hash32(iy * 19349663U ^ seed)) / 4294967296.0;
}

double smooth(double t) { return t * t * (3.0 - 2.0 * t); }

// Value noise over cells of cellX x cellY pixels that tiles every `size` pixels
// (cellX and cellY divide size).
double value_noise(double x, double y, int cellX, int cellY, int size, uint32_t seed)
{
    double const u = x / cellX, v = y / cellY;
    int const x0 = int(std::floor(u)), y0 = int(std::floor(v));
    double const fx = smooth(u - x0), fy = smooth(v - y0);
    int const px = size / cellX, py = size / cellY;
    double const a = lattice(x0, y0, px, py, seed), b = lattice(x0 + 1, y0, px, py, seed);
    double const c = lattice(x0, y0 + 1, px, py, seed), d = lattice(x0 + 1, y0 + 1, px, py, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

struct Octave
{
    int cellX, cellY;
    double weight;
};

double layered_noise(double x, double y, std::initializer_list<Octave> octaves, uint32_t seed)
{
    double sum = 0.0, weights = 0.0;
    uint32_t s = seed;
    for (Octave const& o : octaves) {
        sum += o.weight * value_noise(x, y, o.cellX, o.cellY, kTextureSize, s);
        weights += o.weight;
        s = hash32(s + 1);
    }
    return sum / weights;
}

double clamp01(double v) { return std::min(1.0, std::max(0.0, v)); }

// A grey picture from a field of values in [0, 1].
QImage grey_texture(std::function<double(int, int)> const& field)
{
    QImage image(kTextureSize, kTextureSize, QImage::Format_Grayscale8);
    for (int y = 0; y < kTextureSize; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < kTextureSize; ++x)
            row[x] = uchar(std::lround(255.0 * clamp01(field(x, y))));
    }
    return image;
}

// Paper surfaces: bright, with the relief the paint settles into.
QImage paper(int kind)
{
    switch (kind) {
    case 1: // fine cold-pressed grain
        return grey_texture([](int x, int y) {
            return 0.72 + 0.55 * (layered_noise(x, y, {{32, 32, 0.35}, {16, 16, 0.3}, {8, 8, 0.2}, {4, 4, 0.15}}, 101) - 0.5);
        });
    case 2: // rough, large hollows
        return grey_texture([](int x, int y) {
            double const n = layered_noise(x, y, {{64, 64, 0.5}, {32, 32, 0.3}, {16, 16, 0.15}, {4, 4, 0.05}}, 202);
            return 0.7 + 0.9 * (n - 0.5) - 0.25 * std::fabs(n - 0.5);
        });
    case 3: // laid lines with chain lines every 32 pixels
        return grey_texture([](int x, int y) {
            double const laid = 0.06 * std::sin(2.0 * kPi * y / 4.0);
            double const chain = (x % 32 == 0 || x % 32 == 1) ? -0.12 : 0.0;
            return 0.75 + laid + chain + 0.3 * (layered_noise(x, y, {{16, 16, 0.5}, {4, 4, 0.5}}, 303) - 0.5);
        });
    default: // canvas weave: threads of 4 pixels passing over and under
        return grey_texture([](int x, int y) {
            bool const warpOnTop = ((x / 4) + (y / 4)) % 2 == 0;
            double const across = warpOnTop ? std::sin(kPi * ((x % 4) + 0.5) / 4.0) : std::sin(kPi * ((y % 4) + 0.5) / 4.0);
            return 0.55 + 0.3 * across + 0.25 * (layered_noise(x, y, {{8, 8, 0.5}, {2, 2, 0.5}}, 404) - 0.5);
        });
    }
}

// Brush textures: the pattern a dab leaves in the paint.
QImage brush_texture(int kind)
{
    switch (kind) {
    case 1: // bristle streaks
        return grey_texture([](int x, int y) {
            return 0.5 + 1.2 * (layered_noise(x, y, {{64, 2, 0.6}, {32, 1, 0.4}}, 11) - 0.5);
        });
    case 2: // soft grain
        return grey_texture([](int x, int y) {
            return 0.5 + 1.0 * (layered_noise(x, y, {{16, 16, 0.4}, {8, 8, 0.35}, {4, 4, 0.25}}, 22) - 0.5);
        });
    case 3: // sponge: blobs with soft edges
        return grey_texture([](int x, int y) {
            double const n = layered_noise(x, y, {{16, 16, 0.6}, {8, 8, 0.4}}, 33);
            return smooth(clamp01((n - 0.4) * 5.0));
        });
    case 4: // spatter: sparse drops
        return grey_texture([](int x, int y) {
            double const n = layered_noise(x, y, {{4, 4, 0.7}, {2, 2, 0.3}}, 44);
            return 1.0 - smooth(clamp01((n - 0.62) * 8.0));
        });
    case 5: // diagonal fibres
        return grey_texture([](int x, int y) {
            // Along the diagonals the pattern still repeats every texture size.
            int const u = x + y, v = x - y + kTextureSize;
            return 0.5 + 1.2 * (layered_noise(u, v, {{2, 64, 0.6}, {1, 32, 0.4}}, 55) - 0.5);
        });
    case 6: // cross-hatched weave
        return grey_texture([](int x, int y) {
            double const h = std::sin(2.0 * kPi * x / 8.0) * std::sin(2.0 * kPi * y / 8.0);
            return 0.5 + 0.35 * h + 0.4 * (layered_noise(x, y, {{8, 8, 1.0}}, 66) - 0.5);
        });
    default: // pencil grain: fine and contrasty
        return grey_texture([](int x, int y) {
            return 0.5 + 1.6 * (layered_noise(x, y, {{2, 2, 0.6}, {1, 1, 0.4}}, 77) - 0.5);
        });
    }
}

// The watercolour footprint mask the second engine family starts with: 512 x
// 512, a disc around (256, 256) that is full out to 200 pixels and fades
// smoothly to nothing at 250.
QImage brush_mask()
{
    QImage image(512, 512, QImage::Format_Grayscale8);
    for (int y = 0; y < 512; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < 512; ++x) {
            double const r = std::hypot(x - 256.0, y - 256.0);
            row[x] = uchar(std::lround(255.0 * smooth(clamp01((250.0 - r) / 50.0))));
        }
    }
    return image;
}

struct GradientDef
{
    std::array<QColor, 9> colors;
    std::array<bool, 9> active;
};

// The one-line text form of a gradient as the gradient list reads it.
QString gradient_text(GradientDef const& g, bool useTime, int timeValue)
{
    QString text = QString("V|150|G|%1|%2|").arg(useTime ? 1 : 0).arg(timeValue);
    for (bool a : g.active)
        text += a ? "T|" : "F|";
    for (QColor const& c : g.colors)
        text += QString("%1|%2|%3|").arg(c.red()).arg(c.green()).arg(c.blue());
    text += useTime ? "T|" : "F|";
    return text;
}

// The preview: active stops spread evenly, colours blended between neighbours.
QImage gradient_preview(GradientDef const& g)
{
    std::vector<std::pair<double, QColor>> stops;
    for (int i = 0; i < 9; ++i) {
        if (g.active[size_t(i)])
            stops.emplace_back(i / 8.0, g.colors[size_t(i)]);
    }
    QImage image(160, 22, QImage::Format_ARGB32);
    for (int x = 0; x < image.width(); ++x) {
        double const t = x / double(image.width() - 1);
        QColor color = stops.front().second;
        for (size_t i = 0; i + 1 < stops.size(); ++i) {
            if (t >= stops[i].first && t <= stops[i + 1].first) {
                double const f = (t - stops[i].first) / (stops[i + 1].first - stops[i].first);
                QColor const& a = stops[i].second;
                QColor const& b = stops[i + 1].second;
                color = QColor(int(std::lround(a.red() + (b.red() - a.red()) * f)),
                               int(std::lround(a.green() + (b.green() - a.green()) * f)),
                               int(std::lround(a.blue() + (b.blue() - a.blue()) * f)));
            }
        }
        if (t > stops.back().first)
            color = stops.back().second;
        for (int y = 0; y < image.height(); ++y)
            image.setPixelColor(x, y, color);
    }
    return image;
}

uint32_t crc32(QByteArray const& bytes)
{
    uint32_t crc = 0xffffffffU;
    for (char ch : bytes) {
        crc ^= uchar(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320U & (0U - (crc & 1U)));
    }
    return crc ^ 0xffffffffU;
}

// PNG bytes with an uncompressed "Comment" text chunk placed before the end chunk.
QByteArray png_with_comment(QImage const& image, QString const& comment)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");

    QByteArray const data = QByteArray("Comment") + '\0' + comment.toLatin1();
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    QByteArray const typed = QByteArray("tEXt") + data;
    chunk += typed;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(typed), crc.data());
    chunk += crc;

    int const iend = png.lastIndexOf("IEND") - 4;
    png.insert(iend, chunk);
    return png;
}

bool write_file(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool save_png(QImage const& image, QString const& path)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return write_file(path, png);
}

// The frame the colour picker's small cursor draws over its two half discs:
// a dark ring with a light ring inside, on a transparent 43 x 43 square.
QImage pick_color_cursor()
{
    QImage image(43, 43, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(32, 32, 32), 2.0));
    painter.drawEllipse(QRectF(1.5, 1.5, 40.0, 40.0));
    painter.setPen(QPen(QColor(230, 230, 230, 200), 1.0));
    painter.drawEllipse(QRectF(3.0, 3.0, 37.0, 37.0));
    return image;
}

// Canvas cursors: dark shapes with a light rim, so they show on any paint.
QImage blank_cursor(int size = 32)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

void draw_outlined(QImage& image, QPainterPath const& path, QColor fill = QColor(24, 24, 24))
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(255, 255, 255), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(path);
}

void draw_stroked(QImage& image, QPainterPath const& path, double width = 1.5)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255), width + 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setPen(QPen(QColor(24, 24, 24), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
}

// The pointer arrow with its tip at (1, 1).
QPainterPath arrow_path()
{
    QPainterPath path;
    path.addPolygon(QPolygonF({{1, 1}, {1, 17}, {5, 13.5}, {8, 20}, {10.5, 19}, {7.5, 12.5}, {12.5, 12.5}, {1, 1}}));
    return path;
}

// The arrow with a small mark at its lower right.
QImage arrow_with(std::function<void(QPainterPath&)> const& mark, bool strokeMark = false)
{
    QImage image = blank_cursor();
    draw_outlined(image, arrow_path());
    QPainterPath path;
    mark(path);
    if (strokeMark)
        draw_stroked(image, path);
    else
        draw_outlined(image, path);
    return image;
}

QPainterPath double_arrow(QPointF a, QPointF b)
{
    QPainterPath path;
    QLineF const line(a, b);
    QLineF unit = line.unitVector();
    QPointF const d(unit.dx(), unit.dy());
    QPointF const n(-d.y(), d.x());
    double const head = 6.0, half = 5.0, shaft = 1.5;
    QPolygonF shape;
    shape << a << a + d * head + n * half << a + d * head + n * shaft << b - d * head + n * shaft
          << b - d * head + n * half << b << b - d * head - n * half << b - d * head - n * shaft
          << a + d * head - n * shaft << a + d * head - n * half << a;
    path.addPolygon(shape);
    return path;
}

QImage double_arrow_cursor(QPointF a, QPointF b)
{
    QImage image = blank_cursor();
    draw_outlined(image, double_arrow(a, b));
    return image;
}

QImage move_cursor()
{
    QImage image = blank_cursor();
    QPainterPath path = double_arrow({3, 16}, {29, 16}).united(double_arrow({16, 3}, {16, 29}));
    draw_outlined(image, path);
    return image;
}

// The handle marks of the transform frame: a small white square with a dark
// edge, and a ring for the centre; 9 x 9, drawn centred on their handles.
QImage snap_key_mark()
{
    QImage image(9, 9, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(20, 20, 20), 1.0));
    painter.setBrush(QColor(250, 250, 250));
    painter.drawRect(QRectF(1.5, 1.5, 6, 6));
    return image;
}

QImage snap_center_mark()
{
    QImage image(9, 9, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(20, 20, 20), 1.0));
    painter.setBrush(QColor(250, 250, 250));
    painter.drawEllipse(QPointF(4.5, 4.5), 3.5, 3.5);
    return image;
}

// The Corona field markers, drawn at four times the size they are shown:
// a 17-pixel ring on the field's centre and a 13-pixel grab mark on the end
// of each handle line, one shape per handle so that handles lying on each
// other can still be told apart. State 0 is an unselected field, 1 a
// selected one, 2 the handle being edited.
QColor corona_marker_fill(int state)
{
    return state == 2 ? QColor(232, 64, 48) : state == 1 ? QColor(70, 130, 235) : QColor(236, 236, 236);
}

QImage corona_centre_marker(int state)
{
    QImage image(68, 68, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(20, 20, 20), 4.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(34, 34), 30, 30);
    painter.drawEllipse(QPointF(34, 34), 18, 18);
    // The ring between the two dark edges carries the state's colour.
    painter.setPen(QPen(corona_marker_fill(state), 8.0));
    painter.drawEllipse(QPointF(34, 34), 24, 24);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 20, 20));
    painter.drawEllipse(QPointF(34, 34), 4, 4);
    return image;
}

// Handle 'a' (mass) a square, 'b' (z) a diamond, 'c' (length) a disc.
QImage corona_handle_marker(char handle, int state)
{
    QImage image(52, 52, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(20, 20, 20), 4.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(corona_marker_fill(state));
    if (handle == 'a')
        painter.drawRect(QRectF(10, 10, 32, 32));
    else if (handle == 'b')
        painter.drawPolygon(QPolygonF({{26, 4}, {48, 26}, {26, 48}, {4, 26}}));
    else
        painter.drawEllipse(QPointF(26, 26), 18, 18);
    return image;
}

QImage rotate_cursor()
{
    QImage image = blank_cursor();
    QPainterPath arc;
    arc.arcMoveTo(QRectF(6, 6, 20, 20), 100);
    arc.arcTo(QRectF(6, 6, 20, 20), 100, 280);
    draw_stroked(image, arc, 2.5);
    QPainterPath head;
    head.addPolygon(QPolygonF({{14, 2}, {20, 6.5}, {14, 11}, {14, 2}}));
    draw_outlined(image, head);
    return image;
}

QImage brush_cursor()
{
    QImage image = blank_cursor(16);
    QPainterPath ring;
    ring.addEllipse(QPointF(5.5, 5.5), 4.0, 4.0);
    draw_stroked(image, ring, 1.0);
    return image;
}

QImage cross_cursor()
{
    QImage image = blank_cursor();
    QPainterPath path;
    path.moveTo(15.5, 2);
    path.lineTo(15.5, 12);
    path.moveTo(15.5, 19);
    path.lineTo(15.5, 29);
    path.moveTo(2, 15.5);
    path.lineTo(12, 15.5);
    path.moveTo(19, 15.5);
    path.lineTo(29, 15.5);
    draw_stroked(image, path, 1.0);
    return image;
}

// A pipette from its tip at (1, 31) up to the right; mix adds a drop.
QImage pipette_cursor(QColor body, bool drop)
{
    QImage image = blank_cursor();
    QPainterPath path;
    path.addPolygon(QPolygonF({{1, 31}, {3, 25}, {18, 10}, {22, 14}, {7, 29}, {1, 31}}));
    draw_outlined(image, path, body);
    QPainterPath bulb;
    bulb.addEllipse(QPointF(24, 8), 5.0, 5.0);
    draw_outlined(image, bulb);
    if (drop) {
        QPainterPath d;
        d.addEllipse(QPointF(27, 24), 3.0, 3.0);
        draw_outlined(image, d, QColor(40, 110, 200));
    }
    return image;
}

QImage bucket_cursor()
{
    QImage image = blank_cursor();
    QPainterPath bucket;
    bucket.addPolygon(QPolygonF({{6, 12}, {18, 4}, {27, 17}, {15, 25}, {6, 12}}));
    draw_outlined(image, bucket);
    QPainterPath paint;
    paint.addEllipse(QPointF(27, 25), 2.5, 4.0);
    draw_outlined(image, paint, QColor(40, 110, 200));
    return image;
}

// The layer-state cursors: an eye struck through, a padlock; with a shadow.
QImage with_shadow(QImage const& shape)
{
    QImage image(shape.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QImage shadow = shape;
    QPainter tint(&shadow);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(shadow.rect(), QColor(0, 0, 0, 110));
    tint.end();
    painter.drawImage(QPointF(1.5, 1.5), shadow);
    painter.drawImage(QPointF(0, 0), shape);
    return image;
}

QImage eye_invisible_icon()
{
    QImage image = blank_cursor();
    QPainterPath eye;
    eye.moveTo(3, 16);
    eye.quadTo(16, 4, 29, 16);
    eye.quadTo(16, 28, 3, 16);
    draw_stroked(image, eye, 2.0);
    QPainterPath pupil;
    pupil.addEllipse(QPointF(16, 16), 4.0, 4.0);
    draw_outlined(image, pupil);
    QPainterPath slash;
    slash.moveTo(6, 27);
    slash.lineTo(26, 5);
    draw_stroked(image, slash, 2.5);
    return with_shadow(image);
}

QImage layer_locked_icon()
{
    QImage image = blank_cursor();
    QPainterPath shackle;
    shackle.moveTo(10, 15);
    shackle.lineTo(10, 10);
    shackle.arcTo(QRectF(10, 4, 12, 12), 180, -180);
    shackle.lineTo(22, 15);
    draw_stroked(image, shackle, 2.5);
    QPainterPath body;
    body.addRoundedRect(QRectF(7, 14, 18, 14), 2, 2);
    draw_outlined(image, body);
    return with_shadow(image);
}

// The layers list's icons: light strokes for the dark list, drawn at twice
// the size they are shown at (72 DPI). The editable-layer eye carries a
// small path node.
QImage layer_list_eye(bool visible, bool vector)
{
    QImage image(36, 36, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QColor const ink = visible ? QColor(215, 215, 215) : QColor(120, 120, 120);
    painter.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    QPainterPath eye;
    eye.moveTo(4, 18);
    eye.quadTo(18, 5, 32, 18);
    eye.quadTo(18, 31, 4, 18);
    painter.drawPath(eye);
    if (visible) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(QPointF(18, 18), 5.0, 5.0);
    } else {
        painter.drawLine(QPointF(7, 30), QPointF(29, 6));
    }
    if (vector) {
        painter.setPen(QPen(QColor(110, 170, 235), 1.5));
        painter.setBrush(QColor(110, 170, 235, visible ? 255 : 140));
        painter.drawRect(QRectF(26, 26, 7, 7));
    }
    return image;
}

QImage layer_list_lock(bool locked)
{
    QImage image(16, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QColor const ink = locked ? QColor(225, 225, 225) : QColor(120, 120, 120);
    painter.setPen(QPen(ink, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(4, 12);
    shackle.lineTo(4, 7);
    shackle.arcTo(QRectF(4, 2, 8, 9), 180, -180);
    shackle.lineTo(12, locked ? 12 : 8);
    painter.drawPath(shackle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawRoundedRect(QRectF(1.5, 11.5, 13, 10), 1.5, 1.5);
    return image;
}

// The layers panel's buttons: light glyphs on transparent, drawn at twice
// the size they are shown at, 48 pixels for the 24 and 28 pixel buttons.
QImage panel_glyph(std::function<void(QPainter&)> const& draw, QColor ink = QColor(215, 215, 215))
{
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(ink, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    draw(painter);
    return image;
}

// A sheet seen from above at a slant, centred at (24, y).
QPolygonF picker_sheet(double y)
{
    return QPolygonF({QPointF(24, y - 7), QPointF(41, y), QPointF(24, y + 7), QPointF(7, y)});
}

QPainterPath water_drop(double cx, double top, double radius)
{
    QPainterPath drop;
    drop.moveTo(cx, top);
    drop.cubicTo(cx + radius * 0.4, top + radius * 1.2, cx + radius * 1.2, top + radius * 1.6, cx + radius, top + radius * 2.4);
    drop.arcTo(QRectF(cx - radius, top + radius * 1.4, 2 * radius, 2 * radius), 0, -180);
    drop.cubicTo(cx - radius * 1.2, top + radius * 1.6, cx - radius * 0.4, top + radius * 1.2, cx, top);
    return drop;
}

void sun(QPainter& p, QPointF centre, double radius)
{
    p.drawEllipse(centre, radius, radius);
    for (int i = 0; i < 8; ++i) {
        double const a = i * 3.14159265358979 / 4;
        p.drawLine(QPointF(centre.x() + std::cos(a) * (radius + 4), centre.y() + std::sin(a) * (radius + 4)),
                   QPointF(centre.x() + std::cos(a) * (radius + 9), centre.y() + std::sin(a) * (radius + 9)));
    }
}

// The canvas's confirmation signs: a round light badge with a dark symbol,
// 160 pixels, scaled down to the interface size when shown.
QImage sign(std::function<void(QPainter&)> const& symbol)
{
    QImage image(160, 160, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 30, 30, 170));
    painter.drawEllipse(QRectF(6, 6, 148, 148));
    painter.setPen(QPen(QColor(245, 245, 245), 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    symbol(painter);
    return image;
}

void curved_arrow(QPainter& painter, bool mirrored)
{
    if (mirrored) {
        painter.translate(160, 0);
        painter.scale(-1, 1);
    }
    QPainterPath arc;
    arc.moveTo(52, 70);
    arc.cubicTo(70, 40, 120, 44, 122, 86);
    arc.cubicTo(122, 112, 98, 122, 78, 118);
    painter.drawPath(arc);
    painter.setBrush(QColor(245, 245, 245));
    painter.drawPolygon(QPolygonF({{36, 52}, {66, 52}, {44, 86}}));
}

QPainterPath drop_path(QPointF centre, double r)
{
    QPainterPath path;
    path.moveTo(centre.x(), centre.y() - 2.2 * r);
    path.cubicTo(centre.x() + 0.4 * r, centre.y() - 1.2 * r, centre.x() + r, centre.y() - 0.6 * r, centre.x() + r, centre.y());
    path.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 0, -180);
    path.cubicTo(centre.x() - r, centre.y() - 0.6 * r, centre.x() - 0.4 * r, centre.y() - 1.2 * r, centre.x(), centre.y() - 2.2 * r);
    return path;
}

QImage undo_sign() { return sign([](QPainter& p) { curved_arrow(p, false); }); }
QImage redo_sign() { return sign([](QPainter& p) { curved_arrow(p, true); }); }

QImage show_wet_sign()
{
    return sign([](QPainter& p) {
        p.setPen(QPen(QColor(245, 245, 245), 8.0));
        p.setBrush(QColor(70, 150, 230));
        p.drawPath(drop_path({80, 96}, 28));
    });
}

QImage wet_canvas_sign()
{
    return sign([](QPainter& p) {
        p.drawRect(QRectF(40, 100, 80, 18));
        p.setPen(QPen(QColor(245, 245, 245), 6.0));
        p.setBrush(QColor(70, 150, 230));
        p.drawPath(drop_path({60, 72}, 12));
        p.drawPath(drop_path({100, 72}, 12));
    });
}

QImage dry_canvas_sign()
{
    return sign([](QPainter& p) {
        p.drawRect(QRectF(40, 100, 80, 18));
        p.setBrush(QColor(245, 245, 245));
        p.drawEllipse(QPointF(80, 62), 14, 14);
        for (int k = 0; k < 8; ++k) {
            double const a = k * kPi / 4.0;
            p.drawLine(QPointF(80 + 22 * std::cos(a), 62 + 22 * std::sin(a)),
                       QPointF(80 + 30 * std::cos(a), 62 + 30 * std::sin(a)));
        }
    });
}

QImage fast_dry_sign()
{
    return sign([](QPainter& p) {
        p.drawRect(QRectF(40, 104, 80, 16));
        for (int k = 0; k < 3; ++k) {
            QPainterPath wave;
            double const x = 52 + 28 * k;
            wave.moveTo(x, 92);
            wave.cubicTo(x - 12, 78, x + 12, 64, x, 40);
            p.drawPath(wave);
        }
    });
}


// The navigator's button icons: light strokes on a 48 x 48 transparent square,
// drawn on a 160 unit grid.
QImage navigator_icon(std::function<void(QPainter&)> const& symbol)
{
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(48.0 / 160.0, 48.0 / 160.0);
    painter.setPen(QPen(QColor(220, 220, 220), 14.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    symbol(painter);
    return image;
}

void magnifier(QPainter& p)
{
    p.drawEllipse(QPointF(68, 68), 42, 42);
    p.drawLine(QPointF(100, 100), QPointF(140, 140));
}

QImage zoom_out_icon()
{
    return navigator_icon([](QPainter& p) {
        magnifier(p);
        p.drawLine(QPointF(48, 68), QPointF(88, 68));
    });
}

QImage zoom_in_icon()
{
    return navigator_icon([](QPainter& p) {
        magnifier(p);
        p.drawLine(QPointF(48, 68), QPointF(88, 68));
        p.drawLine(QPointF(68, 48), QPointF(68, 88));
    });
}

QImage zoom_100_icon()
{
    return navigator_icon([](QPainter& p) {
        p.drawLine(QPointF(40, 40), QPointF(40, 120));
        p.drawLine(QPointF(120, 40), QPointF(120, 120));
        p.drawPoint(QPointF(80, 64));
        p.drawPoint(QPointF(80, 98));
    });
}

QImage zoom_fit_icon()
{
    return navigator_icon([](QPainter& p) {
        for (QPointF const corner : {QPointF(24, 24), QPointF(136, 24), QPointF(136, 136), QPointF(24, 136)}) {
            double const dx = corner.x() < 80 ? 32 : -32, dy = corner.y() < 80 ? 32 : -32;
            p.drawPolyline(QPolygonF({corner + QPointF(0, dy), corner, corner + QPointF(dx, 0)}));
        }
        p.drawRect(QRectF(60, 60, 40, 40));
    });
}

QImage rotate_icon(bool clockwise)
{
    return navigator_icon([clockwise](QPainter& p) {
        if (clockwise) {
            p.translate(160, 0);
            p.scale(-1, 1);
        }
        p.drawArc(QRectF(30, 30, 100, 100), 30 * 16, 250 * 16);
        p.setBrush(QColor(220, 220, 220));
        p.drawPolygon(QPolygonF({{116, 20}, {130, 62}, {88, 56}}));
    });
}

QImage rotate_reset_icon()
{
    return navigator_icon([](QPainter& p) {
        p.drawEllipse(QPointF(80, 80), 56, 56);
        p.drawLine(QPointF(80, 80), QPointF(80, 36));
    });
}

QImage rotate_mirror_icon()
{
    return navigator_icon([](QPainter& p) {
        p.drawLine(QPointF(80, 20), QPointF(80, 140));
        p.drawPolygon(QPolygonF({{60, 40}, {60, 120}, {20, 120}}));
        p.setBrush(QColor(220, 220, 220));
        p.drawPolygon(QPolygonF({{100, 40}, {100, 120}, {140, 120}}));
    });
}

// The tools panel's pictures. A paint button shows a brush standing upright
// (lying on its side for the column layout), its tip in the medium's colour:
// dim when off, lit when hovered, bright and framed when checked.
struct Medium
{
    char const* base;
    QColor tip;
    bool pointed;
};

QImage paint_button_image(Medium const& medium, int state, bool landscape)
{
    QImage image(24, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        double const light = state == 2 ? 1.0 : state == 1 ? 0.75 : 0.45;
        auto shade = [light](QColor c) {
            return QColor(int(c.red() * light), int(c.green() * light), int(c.blue() * light));
        };
        if (state == 2) {
            p.setPen(QPen(QColor(51, 138, 205), 2.0));
            p.setBrush(QColor(51, 138, 205, 60));
            p.drawRoundedRect(QRectF(1, 1, 22, 62), 3, 3);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(shade(QColor(150, 96, 52)));
        p.drawRoundedRect(QRectF(9, 30, 6, 30), 2, 2);
        p.setBrush(shade(QColor(200, 200, 205)));
        p.drawRect(QRectF(8.5, 22, 7, 9));
        QPainterPath tip;
        if (medium.pointed) {
            tip.moveTo(8.5, 22);
            tip.lineTo(12, 6);
            tip.lineTo(15.5, 22);
        } else {
            tip.moveTo(8.5, 22);
            tip.cubicTo(6, 14, 10, 8, 12, 5);
            tip.cubicTo(14, 8, 18, 14, 15.5, 22);
        }
        tip.closeSubpath();
        p.setBrush(shade(medium.tip));
        p.drawPath(tip);
    }
    if (landscape)
        return image.transformed(QTransform().rotate(-90));
    return image;
}

// A light glyph drawn on a 160-unit square, 36 pixels wide.
QImage tool_glyph(std::function<void(QPainter&)> const& draw)
{
    QImage image(36, 36, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(36.0 / 160.0, 36.0 / 160.0);
    p.setPen(QPen(QColor(225, 225, 225), 10.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    draw(p);
    return image;
}

std::vector<std::pair<QString, QImage>> tools_panel_images()
{
    Medium const media[] = {
        {"watercolor", QColor(60, 140, 230), false}, {"acrylic", QColor(230, 70, 60), false},
        {"spray", QColor(120, 200, 120), false},     {"ink", QColor(40, 40, 60), true},
        {"marker", QColor(240, 200, 40), false},     {"pastel", QColor(240, 150, 200), true},
        {"pencil", QColor(110, 110, 110), true},     {"eraser", QColor(245, 245, 245), false},
    };
    char const* const states[] = {"-off", "-hover", ""};
    std::vector<std::pair<QString, QImage>> images;
    for (Medium const& m : media)
        for (bool land : {false, true})
            for (int state = 0; state < 3; ++state)
                images.emplace_back(QString("vel-brush-%1%2%3").arg(m.base, land ? "-land" : "", states[state]),
                                    paint_button_image(m, state, land));
    QColor const grey(225, 225, 225);
    auto add = [&](char const* name, std::function<void(QPainter&)> const& draw) {
        images.emplace_back(QString("hires/%1").arg(name), tool_glyph(draw));
    };
    add("vel-tools-blend", [](QPainter& p) {
        p.drawEllipse(QRectF(24, 44, 72, 72));
        p.drawEllipse(QRectF(64, 44, 72, 72));
    });
    add("vel-tools-smudge", [](QPainter& p) {
        QPainterPath s;
        s.moveTo(26, 120);
        s.cubicTo(60, 40, 100, 130, 134, 40);
        p.drawPath(s);
    });
    add("vel-tools-wet", [](QPainter& p) { p.drawPath(drop_path({80, 100}, 34)); });
    add("vel-tools-sponge", [grey](QPainter& p) {
        p.drawRoundedRect(QRectF(26, 46, 108, 68), 14, 14);
        p.setBrush(grey);
        for (QPointF c : {QPointF(56, 70), QPointF(96, 66), QPointF(76, 94), QPointF(112, 96)})
            p.drawEllipse(c, 5, 5);
    });
    add("vel-tools-blow", [](QPainter& p) {
        for (int y : {52, 80, 108}) {
            QPainterPath w;
            w.moveTo(24, y);
            w.cubicTo(70, y - 14, 100, y + 14, 136, y);
            p.drawPath(w);
        }
    });
    add("vel-tools-pick", [grey](QPainter& p) {
        p.drawLine(QPointF(40, 120), QPointF(104, 56));
        p.setBrush(grey);
        p.drawEllipse(QPointF(112, 48), 16, 16);
    });
    add("vel-tools-resize", [](QPainter& p) {
        p.drawRect(QRectF(28, 60, 72, 72));
        p.drawLine(QPointF(84, 76), QPointF(132, 28));
        p.drawLine(QPointF(100, 28), QPointF(132, 28));
        p.drawLine(QPointF(132, 28), QPointF(132, 60));
    });
    // The mirrors of the transform frame: a shape and its reflection across
    // the axis it flips about.
    add("flip-vertical", [grey](QPainter& p) {
        p.drawLine(QPointF(24, 80), QPointF(136, 80));
        p.setBrush(grey);
        p.drawPolygon(QPolygonF({QPointF(48, 66), QPointF(112, 66), QPointF(80, 26)}));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(QPolygonF({QPointF(48, 94), QPointF(112, 94), QPointF(80, 134)}));
    });
    add("flip-horizontal", [grey](QPainter& p) {
        p.drawLine(QPointF(80, 24), QPointF(80, 136));
        p.setBrush(grey);
        p.drawPolygon(QPolygonF({QPointF(66, 48), QPointF(66, 112), QPointF(26, 80)}));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(QPolygonF({QPointF(94, 48), QPointF(94, 112), QPointF(134, 80)}));
    });
    add("undo", [](QPainter& p) { curved_arrow(p, false); });
    add("redo", [](QPainter& p) { curved_arrow(p, true); });
    // The brush loadings: an empty, a full, a muddy and a half-full well.
    struct Loading
    {
        char const* name;
        QColor fill;
        double level;
    };
    Loading const loadings[] = {
        {"brush-loading-empty", QColor(0, 0, 0, 0), 0.0},
        {"brush-loading-full", QColor(60, 140, 230), 1.0},
        {"brush-loading-dirty", QColor(120, 90, 60), 1.0},
        {"brush-loading-normal", QColor(60, 140, 230), 0.5},
    };
    for (Loading const& l : loadings)
        add(l.name, [l](QPainter& p) {
            p.drawEllipse(QRectF(30, 30, 100, 100));
            if (l.level <= 0.0)
                return;
            QPainterPath well;
            well.addEllipse(QRectF(38, 38, 84, 84));
            QPainterPath level;
            level.addRect(QRectF(38, 122 - 84 * l.level, 84, 84 * l.level));
            p.setPen(Qt::NoPen);
            p.setBrush(l.fill);
            p.drawPath(well.intersected(level));
        });
    return images;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    QDir const root(QString::fromLocal8Bit(argv[1]));
    for (char const* folder : {"Papers", "Brushes", "Gradients", "cursors", "images", "icons/final/hires"})
        root.mkpath(folder);

    bool ok = true;
    for (int kind = 1; kind <= 4; ++kind)
        ok = save_png(paper(kind), root.filePath(QString("Papers/paper_%1.png").arg(kind))) && ok;
    for (int kind = 1; kind <= 7; ++kind)
        ok = save_png(brush_texture(kind), root.filePath(QString("Brushes/brush_texture_%1.png").arg(kind, 2, 10, QChar('0')))) && ok;

    auto const rgb = [](int r, int g, int b) { return QColor(r, g, b); };
    bool const T = true, F = false;
    GradientDef const gradients[] = {
        // the rainbow a new gradient starts as
        {{rgb(213, 25, 32), rgb(222, 132, 21), rgb(222, 197, 26), rgb(47, 194, 57), rgb(4, 167, 225),
          rgb(13, 95, 216), rgb(121, 56, 170), rgb(212, 0, 126), rgb(213, 25, 32)},
         {T, T, T, T, T, T, T, T, T}},
        // earth
        {{rgb(58, 36, 22), rgb(92, 58, 33), rgb(128, 84, 46), rgb(160, 112, 64), rgb(186, 140, 90),
          rgb(204, 168, 120), rgb(220, 196, 156), rgb(236, 222, 196), rgb(250, 244, 232)},
         {T, F, T, F, T, F, T, F, T}},
        // sea
        {{rgb(6, 30, 62), rgb(10, 52, 98), rgb(14, 78, 130), rgb(20, 108, 160), rgb(34, 140, 180),
          rgb(70, 170, 196), rgb(120, 198, 210), rgb(176, 224, 226), rgb(232, 246, 244)},
         {T, F, F, T, F, F, T, F, T}},
        // greys
        {{rgb(0, 0, 0), rgb(32, 32, 32), rgb(64, 64, 64), rgb(96, 96, 96), rgb(128, 128, 128),
          rgb(160, 160, 160), rgb(192, 192, 192), rgb(224, 224, 224), rgb(255, 255, 255)},
         {T, F, F, F, F, F, F, F, T}},
    };
    int number = 1;
    for (GradientDef const& g : gradients) {
        QString const path = root.filePath(QString("Gradients/%1.png").arg(number++, 5, 10, QChar('0')));
        ok = write_file(path, png_with_comment(gradient_preview(g), gradient_text(g, true, 3))) && ok;
    }
    ok = save_png(pick_color_cursor(), root.filePath("cursors/pick_color_circle.png")) && ok;
    ok = save_png(brush_mask(), root.filePath("images/brush_mask_01.png")) && ok;

    auto const plus = [](QPainterPath& p) {
        p.addRect(QRectF(21, 17, 2.5, 10));
        p.addRect(QRectF(17, 20.75, 10, 2.5));
    };
    auto const minus = [](QPainterPath& p) { p.addRect(QRectF(17, 20.75, 10, 2.5)); };
    std::pair<char const*, QImage> const cursors[] = {
        {"transparent", blank_cursor(16)},
        {"brush", brush_cursor()},
        {"basic", arrow_with([](QPainterPath&) {})},
        {"basic_disabled", arrow_with([](QPainterPath& p) {
             p.addEllipse(QPointF(22, 22), 5, 5);
             p.moveTo(18.5, 25.5);
             p.lineTo(25.5, 18.5);
         }, true)},
        {"basic_edit", arrow_with([](QPainterPath& p) { p.addRect(QRectF(18, 18, 8, 8)); })},
        {"basic_edit_soft", arrow_with([](QPainterPath& p) { p.addEllipse(QPointF(22, 22), 4, 4); }, true)},
        {"basic_add_remove", arrow_with([](QPainterPath& p) {
             p.addRect(QRectF(19, 14, 2, 8));
             p.addRect(QRectF(16, 17, 8, 2));
             p.addRect(QRectF(20, 25, 8, 2));
         })},
        {"basic_trans_curve", arrow_with([](QPainterPath& p) {
             p.moveTo(15, 27);
             p.cubicTo(18, 15, 24, 29, 28, 17);
         }, true)},
        {"basic_trans_string", arrow_with([](QPainterPath& p) {
             p.moveTo(15, 22);
             p.cubicTo(18, 16, 20, 28, 23, 22);
             p.cubicTo(25, 16, 27, 28, 29, 22);
         }, true)},
        {"basic_edit1", arrow_with([](QPainterPath& p) { p.addEllipse(QPointF(22, 22), 4, 4); })},
        {"basic_edit2", arrow_with([](QPainterPath& p) {
             p.addRect(QRectF(16, 20, 6, 6));
             p.addRect(QRectF(24, 20, 6, 6));
         })},
        {"move1", move_cursor()},
        {"rotate1", rotate_cursor()},
        {"scale_vert", double_arrow_cursor({16, 3}, {16, 29})},
        {"scale_horiz", double_arrow_cursor({3, 16}, {29, 16})},
        {"scale_cross1", double_arrow_cursor({6, 6}, {26, 26})},
        {"scale_cross2", double_arrow_cursor({26, 6}, {6, 26})},
        {"basic_plus", arrow_with(plus)},
        {"basic_minus", arrow_with(minus)},
        {"bucket", bucket_cursor()},
        {"dropper", pipette_cursor(QColor(24, 24, 24), false)},
        {"color_picker", pipette_cursor(QColor(90, 90, 90), false)},
        {"color_picker_mix", pipette_cursor(QColor(90, 90, 90), true)},
        {"cross", cross_cursor()},
        {"snap_key", snap_key_mark()},
        {"snap_center", snap_center_mark()},
    };
    for (auto const& cursor : cursors)
        ok = save_png(cursor.second, root.filePath(QString("cursors/%1.png").arg(cursor.first))) && ok;

    char const* const markerStates[3] = {"", "_blue", "_red"};
    for (int state = 0; state < 3; ++state) {
        ok = save_png(corona_centre_marker(state),
                      root.filePath(QString("cursors/snap_17%1.png").arg(markerStates[state])))
             && ok;
        for (char handle : {'a', 'b', 'c'})
            ok = save_png(corona_handle_marker(handle, state),
                          root.filePath(QString("cursors/snap_13%1_%2.png").arg(markerStates[state]).arg(handle)))
                 && ok;
    }

    std::pair<char const*, QImage> const icons[] = {
        {"vel-eye-invisible-shadow", eye_invisible_icon()},
        {"layer-locked-shadow", layer_locked_icon()},
        {"undo-sign", undo_sign()},
        {"redo-sign", redo_sign()},
        {"show-wet-sign", show_wet_sign()},
        {"sign-fast-dry", fast_dry_sign()},
        {"sign-wet-canvas", wet_canvas_sign()},
        {"sign-dry-canvas", dry_canvas_sign()},
        {"zoom-out", zoom_out_icon()},
        {"zoom-in", zoom_in_icon()},
        {"zoom-100", zoom_100_icon()},
        {"zoom-fit", zoom_fit_icon()},
        {"rotate-left", rotate_icon(true)},
        {"rotate-right", rotate_icon(false)},
        {"rotate-reset", rotate_reset_icon()},
        {"rotate-mirror", rotate_mirror_icon()},
    };
    for (auto const& icon : icons)
        ok = save_png(icon.second, root.filePath(QString("icons/final/hires/%1.png").arg(icon.first))) && ok;

    std::pair<char const*, QImage> const layerIcons[] = {
        {"hires/vel-eye-visible", layer_list_eye(true, false)},
        {"hires/vel-eye-invisible", layer_list_eye(false, false)},
        {"eye-visible-vector", layer_list_eye(true, true)},
        {"eye-invisible-vector", layer_list_eye(false, true)},
        {"hires/layer-locked-small", layer_list_lock(true)},
        {"hires/layer-unlocked-small", layer_list_lock(false)},
    };
    for (auto const& icon : layerIcons)
        ok = save_png(icon.second, root.filePath(QString("icons/final/%1.png").arg(icon.first))) && ok;
    for (auto const& icon : tools_panel_images())
        ok = save_png(icon.second, root.filePath(QString("icons/final/%1.png").arg(icon.first))) && ok;

    std::pair<char const*, QImage> const panelIcons[] = {
        {"layer-add-2", panel_glyph([](QPainter& p) {
             p.drawLine(QPointF(24, 11), QPointF(24, 37));
             p.drawLine(QPointF(11, 24), QPointF(37, 24));
         })},
        {"layer-duplicate-5", panel_glyph([](QPainter& p) {
             p.drawRoundedRect(QRectF(9, 9, 20, 20), 2, 2);
             p.drawRoundedRect(QRectF(19, 19, 20, 20), 2, 2);
         })},
        {"layer-collapse-2", panel_glyph([](QPainter& p) {
             p.drawLine(QPointF(10, 10), QPointF(38, 10));
             p.drawLine(QPointF(24, 15), QPointF(24, 31));
             p.drawLine(QPointF(17, 25), QPointF(24, 32));
             p.drawLine(QPointF(31, 25), QPointF(24, 32));
             p.drawLine(QPointF(10, 38), QPointF(38, 38));
         })},
        {"layer-remove-2", panel_glyph([](QPainter& p) { p.drawLine(QPointF(11, 24), QPointF(37, 24)); })},
        // The colour-set panel's mix, tracing and order buttons.
        {"vel-mix-color", panel_glyph([](QPainter& p) {
             p.drawEllipse(QPointF(18, 24), 10, 10);
             p.drawEllipse(QPointF(30, 24), 10, 10);
         })},
        {"vel-trace-image", panel_glyph([](QPainter& p) {
             p.drawRoundedRect(QRectF(9, 9, 30, 30), 2, 2);
             p.drawLine(QPointF(15, 33), QPointF(33, 15));
         })},
        {"list-order", panel_glyph([](QPainter& p) {
             p.drawLine(QPointF(10, 14), QPointF(38, 14));
             p.drawLine(QPointF(10, 24), QPointF(30, 24));
             p.drawLine(QPointF(10, 34), QPointF(22, 34));
         })},
        {"layer-clean", panel_glyph([](QPainter& p) {
             p.drawRoundedRect(QRectF(9, 9, 30, 30), 3, 3);
             p.drawLine(QPointF(17, 17), QPointF(31, 31));
             p.drawLine(QPointF(31, 17), QPointF(17, 31));
         })},
        {"layer-import", panel_glyph([](QPainter& p) {
             p.drawLine(QPointF(24, 8), QPointF(24, 28));
             p.drawLine(QPointF(16, 20), QPointF(24, 28));
             p.drawLine(QPointF(32, 20), QPointF(24, 28));
             p.drawPolyline(QPolygonF({QPointF(9, 28), QPointF(9, 39), QPointF(39, 39), QPointF(39, 28)}));
         })},
        {"vel-tools-show_wet-2", panel_glyph([](QPainter& p) { p.drawPath(water_drop(24, 7, 10)); })},
        {"vel-tools-wet-canvas", panel_glyph([](QPainter& p) {
             p.setBrush(QColor(215, 215, 215));
             p.drawPath(water_drop(24, 7, 10));
         })},
        {"vel-tools-dry-canvas", panel_glyph([](QPainter& p) { sun(p, QPointF(24, 24), 8); })},
        {"vel-tools-fast-dry", panel_glyph([](QPainter& p) {
             sun(p, QPointF(20, 24), 6);
             p.drawLine(QPointF(36, 12), QPointF(31, 24));
             p.drawLine(QPointF(31, 24), QPointF(38, 24));
             p.drawLine(QPointF(38, 24), QPointF(33, 37));
         })},
        {"timeline-play", panel_glyph([](QPainter& p) {
             p.setBrush(QColor(215, 215, 215));
             p.drawPolygon(QPolygonF({QPointF(16, 11), QPointF(36, 24), QPointF(16, 37)}));
         })},
        {"timeline-pause", panel_glyph([](QPainter& p) {
             p.setBrush(QColor(215, 215, 215));
             p.drawRect(QRectF(14, 11, 6, 26));
             p.drawRect(QRectF(28, 11, 6, 26));
         })},
        // The timeline dock's buttons: a bar marks an end, a diamond a key,
        // a triangle the way.
        {"timeline-start", panel_glyph([](QPainter& p) {
             p.setBrush(QColor(215, 215, 215));
             p.drawLine(QPointF(13, 12), QPointF(13, 36));
             p.drawPolygon(QPolygonF({QPointF(35, 12), QPointF(18, 24), QPointF(35, 36)}));
         })},
        {"timeline-end", panel_glyph([](QPainter& p) {
             p.setBrush(QColor(215, 215, 215));
             p.drawLine(QPointF(35, 12), QPointF(35, 36));
             p.drawPolygon(QPolygonF({QPointF(13, 12), QPointF(30, 24), QPointF(13, 36)}));
         })},
        {"timeline-previous-frame", panel_glyph([](QPainter& p) {
             p.setBrush(QColor(215, 215, 215));
             p.drawPolygon(QPolygonF({QPointF(31, 13), QPointF(15, 24), QPointF(31, 35)}));
         })},
        {"timeline-next-frame", panel_glyph([](QPainter& p) {
             p.setBrush(QColor(215, 215, 215));
             p.drawPolygon(QPolygonF({QPointF(17, 13), QPointF(33, 24), QPointF(17, 35)}));
         })},
        {"timeline-previous-keyframe", panel_glyph([](QPainter& p) {
             p.drawPolygon(QPolygonF({QPointF(30, 14), QPointF(40, 24), QPointF(30, 34), QPointF(20, 24)}));
             p.setBrush(QColor(215, 215, 215));
             p.drawPolygon(QPolygonF({QPointF(17, 16), QPointF(8, 24), QPointF(17, 32)}));
         })},
        {"timeline-next-keyframe", panel_glyph([](QPainter& p) {
             p.drawPolygon(QPolygonF({QPointF(18, 14), QPointF(28, 24), QPointF(18, 34), QPointF(8, 24)}));
             p.setBrush(QColor(215, 215, 215));
             p.drawPolygon(QPolygonF({QPointF(31, 16), QPointF(40, 24), QPointF(31, 32)}));
         })},
        {"timeline-stop", panel_glyph([](QPainter& p) {
             p.setBrush(QColor(215, 215, 215));
             p.drawRect(QRectF(14, 14, 20, 20));
         })},
        {"timeline-key-add", panel_glyph([](QPainter& p) {
             p.setBrush(QColor(215, 215, 215));
             p.drawPolygon(QPolygonF({QPointF(20, 10), QPointF(32, 22), QPointF(20, 34), QPointF(8, 22)}));
             p.setBrush(Qt::NoBrush);
             p.drawLine(QPointF(36, 30), QPointF(36, 42));
             p.drawLine(QPointF(30, 36), QPointF(42, 36));
         })},
        {"timeline-key-remove", panel_glyph([](QPainter& p) {
             p.drawPolygon(QPolygonF({QPointF(20, 10), QPointF(32, 22), QPointF(20, 34), QPointF(8, 22)}));
             p.drawLine(QPointF(30, 36), QPointF(42, 36));
         })},
        {"timeline-settings", panel_glyph([](QPainter& p) {
             p.drawEllipse(QPointF(24, 24), 7, 7);
             for (int i = 0; i < 8; ++i) {
                 double const angle = i * 3.14159265358979 / 4;
                 p.drawLine(QPointF(24 + 11 * std::cos(angle), 24 + 11 * std::sin(angle)),
                            QPointF(24 + 15 * std::cos(angle), 24 + 15 * std::sin(angle)));
             }
         })},
        {"layer-unlocked-small-B", layer_list_lock(false)},
        // The colour picker's sources: the current layer (one sheet, filled),
        // all layers (a stack of sheets), all layers and the canvas (the
        // stack on the paper).
        {"pick-layer", panel_glyph([](QPainter& p) {
             p.setBrush(QColor(215, 215, 215));
             p.drawPolygon(picker_sheet(24));
         })},
        {"pick-layers", panel_glyph([](QPainter& p) {
             p.drawPolygon(picker_sheet(30));
             p.drawPolygon(picker_sheet(18));
         })},
        {"pick-paper", panel_glyph([](QPainter& p) {
             p.drawPolygon(picker_sheet(25));
             p.drawPolygon(picker_sheet(14));
             p.setBrush(QColor(215, 215, 215));
             p.drawRoundedRect(QRectF(5, 37, 38, 6), 2, 2);
         })},
    };
    for (auto const& icon : panelIcons)
        ok = save_png(icon.second, root.filePath(QString("icons/final/hires/%1.png").arg(icon.first))) && ok;

    // The brush presets panel's Share, Add and Remove buttons, and their
    // greyed forms for a disabled button.
    root.mkpath("icons/final/disabled");
    std::pair<char const*, std::function<void(QPainter&)>> const presetGlyphs[] = {
        {"upload", [](QPainter& p) {
             p.drawLine(QPointF(24, 9), QPointF(24, 29));
             p.drawLine(QPointF(16, 17), QPointF(24, 9));
             p.drawLine(QPointF(32, 17), QPointF(24, 9));
             p.drawPolyline(QPolygonF({QPointF(9, 28), QPointF(9, 39), QPointF(39, 39), QPointF(39, 28)}));
         }},
        {"add-2", [](QPainter& p) {
             p.drawEllipse(QPointF(24, 24), 15, 15);
             p.drawLine(QPointF(24, 16), QPointF(24, 32));
             p.drawLine(QPointF(16, 24), QPointF(32, 24));
         }},
        {"remove-2", [](QPainter& p) {
             p.drawEllipse(QPointF(24, 24), 15, 15);
             p.drawLine(QPointF(16, 24), QPointF(32, 24));
         }},
    };
    for (auto const& glyph : presetGlyphs) {
        ok = save_png(panel_glyph(glyph.second), root.filePath(QString("icons/final/%1.png").arg(glyph.first))) && ok;
        ok = save_png(panel_glyph(glyph.second, QColor(110, 110, 110)),
                      root.filePath(QString("icons/final/disabled/%1.png").arg(glyph.first)))
             && ok;
    }

    // The preferences dialog's page list: General, Tools, Palette, Keyboard.
    root.mkpath("icons/preferences");
    std::pair<char const*, std::function<void(QPainter&)>> const preferenceGlyphs[] = {
        {"general", [](QPainter& p) {
             p.drawEllipse(QPointF(24, 24), 14, 14);
             p.drawEllipse(QPointF(24, 24), 5, 5);
             for (int i = 0; i < 8; ++i) {
                 double const a = i * 3.14159265358979 / 4;
                 p.drawLine(QPointF(24 + 14 * std::cos(a), 24 + 14 * std::sin(a)),
                            QPointF(24 + 19 * std::cos(a), 24 + 19 * std::sin(a)));
             }
         }},
        {"tools", [](QPainter& p) {
             p.drawLine(QPointF(12, 36), QPointF(30, 18));
             p.drawEllipse(QPointF(34, 14), 6, 6);
             p.drawRoundedRect(QRectF(8, 34, 8, 6), 2, 2);
         }},
        {"palette", [](QPainter& p) {
             p.drawEllipse(QPointF(24, 24), 17, 14);
             p.drawEllipse(QPointF(16, 20), 3, 3);
             p.drawEllipse(QPointF(25, 15), 3, 3);
             p.drawEllipse(QPointF(33, 21), 3, 3);
             p.drawEllipse(QPointF(27, 31), 4, 4);
         }},
        {"keyboard_shortcuts", [](QPainter& p) {
             p.drawRoundedRect(QRectF(6, 14, 36, 22), 3, 3);
             for (int x = 11; x <= 35; x += 8)
                 p.drawPoint(QPointF(x, 21));
             p.drawLine(QPointF(14, 29), QPointF(34, 29));
         }},
    };
    for (auto const& glyph : preferenceGlyphs)
        ok = save_png(panel_glyph(glyph.second), root.filePath(QString("icons/preferences/%1.png").arg(glyph.first)))
             && ok;

    // The colour panel's and the layers panel's other buttons, with their
    // greyed forms, and the new-artwork dialog's width and height swap.
    std::pair<char const*, std::function<void(QPainter&)>> const buttonGlyphs[] = {
        {"palette-color-2", [](QPainter& p) {
             p.setBrush(QColor(215, 215, 215));
             p.drawRoundedRect(QRectF(12, 12, 24, 24), 3, 3);
         }},
        {"palette-gradient", [](QPainter& p) {
             p.drawRoundedRect(QRectF(8, 14, 32, 20), 3, 3);
             for (int x = 14; x <= 34; x += 5)
                 p.drawLine(QPointF(x, 18 + (x - 14) / 5), QPointF(x, 30 - (x - 14) / 5));
         }},
        {"palette-repeat", [](QPainter& p) {
             p.drawRoundedRect(QRectF(6, 16, 16, 16), 2, 2);
             p.drawRoundedRect(QRectF(26, 16, 16, 16), 2, 2);
         }},
        {"palette-symmetry-2", [](QPainter& p) {
             p.drawLine(QPointF(24, 8), QPointF(24, 40));
             p.drawPolyline(QPolygonF({QPointF(19, 14), QPointF(8, 24), QPointF(19, 34)}));
             p.drawPolyline(QPolygonF({QPointF(29, 14), QPointF(40, 24), QPointF(29, 34)}));
         }},
        {"layer-duplicate-4", [](QPainter& p) {
             p.drawRoundedRect(QRectF(9, 9, 20, 20), 2, 2);
             p.drawRoundedRect(QRectF(19, 19, 20, 20), 2, 2);
         }},
        {"layer-tp2psd", [](QPainter& p) {
             p.drawRoundedRect(QRectF(8, 8, 22, 28), 2, 2);
             p.drawLine(QPointF(22, 24), QPointF(40, 24));
             p.drawPolyline(QPolygonF({QPointF(34, 18), QPointF(40, 24), QPointF(34, 30)}));
         }},
        {"layer-add-vector-3", [](QPainter& p) {
             QPainterPath curve;
             curve.moveTo(8, 36);
             curve.cubicTo(14, 10, 26, 40, 32, 14);
             p.drawPath(curve);
             p.drawLine(QPointF(36, 30), QPointF(36, 42));
             p.drawLine(QPointF(30, 36), QPointF(42, 36));
         }},
    };
    for (auto const& glyph : buttonGlyphs) {
        ok = save_png(panel_glyph(glyph.second), root.filePath(QString("icons/final/%1.png").arg(glyph.first))) && ok;
        ok = save_png(panel_glyph(glyph.second, QColor(110, 110, 110)),
                      root.filePath(QString("icons/final/disabled/%1.png").arg(glyph.first)))
             && ok;
    }
    std::pair<char const*, QImage> const hiresGlyphs[] = {
        {"swap", panel_glyph([](QPainter& p) {
             p.drawLine(QPointF(10, 17), QPointF(38, 17));
             p.drawPolyline(QPolygonF({QPointF(32, 11), QPointF(38, 17), QPointF(32, 23)}));
             p.drawLine(QPointF(38, 31), QPointF(10, 31));
             p.drawPolyline(QPolygonF({QPointF(16, 25), QPointF(10, 31), QPointF(16, 37)}));
         })},
        {"vel-palette-square", panel_glyph([](QPainter& p) { p.drawRect(QRectF(11, 11, 26, 26)); })},
        {"vel-palette-circle", panel_glyph([](QPainter& p) { p.drawEllipse(QPointF(24, 24), 14, 14); })},
    };
    for (auto const& icon : hiresGlyphs)
        ok = save_png(icon.second, root.filePath(QString("icons/final/hires/%1.png").arg(icon.first))) && ok;

    // The picture under the pointer while a colour is dragged.
    QImage drag(24, 24, QImage::Format_ARGB32);
    drag.fill(Qt::transparent);
    {
        QPainter p(&drag);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(30, 30, 30), 1.5));
        p.setBrush(QColor(255, 255, 255, 160));
        p.drawRoundedRect(QRectF(2.5, 2.5, 19, 19), 3, 3);
    }
    ok = save_png(drag, root.filePath("images/drag.png")) && ok;

    // The layer list's badges: the referential layer's ring (16 x 16) and
    // the editable layer's dot (8 x 8).
    root.mkpath("icons/16x16");
    root.mkpath("icons/8x8");
    QImage referential(16, 16, QImage::Format_ARGB32);
    referential.fill(Qt::transparent);
    {
        QPainter p(&referential);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(20, 20, 20), 1.0));
        p.setBrush(QColor(240, 190, 40));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(QColor(20, 20, 20));
        p.drawEllipse(QRectF(6, 6, 4, 4));
    }
    ok = save_png(referential, root.filePath("icons/16x16/referential.png")) && ok;
    QImage editable(8, 8, QImage::Format_ARGB32);
    editable.fill(Qt::transparent);
    {
        QPainter p(&editable);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(20, 20, 20), 1.0));
        p.setBrush(QColor(60, 170, 230));
        p.drawEllipse(QRectF(1, 1, 6, 6));
    }
    ok = save_png(editable, root.filePath("icons/8x8/hq.png")) && ok;

    // The curve editor's keyframe marks: the grabbed one and the others.
    root.mkpath("cursors/hires");
    ok = save_png(snap_key_mark(), root.filePath("cursors/hires/snap_9_key.png")) && ok;
    QImage selection(9, 9, QImage::Format_ARGB32);
    selection.fill(Qt::transparent);
    {
        QPainter p(&selection);
        p.setPen(QPen(QColor(20, 20, 20), 1.0));
        p.setBrush(QColor(230, 120, 40));
        p.drawRect(QRectF(1.5, 1.5, 6, 6));
    }
    ok = save_png(selection, root.filePath("cursors/hires/snap_9_selection.png")) && ok;
    return ok ? 0 : 1;
}
