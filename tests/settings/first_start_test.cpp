#include <gtest/gtest.h>

#include "test_support.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextStream>
#include <functional>
#include <memory>

#include "message_capture.h"
#include "scoped_env.h"
#include "settings/first_start.h"
#include "temporary_store.h"
#include "unprivileged_scope.h"

namespace {


// A resources folder and a data folder of the test's own, with the path helpers
// pointed at them.
class FirstStartTest : public TemporaryStore
{
protected:
    void SetUp() override
    {
        TemporaryStore::SetUp();
        mResourcesEnv = std::make_unique<ScopedEnv>("VELLORA_RESOURCES_DIR", Resources().toLocal8Bit());
        mDataEnv = std::make_unique<ScopedEnv>("VELLORA_DATA_DIR", Data().toLocal8Bit());
        write_file(Resources() + "/Gradients/g1.png", "shipped g1");
        write_file(Resources() + "/Brushes/b1.png", "shipped b1");
        write_file(Resources() + "/Brushes/sub/b2.png", "shipped b2");
        write_file(Resources() + "/Papers/p1.png", "shipped p1");
        write_file(Resources() + "/Languages/de.lang", "shipped de");
        write_file(Resources() + "/Presets/paper.presets", "Screen\t1280\t900\t0\t72\n");
        write_file(Resources() + "/Presets/extra.txt", "shipped extra");
        write_file(Resources() + "/Colors/c.colors", "#ffffff\n");
    }

    void TearDown() override
    {
        mDataEnv.reset();
        mResourcesEnv.reset();
        TemporaryStore::TearDown();
    }

    QString Resources() const { return mDir.path() + "/resources"; }
    QString Data() const { return mDir.path() + "/data"; }
    QByteArray DataFile(QString const& name) const { return read_file(Data() + "/" + name); }

    // What a new version finds: no key for its own version, one of an older.
    void ForgetThisVersion()
    {
        Settings settings;
        settings.BeginGroup("first_start");
        settings.remove("first_start_v1.5.2");
        settings.setValue("first_start_v1.5.1", false);
        settings.endGroup();
    }

