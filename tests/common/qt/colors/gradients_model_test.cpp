#include <gtest/gtest.h>

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <stdexcept>

#include "common/core/gradient.h"
#include "common/qt/colors/gradients_model.h"
#include "planted_link.h"

namespace {

// What a file keeps of a gradient: its stops.
bool same_stops(Gradient const& a, Gradient const& b)
{
    for (int i = 0; i < Gradient::STOP_COUNT; ++i) {
        if (a.mColors[i].rgba() != b.mColors[i].rgba())
            return false;
    }
    return a.mColorsActive == b.mColorsActive;
}

// A gradient file as other writers leave it: a picture, then its text put in
// place.
void write_gradient_file(QString const& path, QColor const& base)
{
    QImage image(16, 4, QImage::Format_RGB32);
    image.fill(base);
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
    Gradient gradient(base);
    ASSERT_TRUE(gradient.WriteToPngMetadata(path)) << path.toStdString();
}

class GradientsFolder : public ::testing::Test
{
protected:
    QString Path(QString const& name) const { return mDir.path() + "/" + name; }
    void AddFile(QString const& name, QColor const& base = QColor(200, 40, 40))
    {
        write_gradient_file(Path(name), base);
    }
    int RowOf(GradientsModel const& model, QString const& fileName) const
    {
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.GetFileName(row) == fileName)
                return row;
        }
        return -1;
    }

    QTemporaryDir mDir;
};

} // namespace

TEST_F(GradientsFolder, NextFileNameFollowsTheLargestNumber)
{
    struct Case
    {
        QStringList files;
        QString expected;
    };
    std::vector<Case> const cases = {
        {{}, "00001.png"},
        {{"00003.png", "00010.png"}, "00011.png"},
        {{"00003.png", "abc.png"}, "00004.png"},
        // The base name ends at the first dot.
        {{"00004.old.png"}, "00005.png"},
        // Beyond the numbers we make; once a signed overflow.
        {{"00002.png", "2147483647.png", "99999999999999999999.png"}, "00003.png"},
        {{"00007.png", "99998.png"}, "99999.png"},
        // No number left to give.
        {{"99999.png"}, ""},
    };
    for (auto const& c : cases) {
        QTemporaryDir dir;
        for (QString const& name : c.files)
            write_gradient_file(dir.path() + "/" + name, QColor(10, 20, 30));
        GradientsModel model{QDir(dir.path())};
        EXPECT_EQ(model.GetNewFileName(), c.expected) << c.files.join(",").toStdString();
    }
}

TEST_F(GradientsFolder, SavedGradientGetsTheNextFileThatOthersRead)
{
    GradientsModel model{QDir(mDir.path())};
    EXPECT_EQ(model.rowCount(), 0);
    Gradient gradient(QColor(20, 120, 220));
    gradient.mUseTime = false;
    Gradient* saved = model.AddGradient(gradient, true);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->mName, "00001");
    EXPECT_EQ(model.GetFileName(0), "00001.png");

    QImage const preview(Path("00001.png"));
    EXPECT_EQ(preview.size(), QSize(160, 22));
    Gradient read;
    ASSERT_TRUE(read.ReadFromPngMetadata(Path("00001.png")));
    EXPECT_TRUE(same_stops(read, gradient));
    EXPECT_FALSE(read.mUseTime);
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files), QStringList{"00001.png"}); // no temporary left

    model.AddGradient(gradient, true);
    EXPECT_EQ(model.GetFileName(1), "00002.png");
    GradientsModel again{QDir(mDir.path())};
    ASSERT_EQ(again.rowCount(), 2);
    EXPECT_EQ(again.GetGradient(0)->mName, "00001");
    EXPECT_TRUE(same_stops(*again.GetGradient(1), gradient));
}

TEST_F(GradientsFolder, LoadsReadableFilesInNameOrderAndSkipsTheRest)
{
    AddFile("00010.png", QColor(0, 0, 200));
    AddFile("00003.png", QColor(200, 0, 0));
    AddFile("abc.png", QColor(0, 200, 0));
    QImage plain(8, 8, QImage::Format_RGB32);
    plain.fill(Qt::gray);
    ASSERT_TRUE(plain.save(Path("00005.png"), "PNG")); // no text
    QFile broken(Path("00006.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\x89PNG\r\n\x1a\n garbage");
    broken.close();
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(Path("00011.txt"), "PNG"));

    GradientsModel model{QDir(mDir.path())};
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.GetGradient(0)->mName, "00003");
    EXPECT_EQ(model.GetGradient(1)->mName, "00010");
    EXPECT_EQ(model.GetGradient(2)->mName, "abc");
    EXPECT_TRUE(same_stops(*model.GetGradient(0), Gradient(QColor(200, 0, 0))));
    EXPECT_EQ(model.GetNewFileName(), "00011.png");
}

TEST_F(GradientsFolder, ReadsTheShippedGradients)
{
    QDir const shipped(qEnvironmentVariable("VELLORA_RESOURCES_DIR") + "/Gradients");
    QStringList const files = shipped.entryList({"*.png"}, QDir::Files);
    ASSERT_FALSE(files.isEmpty()) << shipped.path().toStdString();
    GradientsModel model(shipped);
    EXPECT_EQ(model.rowCount(), files.size());
}

