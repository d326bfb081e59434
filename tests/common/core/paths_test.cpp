#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <functional>

#include "common/core/paths.h"
#include "scoped_env.h"

namespace {

TEST(Paths, EachHelperFollowsItsEnvironmentVariable)
{
    struct Row
    {
        char const* variable;
        std::function<QString()> helper;
    };
    Row const rows[] = {
        {"VELLORA_DATA_DIR", get_data_location},
        {"VELLORA_RESOURCES_DIR", get_resources_path},
        {"VELLORA_PICTURES_DIR", get_pictures_location},
    };
    QTemporaryDir dir;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.variable);
        // Cleaned: no doubled or trailing separators.
        ScopedEnv env(row.variable, (dir.path() + "//somewhere/").toLocal8Bit());
        EXPECT_EQ(row.helper(), dir.path() + "/somewhere");
    }
}

TEST(Paths, WithoutOverridesTheFoldersComeFromTheUsersXdgFolders)
{
    QTemporaryDir dir;
    QCoreApplication::setOrganizationName("Dunmere");
    QCoreApplication::setApplicationName("Vellora");
    ScopedEnv noData("VELLORA_DATA_DIR", "");
    ScopedEnv noPictures("VELLORA_PICTURES_DIR", QByteArray());
    ScopedEnv data("XDG_DATA_HOME", (dir.path() + "/data").toLocal8Bit());
    ScopedEnv config("XDG_CONFIG_HOME", (dir.path() + "/config").toLocal8Bit());
    ScopedEnv home("HOME", dir.path().toLocal8Bit());
    EXPECT_EQ(get_data_location(), dir.path() + "/data/Dunmere/Vellora");
    EXPECT_EQ(get_pictures_location(), dir.path() + "/Pictures");
}

TEST(Paths, ResourcesAreFoundBesideTheProgramInTheBuildAndTheInstallTree)
{
    struct Row
    {
        char const* name;
        QStringList folders; // made below a temporary folder
        char const* program; // the program's folder
        char const* expected;
    };
    Row const rows[] = {
        {"build tree", {"build/resources"}, "build", "build/resources"},
        {"install tree", {"prefix/bin", "prefix/share/vellora/resources"}, "prefix/bin", "prefix/share/vellora/resources"},
        {"both, the one beside wins", {"prefix/bin/resources", "prefix/share/vellora/resources"}, "prefix/bin",
         "prefix/bin/resources"},
        {"neither", {"lonely"}, "lonely", "lonely/resources"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        for (QString const& folder : row.folders)
            ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
        EXPECT_EQ(find_resources_beside(dir.path() + "/" + row.program), dir.path() + "/" + row.expected);
    }
}

TEST(Paths, ResourcesPathLooksBesideThisProgramWhenNotOverridden)
{
    ScopedEnv none("VELLORA_RESOURCES_DIR", QByteArray());
    EXPECT_EQ(get_resources_path(), find_resources_beside(QCoreApplication::applicationDirPath()));
}

} // namespace
