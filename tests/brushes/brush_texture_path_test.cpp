#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <zlib.h>

#include "brushes/brush_aquarelle_paint.h"
#include "brushes/brush_texture_path.h"
#include "common/painter/tools/mouse.h"

namespace {

// The user's data folder and the program's resources folder, both with a
// "Brushes" folder, and a folder beside them that is neither.
struct Folders
{
    Folders()
    {
        for (char const* name : {"data/Brushes", "resources/Brushes", "elsewhere"})
            QDir(root.path()).mkpath(name);
        qputenv("VELLORA_DATA_DIR", (root.path() + "/data").toLocal8Bit());
        qputenv("VELLORA_RESOURCES_DIR", (root.path() + "/resources").toLocal8Bit());
    }
    ~Folders()
    {
        qunsetenv("VELLORA_DATA_DIR");
        qunsetenv("VELLORA_RESOURCES_DIR");
    }
    QString Picture(QString const& name) const
    {
        QString const path = root.path() + "/" + name;
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::gray);
        EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
        return path;
    }
    QTemporaryDir root;
};

// A PNG whose header claims width x height pixels, with its checksum right.
QByteArray png_claiming(quint32 width, quint32 height)
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(Qt::gray);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    quint32 const crc = quint32(crc32(0, reinterpret_cast<Bytef const*>(png.constData() + 12), 17));
    qToBigEndian(crc, png.data() + 29);
    return png;
}

} // namespace

TEST(BrushTexturePath, ATextureComesOnlyFromTheBrushFoldersOrTheProgramsResources)
{
    Folders f;
    QString const inData = f.Picture("data/Brushes/grain.png");
    QString const inResources = f.Picture("resources/Brushes/grain.png");
    QString const outside = f.Picture("elsewhere/grain.png");
    QFile::link(outside, f.root.path() + "/data/Brushes/link.png");
    struct Case
    {
        QString path;
        bool allowed;
    };
    Case const cases[] = {
        {inData, true},
        {inResources, true},
        {":/images/vellora/brush_texture_01.png", true},
        {outside, false},
        {f.root.path() + "/data/Brushes/../../elsewhere/grain.png", false},
        {f.root.path() + "/data/Brushes/link.png", false},
        {f.root.path() + "/data/Brushes/missing.png", false},
        {f.root.path() + "/data/Brushes", false},
        {f.root.path() + "/data/Brushes-other/grain.png", false},
        {"", false},
        {":/images/vellora/none.png", false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(is_brush_texture_path_allowed(c.path), c.allowed) << c.path.toStdString();
}

// A texture path from a preset names any file; the loader reads pictures
// only from where textures live, and sizes them before decoding.
TEST(BrushTexturePath, ATexturePathFromPresetsIsOnlyInsideBrushesOrTheResourcesAndThePictureSizeIsCappedBeforeDecoding)
{
    Folders f;
    Mouse mouse;
    BrushAquarellePaintWatercolor brush(&mouse, 64, 48, nullptr);
    QString const good = f.Picture("data/Brushes/grain.png");
    EXPECT_TRUE(brush.LoadTexture(good));
    EXPECT_EQ(QString::fromStdString(brush.GetTexturePath()), good);

    EXPECT_FALSE(brush.LoadTexture(f.Picture("elsewhere/grain.png")));
    EXPECT_FALSE(brush.LoadTexture(f.root.path() + "/data/Brushes/../../elsewhere/grain.png"));
    EXPECT_EQ(QString::fromStdString(brush.GetTexturePath()), good) << "a refused path is not stored";

    QFile huge(f.root.path() + "/data/Brushes/huge.png");
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(png_claiming(200000, 200000));
    huge.close();
    EXPECT_FALSE(brush.LoadTexture(huge.fileName()));
    EXPECT_EQ(QString::fromStdString(brush.GetTexturePath()), good);
}
