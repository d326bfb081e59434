#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "common/core/data_folder_write.h"
#include "message_capture.h"
#include "scoped_env.h"
#include "test_support.h"

namespace {

// A data folder and a place outside it, each the test's own.
struct DataAndOutside
{
    QTemporaryDir root;
    QString Data() const { return root.path() + "/data"; }
    QString Outside() const { return root.path() + "/outside"; }
    std::unique_ptr<ScopedEnv> env;

    DataAndOutside()
    {
        QDir().mkpath(Data() + "/Papers");
        QDir().mkpath(Outside());
        write_file(Outside() + "/mine.png", "outside");
        write_file(Data() + "/Papers/Old.png", "paper");
        env = std::make_unique<ScopedEnv>("VELLORA_DATA_DIR", Data().toUtf8());
    }
};

TEST(DataFolderWrite, LinksAndPlacesOutsideTheFolderAreRefusedInWords)
{
    struct Row
    {
        char const* what;
        std::function<void(DataAndOutside const&)> plant;
        char const* path;   // under the data folder
        char const* folder; // the writer's folder, under the data folder
        char const* refusal; // words of the refusal; empty: allowed
    };
    Row const rows[] = {
        {"a new file", {}, "Papers/New.png", "Papers", ""},
        {"an existing file", {}, "Papers/Old.png", "Papers", ""},
        {"a folder yet to be made", {}, "Keyboard/keyboard_mine.xml", "Keyboard", ""},
        {"a dangling link",
         [](DataAndOutside const& d) { QFile::link(d.Outside() + "/none.png", d.Data() + "/Papers/Rough.png"); },
         "Papers/Rough.png", "Papers", "it is a link"},
        {"a link to a file outside",
         [](DataAndOutside const& d) { QFile::link(d.Outside() + "/mine.png", d.Data() + "/Papers/Rough.png"); },
         "Papers/Rough.png", "Papers", "it is a link"},
        {"a link to a file inside",
         [](DataAndOutside const& d) { QFile::link(d.Data() + "/Papers/Old.png", d.Data() + "/Papers/Rough.png"); },
         "Papers/Rough.png", "Papers", "it is a link"},
        {"the writer's folder a link outside",
         [](DataAndOutside const& d) { QFile::link(d.Outside(), d.Data() + "/Colors"); }, "Colors/Reds.png", "Colors",
         "lies outside the folder"},
        {"a folder on the way a dangling link",
         [](DataAndOutside const& d) { QFile::link(d.Outside() + "/gone", d.Data() + "/Colors"); }, "Colors/Reds.png",
         "Colors", "leads nowhere"},
        {"a path climbing out", {}, "Papers/../../outside/x.png", "Papers", "lies outside the folder"},
        {"a sub folder linked outside the writer's folder",
         [](DataAndOutside const& d) { QFile::link(d.Outside(), d.Data() + "/Papers/sub"); }, "Papers/sub/x.png",
         "Papers", "lies outside the folder"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        DataAndOutside d;
        if (row.plant)
            row.plant(d);
        QString const path = d.Data() + "/" + row.path;
        QString const refusal = folder_write_refusal(path, d.Data() + "/" + row.folder);
        if (*row.refusal == '\0') {
            EXPECT_EQ(refusal, QString());
            continue;
        }
        EXPECT_TRUE(refusal.contains(row.refusal)) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QFileInfo(path).fileName())) << refusal.toStdString();
        EXPECT_FALSE(data_folder_write_refusal(path).isEmpty());
    }
}

TEST(DataFolderWrite, ADataFolderThatIsItselfALinkTakesWritesInsideIt)
{
    QTemporaryDir root;
    QDir().mkpath(root.path() + "/real/Papers");
    ASSERT_TRUE(QFile::link(root.path() + "/real", root.path() + "/data"));
    ScopedEnv env("VELLORA_DATA_DIR", (root.path() + "/data").toUtf8());
    EXPECT_EQ(data_folder_write_refusal(root.path() + "/data/Papers/New.png"), QString());
    EXPECT_EQ(folder_write_refusal(root.path() + "/data/Papers/New.png", root.path() + "/data/Papers"), QString());
    EXPECT_FALSE(data_folder_write_refusal(root.path() + "/New.png").isEmpty());
}

TEST(DataFolderWrite, ARefusalIsShownAsAWarning)
{
    DataAndOutside d;
    QFile::link(d.Outside() + "/none.png", d.Data() + "/Papers/Rough.png");
    MessageCapture messages;
    EXPECT_FALSE(folder_write_allowed(d.Data() + "/Papers/Rough.png", d.Data() + "/Papers"));
    EXPECT_TRUE(folder_write_allowed(d.Data() + "/Papers/New.png", d.Data() + "/Papers"));
    ASSERT_TRUE(messages.WaitFor(1));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].kind, MessageKind::Warning);
    EXPECT_TRUE(messages.Messages()[0].text.contains("Rough.png"));
}

} // namespace