    std::unique_ptr<ScopedEnv> mResourcesEnv;
    std::unique_ptr<ScopedEnv> mDataEnv;
};

TEST_F(FirstStartTest, FirstStartOnAnEmptyDataFolderCopiesTheResources)
{
    FirstStart();
    struct Row
    {
        char const* file;
        char const* content;
    };
    Row const rows[] = {
        {"Gradients/g1.png", "shipped g1"}, {"Brushes/b1.png", "shipped b1"},
        {"Brushes/sub/b2.png", "shipped b2"}, {"Papers/p1.png", "shipped p1"},
        {"Languages/de.lang", "shipped de"}, {"Presets/paper.presets", "Screen\t1280\t900\t0\t72\n"},
        {"Presets/extra.txt", "shipped extra"}, {"Colors/c.colors", "#ffffff\n"},
    };
    for (Row const& row : rows)
        EXPECT_EQ(DataFile(row.file), row.content) << row.file;
    EXPECT_TRUE(QFileInfo(Data() + "/Data").isDir());
    EXPECT_FALSE(QFileInfo::exists(Data() + "/Splash"));
    EXPECT_TRUE(StoreText().contains("[first_start]\nfirst_start_v1.5.2=false\n")) << StoreText().toStdString();
}

TEST_F(FirstStartTest, StartsOfOneVersionAndTheNextOverwriteOnlyOnTheFirst)
{
    // Each step: what the user does, whether a new version starts, and what the
    // data folder holds afterwards.
    struct Step
    {
        char const* name;
        std::function<void()> userAction;
        bool newVersion;
        std::vector<std::pair<char const*, char const*>> expected; // "<missing>" for absent
    };
    std::vector<Step> const steps = {
        {"first start of the version: shipped files replace the user's, the user's own and colours stay",
         [&] {
             write_file(Data() + "/Brushes/b1.png", "user's b1");
             write_file(Data() + "/Brushes/own.png", "user's own");
             write_file(Data() + "/Colors/c.colors", "user's colours");
         },
         false,
         {{"Brushes/b1.png", "shipped b1"}, {"Brushes/own.png", "user's own"}, {"Colors/c.colors", "user's colours"}}},
        {"later start: only missing files come back, and never translations",
         [&] {
             write_file(Data() + "/Gradients/g1.png", "user's g1");
             QFile::remove(Data() + "/Papers/p1.png");
             QFile::remove(Data() + "/Languages/de.lang");
             QFile::remove(Data() + "/Colors/c.colors");
         },
         false,
         {{"Gradients/g1.png", "user's g1"},
          {"Papers/p1.png", "shipped p1"},
          {"Languages/de.lang", "<missing>"},
          {"Colors/c.colors", "#ffffff\n"}}},
        {"first start of a new version: overwrites again",
         [&] { write_file(Data() + "/Colors/c.colors", "user's colours again"); },
         true,
         {{"Gradients/g1.png", "shipped g1"},
          {"Languages/de.lang", "shipped de"},
          {"Colors/c.colors", "user's colours again"},
          {"Brushes/own.png", "user's own"}}},
        {"and the start after it does not",
         [&] { write_file(Data() + "/Gradients/g1.png", "user's g1"); },
         false,
         {{"Gradients/g1.png", "user's g1"}}},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        step.userAction();
        if (step.newVersion)
            ForgetThisVersion();
        FirstStart();
        for (auto const& file : step.expected)
            EXPECT_EQ(DataFile(file.first), file.second) << file.first;
    }
}

TEST_F(FirstStartTest, EmptyPaperPresetsBringBackTheShippedPresets)
{
    FirstStart();
    struct Row
    {
        char const* name;
        bool presetsEmpty; // else missing
        char const* extra;
    };
    Row const rows[] = {
        {"empty list: the whole folder is replaced", true, "shipped extra"},
        {"missing list: only it is copied", false, "user's extra"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        write_file(Data() + "/Presets/extra.txt", "user's extra");
        if (row.presetsEmpty)
            write_file(Data() + "/Presets/paper.presets", "");
        else
            QFile::remove(Data() + "/Presets/paper.presets");
        FirstStart();
        EXPECT_EQ(DataFile("Presets/paper.presets"), "Screen\t1280\t900\t0\t72\n");
        EXPECT_EQ(DataFile("Presets/extra.txt"), row.extra);
    }
}

TEST_F(FirstStartTest, OldSplashFolderIsRemovedAndDataIsKept)
{
    write_file(Data() + "/Splash/a/b.png", "old splash");
    write_file(Data() + "/Splash/.hidden", "hidden");
    write_file(Data() + "/Data/Splash/keep.png", "cached splash");
    FirstStart();
    EXPECT_FALSE(QFileInfo::exists(Data() + "/Splash"));
    EXPECT_EQ(DataFile("Data/Splash/keep.png"), "cached splash");
}

TEST_F(FirstStartTest, MissingResourceFolderIsSkipped)
{
    QDir(Resources() + "/Papers").removeRecursively();
    FirstStart();
    EXPECT_FALSE(QFileInfo::exists(Data() + "/Papers"));
    EXPECT_EQ(DataFile("Brushes/b1.png"), "shipped b1");
}

// Links planted in the data folder must not lead the removal anywhere else.
TEST_F(FirstStartTest, SymlinkPlantedInSplashDoesNotDeleteItsTarget)
{
    struct Row
    {
        char const* name;
        char const* link;        // below the data folder
        bool toFolder;
    };
    Row const rows[] = {
        {"link to a folder inside Splash", "Splash/link", true},
        {"link to a file inside Splash", "Splash/sub/link.png", false},
        {"Splash itself a link", "Splash", true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        QString const outside = mDir.path() + "/outside";
        write_file(outside + "/precious.png", "precious");
        QDir().mkpath(QFileInfo(Data() + "/" + row.link).absolutePath());
        QString const target = row.toFolder ? outside : outside + "/precious.png";
        ASSERT_TRUE(QFile::link(target, Data() + "/" + row.link));
        FirstStart();
        EXPECT_FALSE(QFileInfo::exists(Data() + "/Splash"));
        EXPECT_FALSE(QFileInfo(Data() + "/Splash").isSymLink());
        EXPECT_EQ(read_file(outside + "/precious.png"), "precious");
    }
}

// The shipped files went through a folder link planted in the data folder
// into wherever it pointed.
TEST_F(FirstStartTest, AFolderLinkPlantedInTheDataFolderTakesNoShippedFiles)
{
    struct Row
    {
        char const* link; // below the data folder, to a folder outside
        char const* words;
    };
    Row const rows[] = {
        {"Papers", "Papers\": it is a link"},
        {"Brushes/sub", "sub\": it is a link"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.link);
        QDir(Data()).removeRecursively();
        QString const outside = mDir.path() + "/outside";
        QDir(outside).removeRecursively();
        QDir().mkpath(outside);
        QDir().mkpath(QFileInfo(Data() + "/" + row.link).absolutePath());
        ASSERT_TRUE(QFile::link(outside, Data() + "/" + row.link));
        ForgetThisVersion();
        MessageCapture messages;
        FirstStart();
        EXPECT_TRUE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        EXPECT_TRUE(QFileInfo(Data() + "/" + row.link).isSymLink());
        ASSERT_TRUE(messages.WaitFor(1));
        EXPECT_TRUE(messages.Messages()[0].text.contains(row.words)) << messages.Messages()[0].text.toStdString();
        // The other folders are still filled.
        EXPECT_EQ(DataFile("Gradients/g1.png"), "shipped g1");
    }
}

TEST_F(FirstStartTest, RemoveDirectoryReportsWhetherTheFolderIsGone)
{
    struct Row
    {
        char const* name;
        std::function<QString()> make; // returns the path to remove
        bool result;
    };
    QString const outside = mDir.path() + "/outside";
    write_file(outside + "/precious.png", "precious");
    Row const rows[] = {
        {"missing folder", [&] { return mDir.path() + "/missing"; }, false},
        {"a file, not a folder", [&] { write_file(mDir.path() + "/file", "x"); return mDir.path() + "/file"; }, false},
        {"tree with hidden entries",
         [&] {
             write_file(mDir.path() + "/tree/a/.b/c", "c");
             write_file(mDir.path() + "/tree/.d", "d");
             return mDir.path() + "/tree";
         },
         true},
        {"broken link inside",
         [&] {
             QDir().mkpath(mDir.path() + "/broken");
             QFile::link(mDir.path() + "/nowhere", mDir.path() + "/broken/link");
             return mDir.path() + "/broken";
         },
         true},
        {"link named with a trailing slash",
         [&] {
             QFile::link(outside, mDir.path() + "/linked");
             return mDir.path() + "/linked/";
         },
         true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        QString const path = row.make();
        EXPECT_EQ(FirstStart::RemoveDirectory(path), row.result);
        if (row.result) {
            EXPECT_FALSE(QFileInfo::exists(path));
            EXPECT_FALSE(QFileInfo(QDir::cleanPath(path)).isSymLink());
        }
        EXPECT_EQ(read_file(outside + "/precious.png"), "precious");
    }
}

TEST_F(FirstStartTest, RemoveDirectoryStopsAtAnEntryThatCannotBeRemoved)
{
    QString const root = mDir.path() + "/stubborn";
    write_file(root + "/a_locked/inside.png", "locked");
    write_file(root + "/z.png", "z");
    QFile::setPermissions(root + "/a_locked", QFile::ReadOwner | QFile::ExeOwner);
    {
        UnprivilegedScope const unprivileged(mDir.path());
        EXPECT_FALSE(FirstStart::RemoveDirectory(root));
    }
    EXPECT_EQ(read_file(root + "/a_locked/inside.png"), "locked");
    EXPECT_EQ(read_file(root + "/z.png"), "z");
    QFile::setPermissions(root + "/a_locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The resources this project ships, installed into an empty data folder.
TEST_F(FirstStartTest, ShippedResourcesInstallIntoAnEmptyDataFolder)
{
    QString const source = qEnvironmentVariable("VELLORA_SOURCE_DIR");
    ASSERT_FALSE(source.isEmpty());
    ScopedEnv shipped("VELLORA_RESOURCES_DIR", (source + "/resources").toLocal8Bit());
    FirstStart();

    for (int i = 1; i <= 7; ++i) {
        QString const name = QString("Brushes/brush_texture_%1.png").arg(i, 2, 10, QChar('0'));
        EXPECT_FALSE(QImage(Data() + "/" + name).isNull()) << name.toStdString();
    }
    QFileInfoList const papers = QDir(Data() + "/Papers").entryInfoList({"*.png"}, QDir::Files);
    EXPECT_GE(papers.size(), 1);
    for (QFileInfo const& paper : papers)
        EXPECT_FALSE(QImage(paper.absoluteFilePath()).isNull()) << paper.fileName().toStdString();

    QString const rainbow = "V|150|G|1|3|T|T|T|T|T|T|T|T|T|213|25|32|222|132|21|222|197|26|47|194|57|4|167|225|13|95|"
                            "216|121|56|170|212|0|126|213|25|32|T|";
    EXPECT_EQ(QImage(Data() + "/Gradients/00001.png").text("Comment"), rainbow);
    for (QFileInfo const& gradient : QDir(Data() + "/Gradients").entryInfoList({"*.png"}, QDir::Files)) {
        QImage const image(gradient.absoluteFilePath());
        EXPECT_EQ(image.size(), QSize(160, 22)) << gradient.fileName().toStdString();
        EXPECT_EQ(image.text("Comment").split('|').size(), 43) << gradient.fileName().toStdString();
    }
    // The gradient text travels in an uncompressed text chunk.
    EXPECT_TRUE(read_file(Data() + "/Gradients/00001.png").contains("tEXtComment"));

    QFile presets(Data() + "/Presets/paper.presets");
    ASSERT_TRUE(presets.open(QIODevice::ReadOnly));
    QByteArray const presetText = presets.readAll();
    EXPECT_TRUE(presetText.endsWith('\n'));
    int rows = 0;
    for (QByteArray const& line : presetText.split('\n')) {
        if (line.isEmpty())
            continue;
        ++rows;
        QList<QByteArray> const fields = line.split('\t');
        ASSERT_EQ(fields.size(), 5) << line.toStdString();
        bool widthOk = false, heightOk = false, unitOk = false, dpiOk = false;
        EXPECT_GT(fields[1].toDouble(&widthOk), 0.0);
        EXPECT_GT(fields[2].toDouble(&heightOk), 0.0);
        int const unit = fields[3].toInt(&unitOk);
        EXPECT_GT(fields[4].toInt(&dpiOk), 0);
        EXPECT_TRUE(widthOk && heightOk && unitOk && dpiOk && unit >= 0 && unit <= 2) << line.toStdString();
    }
    EXPECT_GE(rows, 1);

    for (char const* palette : {"Colors/paper.colors", "Colors/default.colors"}) {
        QFile file(Data() + "/" + palette);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << palette;
        QTextStream stream(&file);
        int colours = 0;
        while (!stream.atEnd()) {
            QStringList const parts = stream.readLine().split('\t', Qt::SkipEmptyParts);
            ASSERT_EQ(parts.size(), 2) << palette;
            EXPECT_TRUE(QColor(parts[0]).isValid()) << parts[0].toStdString();
            ++colours;
        }
        EXPECT_GE(colours, 1) << palette;
    }
    EXPECT_TRUE(QFileInfo(Data() + "/Languages").isDir());
}

} // namespace
