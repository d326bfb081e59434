#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "fileformats/replacing_file.h"
#include "test_support.h"

namespace {

QStringList hidden_names(QString const& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace

TEST(ReplacingFile, AWriteRemovesOnlyTheTemporariesOfItsTargetThatNoWriteHolds)
{
    QTemporaryDir dir;
    QString const target = dir.path() + "/art.vel";
    write_file(target, "old");
    write_file(dir.path() + "/elsewhere.txt", "not ours");

    struct Row
    {
        char const* name;
        bool removed;
    };
    Row const rows[] = {
        {".art.vel.Ab3dE9", true},
        {".art.vel.zz0000", true},
        {".art.vel.Ab3dE", false},
        {".art.vel.Ab3dE9x", false},
        {".art.vel.Ab-dE9", false},
        {".art.vel.bak123.old", false},
        {".other.vel.Ab3dE9", false},
        {".art.vel2.Ab3dE9", false},
        {"art.vel.Ab3dE9", false},
        {".Art.vel.Ab3dE9", false},
    };
    for (Row const& row : rows)
        write_file(dir.path() + "/" + row.name, "left by a killed save");
    // A link of that form is not ours, whatever it points at.
    ASSERT_TRUE(QFile::link(dir.path() + "/elsewhere.txt", dir.path() + "/.art.vel.Link01"));

    // A write of this process still running on the same target.
    ReplacingFile running(target);
    ASSERT_TRUE(running.Create());
    QString const held = QFileInfo(running.TemporaryPath()).fileName();

    ReplacingFile file(target);
    ASSERT_TRUE(file.Create());
    QString const own = QFileInfo(file.TemporaryPath()).fileName();
    QStringList const names = hidden_names(dir.path());
    for (Row const& row : rows)
        EXPECT_EQ(names.contains(row.name), !row.removed) << row.name;
    EXPECT_TRUE(names.contains(".art.vel.Link01"));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/elsewhere.txt"));
    EXPECT_TRUE(names.contains(held)) << "the temporary of a running write stays";
    EXPECT_TRUE(names.contains(own));
    EXPECT_TRUE(names.contains("art.vel"));

    write_file(file.TemporaryPath(), "new");
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(read_file(target), QByteArray("new"));
    EXPECT_EQ(ReplacingFile::RemoveStaleTemporaries(target), 0) << "the running write still holds its own";
    EXPECT_TRUE(QFileInfo::exists(running.TemporaryPath()));
}
