// Makes the pictures of the shipped resources: tileable paper textures, brush
// textures and the watercolour footprint mask, the gradient files and the
// picker's cursor frame. Every picture comes from integer hashing with fixed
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
#include <QPen>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>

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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    QDir const root(QString::fromLocal8Bit(argv[1]));
    for (char const* folder : {"Papers", "Brushes", "Gradients", "cursors", "images"})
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
    return ok ? 0 : 1;
}