TEST_F(GradientsFolder, RemoveDeletesExactlyTheRowsOwnFile)
{
    AddFile("00004.png", QColor(200, 0, 0));
    AddFile("00004.old.png", QColor(0, 0, 200));
    GradientsModel model{QDir(mDir.path())};
    ASSERT_EQ(model.rowCount(), 2);
    int const old = RowOf(model, "00004.old.png");
    ASSERT_GE(old, 0);
    EXPECT_EQ(model.GetGradient(old)->mName, "00004");
    model.RemoveGradient(old);
    EXPECT_FALSE(QFile::exists(Path("00004.old.png")));
    EXPECT_TRUE(QFile::exists(Path("00004.png")));
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.GetFileName(0), "00004.png");

    // A row saved in this run, and one whose file is already gone.
    model.AddGradient(Gradient(QColor(9, 9, 9)), true);
    EXPECT_TRUE(QFile::exists(Path("00005.png")));
    model.RemoveGradient(1);
    EXPECT_FALSE(QFile::exists(Path("00005.png")));
    ASSERT_TRUE(QFile::remove(Path("00004.png")));
    model.RemoveGradient(0);
    EXPECT_EQ(model.rowCount(), 0);

    // A row never saved names no file.
    AddFile("00007.png");
    model.AddGradient(Gradient(), false);
    model.RemoveGradient(0);
    EXPECT_TRUE(QFile::exists(Path("00007.png")));
}

TEST_F(GradientsFolder, FailedSaveAddsNoRowAndSaysSo)
{
    struct Case
    {
        char const* what;
        std::function<QString(QString const&)> prepare; // returns the folder to use
    };
    std::vector<Case> const cases = {
        {"folder gone", [](QString const& root) { return root + "/missing"; }},
        {"numbers used up", [](QString const& root) {
             write_gradient_file(root + "/99999.png", QColor(1, 2, 3));
             return root;
         }},
        {"target is a folder", [](QString const& root) {
             QDir(root).mkdir("00001.png");
             return root;
         }},
    };
    for (auto const& c : cases) {
        QTemporaryDir root;
        GradientsModel model{QDir(c.prepare(root.path()))};
        int const before = model.rowCount();
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        try {
            model.AddGradient(Gradient(QColor(50, 60, 70)), true);
            ADD_FAILURE() << c.what << ": no failure reported";
        } catch (std::runtime_error const& error) {
            EXPECT_STREQ(error.what(), "Failed to save gradient to file") << c.what;
        }
        EXPECT_EQ(model.rowCount(), before) << c.what;
        EXPECT_EQ(inserted.count(), 0) << c.what;
    }
}

TEST_F(GradientsFolder, ALinkPlantedUnderTheNextFileNameIsNeverWrittenThrough)
{
    for (PlantedLink::Kind kind : {PlantedLink::Dangling, PlantedLink::ToOutsideFile}) {
        SCOPED_TRACE(PlantedLink::Name(kind));
        QTemporaryDir root;
        PlantedLink const link(root.path() + "/00001.png", kind);
        ASSERT_TRUE(link.Planted());
        GradientsModel model{QDir(root.path())};
        QString refusal;
        try {
            model.AddGradient(Gradient(QColor(50, 60, 70)), true);
        } catch (std::runtime_error const& error) {
            refusal = QString::fromUtf8(error.what());
        }
        EXPECT_TRUE(link.Untouched());
        EXPECT_TRUE(QFileInfo(root.path() + "/00001.png").isSymLink());
        if (kind == PlantedLink::Dangling)
            EXPECT_TRUE(refusal.contains("00001.png") && refusal.contains("link")) << refusal.toStdString();
        else
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    }
}

TEST_F(GradientsFolder, DataServesFreshPreviewsForItsRolesOnly)
{
    AddFile("00001.png", QColor(0, 0, 255));
    GradientsModel model{QDir(mDir.path())};
    model.SetPixmapSize(QSize(40, 14));
    QModelIndex const index = model.index(0, 0);
    for (int role : {int(Qt::UserRole), int(Qt::UserRole) + 1}) {
        QPixmap const pixmap = model.data(index, role).value<QPixmap>();
        EXPECT_EQ(pixmap.size(), QSize(40, 14)) << role;
    }
    QIcon const icon = model.data(index, Qt::DecorationRole).value<QIcon>();
    EXPECT_FALSE(icon.pixmap(QSize(40, 14), QIcon::Selected).isNull());
    for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::UserRole) + 2})
        EXPECT_FALSE(model.data(index, role).isValid()) << role;
    EXPECT_FALSE(model.data(QModelIndex(), Qt::DecorationRole).isValid());
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::DecorationRole).isValid());
    EXPECT_TRUE(model.flags(index) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(model.flags(QModelIndex()) & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(model.flags(QModelIndex()) & Qt::ItemIsDropEnabled);
}
