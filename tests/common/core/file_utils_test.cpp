#include <gtest/gtest.h>

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/core/file_utils.h"

namespace {


// A source tree with nested folders and hidden entries, and a target that
// already holds older copies and a file of its own.
struct Trees
{
    QTemporaryDir dir;
    QString source = dir.path() + "/source";
    QString target = dir.path() + "/target";

    Trees()
    {
        write_file(source + "/a.txt", "new a");
        write_file(source + "/sub/b.txt", "new b");
        write_file(source + "/sub/deeper/c.txt", "c");
        write_file(source + "/.hidden", "hidden");
        write_file(source + "/.hidden_folder/x.txt", "x");
        write_file(target + "/a.txt", "old a");
        write_file(target + "/sub/b.txt", "old b");
        write_file(target + "/only_in_target.txt", "mine");
    }
};

TEST(CopyDirRecursive, OverwriteFlagDecidesWhetherExistingFilesAreReplaced)
{
    struct Row
    {
        bool overwrite;
        char const* a;
        char const* b;
    };
    for (Row const& row : {Row{false, "old a", "old b"}, Row{true, "new a", "new b"}}) {
        SCOPED_TRACE(row.overwrite);
        Trees trees;
        EXPECT_TRUE(copy_dir_recursive(trees.source, trees.target, row.overwrite));
        EXPECT_EQ(read_file(trees.target + "/a.txt"), row.a);
        EXPECT_EQ(read_file(trees.target + "/sub/b.txt"), row.b);
        EXPECT_EQ(read_file(trees.target + "/sub/deeper/c.txt"), "c");
        EXPECT_EQ(read_file(trees.target + "/only_in_target.txt"), "mine");
        EXPECT_FALSE(QFileInfo::exists(trees.target + "/.hidden"));
        EXPECT_FALSE(QFileInfo::exists(trees.target + "/.hidden_folder"));
    }
}

TEST(CopyDirRecursive, CreatesTheTargetWithItsParentsEvenForAnEmptySource)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/empty");
    QString const target = dir.path() + "/x/y/z";
    EXPECT_TRUE(copy_dir_recursive(dir.path() + "/empty", target, false));
    EXPECT_TRUE(QFileInfo(target).isDir());
}

TEST(CopyDirRecursive, TargetThatCannotBeMadeCopiesNothing)
{
    Trees trees;
    write_file(trees.dir.path() + "/blocker", "a file where a folder should go");
    EXPECT_FALSE(copy_dir_recursive(trees.source, trees.dir.path() + "/blocker/target", true));
    EXPECT_FALSE(QFileInfo::exists(trees.dir.path() + "/blocker/target"));
}

TEST(CopyDirRecursive, FailedEntryMakesTheResultFalseButTheRestIsCopied)
{
    Trees trees;
    // A folder in the way of a.txt cannot be replaced by a file.
    QFile::remove(trees.target + "/a.txt");
    QDir().mkpath(trees.target + "/a.txt");
    EXPECT_FALSE(copy_dir_recursive(trees.source, trees.target, true));
    EXPECT_TRUE(QFileInfo(trees.target + "/a.txt").isDir());
    EXPECT_EQ(read_file(trees.target + "/sub/b.txt"), "new b");
    EXPECT_EQ(read_file(trees.target + "/sub/deeper/c.txt"), "c");
}

TEST(CopyDirRecursive, OverwriteReplacesALinkWithoutWritingThroughIt)
{
    Trees trees;
    QString const outside = trees.dir.path() + "/outside.txt";
    write_file(outside, "outside");
    QFile::remove(trees.target + "/a.txt");
    ASSERT_TRUE(QFile::link(outside, trees.target + "/a.txt"));
    EXPECT_TRUE(copy_dir_recursive(trees.source, trees.target, true));
    EXPECT_FALSE(QFileInfo(trees.target + "/a.txt").isSymLink());
    EXPECT_EQ(read_file(trees.target + "/a.txt"), "new a");
    EXPECT_EQ(read_file(outside), "outside");
}

} // namespace
