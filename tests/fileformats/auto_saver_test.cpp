#include <gtest/gtest.h>

#include "artwork_file_support.h"
#include "fileformats/auto_saver.h"
#include "message_capture.h"
#include "planted_link.h"

#include <QTemporaryDir>

namespace {

// A saver of its own for each test; the singleton is the program's.
struct AutoSaveRig
{
    ArtworkFolder folder;
    ArtworkFilePainter painter{6, 4};
    AutoSaver saver;

    AutoSaveRig()
    {
        use_paper(painter, folder.WritePaper());
        painter.mArtwork.AddWetLayer()->SetName("first");
    }
};

TEST(AutoSave, WritesTheCopyInTheAutoSaveFolderOfTheDataFolder)
{
    AutoSaveRig rig;
    QString const data = rig.folder.Path("data");
    EXPECT_EQ(rig.saver.GetFolder(), data + "/AutoSave");
    EXPECT_EQ(rig.saver.GetFilePath(), data + "/AutoSave/AutoSave.vel");
    EXPECT_EQ(&AutoSaver::GetInstance(), &AutoSaver::GetInstance());

    rig.saver.mpPainter = &rig.painter;
    EXPECT_FALSE(rig.saver.Exists());
    rig.saver.Save();
    ASSERT_TRUE(rig.saver.Exists());
    EXPECT_EQ(rig.painter.mPauses.load(), 1);
    EXPECT_EQ(rig.painter.mPaused.load(), 0);

    // A second copy replaces the first: one file, the later artwork.
    rig.painter.Manager().GetLayerAt(0)->SetName("second");
    rig.saver.Save();
    EXPECT_EQ(QDir(rig.saver.GetFolder()).entryList(QDir::Files | QDir::Hidden), QStringList({"AutoSave.vel"}));
    ArtworkFilePainter opened(6, 4);
    ASSERT_TRUE(FileFormatAquarelle(&opened).Load(rig.saver.GetFilePath()));
    EXPECT_EQ(opened.Manager().GetLayerAt(0)->GetName(), "second");
}

TEST(AutoSave, ALinkPlantedWhereTheCopyGoesIsRefusedWithAMessage)
{
    for (PlantedLink::Kind kind : {PlantedLink::Dangling, PlantedLink::ToOutsideFile}) {
        SCOPED_TRACE(PlantedLink::Name(kind));
        AutoSaveRig rig;
        rig.saver.mpPainter = &rig.painter;
        PlantedLink const link(rig.saver.GetFilePath(), kind);
        ASSERT_TRUE(link.Planted());
        MessageCapture messages;
        rig.saver.Save();
        EXPECT_TRUE(link.Untouched());
        EXPECT_TRUE(QFileInfo(rig.saver.GetFilePath()).isSymLink());
        ASSERT_TRUE(messages.WaitFor(1));
        EXPECT_TRUE(messages.Messages()[0].text.contains("AutoSave.vel")) << messages.Messages()[0].text.toStdString();
        EXPECT_TRUE(messages.Messages()[0].text.contains("link"));
    }
}

TEST(AutoSave, AnAutoSaveFolderLinkedOutsideTheDataFolderIsRefused)
{
    AutoSaveRig rig;
    rig.saver.mpPainter = &rig.painter;
    QTemporaryDir outside;
    QDir().mkpath(rig.folder.Path("data"));
    ASSERT_TRUE(QFile::link(outside.path(), rig.saver.GetFolder()));
    MessageCapture messages;
    rig.saver.Save();
    EXPECT_TRUE(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    ASSERT_TRUE(messages.WaitFor(1));
    EXPECT_TRUE(messages.Messages()[0].text.contains("outside")) << messages.Messages()[0].text.toStdString();
}

TEST(AutoSave, WithoutAPainterNothingIsWrittenAndNoFolderMade)
{
    AutoSaveRig rig;
    rig.saver.Save();
    EXPECT_FALSE(rig.saver.Exists());
    EXPECT_FALSE(QFileInfo::exists(rig.saver.GetFolder()));
}

TEST(AutoSave, RemoveLeavesNeitherCopyNorFolderButKeepsTheDataFolder)
{
    AutoSaveRig rig;
    rig.saver.mpPainter = &rig.painter;
    rig.saver.Save();
    ASSERT_TRUE(rig.saver.Exists());
    rig.saver.Remove();
    EXPECT_FALSE(rig.saver.Exists());
    EXPECT_FALSE(QFileInfo::exists(rig.saver.GetFolder()));
    // The folders above are the user's: an empty data folder stays.
    EXPECT_TRUE(QFileInfo(rig.folder.Path("data")).isDir());

    // Destroying the saver removes the copy too.
    {
        AutoSaver other;
        other.mpPainter = &rig.painter;
        other.Save();
        ASSERT_TRUE(other.Exists());
    }
    EXPECT_FALSE(QFileInfo::exists(rig.saver.GetFilePath()));
}

TEST(AutoSave, FailedSaveIsSilentKeepsTheEarlierCopyAndBalancesThePause)
{
    AutoSaveRig rig;
    rig.saver.mpPainter = &rig.painter;
    rig.saver.Save();
    QByteArray const earlier = read_file(rig.saver.GetFilePath());

    MessageCapture messages;
    use_paper(rig.painter, rig.folder.Path("vanished.png"));
    rig.saver.Save();
    EXPECT_EQ(rig.painter.mPauses.load(), 2);
    EXPECT_EQ(rig.painter.mPaused.load(), 0);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(read_file(rig.saver.GetFilePath()), earlier);
    EXPECT_EQ(QDir(rig.saver.GetFolder()).entryList(QDir::Files | QDir::Hidden), QStringList({"AutoSave.vel"}));
}

TEST(AutoSave, UsesThePaintersSaveImage)
{
    AutoSaveRig rig;
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    int asked = 0;
    rig.saver.mpPainter = &rig.painter;
    rig.saver.mSaveImage = [&] {
        ++asked;
        return &image;
    };
    rig.saver.Save();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(rig.saver.Exists());
    // The writer drew the canvas into it.
    EXPECT_NE(image.pixel(0, 0), QColor(Qt::magenta).rgba());

    // Without one the save makes its own.
    rig.saver.Remove();
    rig.saver.mSaveImage = [] { return static_cast<QImage*>(nullptr); };
    rig.saver.Save();
    EXPECT_TRUE(rig.saver.Exists());
    EXPECT_EQ(rig.painter.mPaused.load(), 0);
}

} // namespace
