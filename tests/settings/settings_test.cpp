#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QStringList>
#include <QVariant>
#include <map>
#include <string>

#include <sys/stat.h>

#include "message_capture.h"
#include "scoped_env.h"
#include "settings/settings.h"
#include "settings/settings_defaults.h"
#include "temporary_store.h"
#include "unprivileged_scope.h"

namespace {

// The table of defaults as the program documents it, with the pictures folder
// at "/pictures".
std::map<std::string, std::string> documented_defaults()
{
    std::map<std::string, std::string> rows = {
        {"general/dpi_multiplier", "1"},
        {"general/zoom_at_cursor", "0"},
        {"general/show_new_artwork", "1"},
        {"general/jpeg_quality", "99"},
        {"general/spinbox_mouse_sensitivity", "82"},
        {"general/spinbox_tablet_sensitivity", "89"},
        {"general/languages_auto_update", "1"},
        {"mainwindow/maximized", "1"},
        {"mainwindow/fullscreen", "0"},
        {"new/canvas_width", "1280"},
        {"new/canvas_height", "900"},
        {"new/dpi", "72"},
        {"new/units", "0"},
        {"new/custom_bg_color", "#ff9900"},
        {"new/background_index", "0"},
        {"new/bg_paper_filename", ":images/vellora/paper_1.png"},
        {"new/bg_paper_color", "#FFFFFF"},
        {"new/paper_texture_strength", "1.0"},
        {"new/paper_scale", "1.0"},
        {"tools/automatic_brush_selection", "1"},
        {"tools/auto_show_water", "1"},
        {"tools/lazy_mouse_strength", "1"},
        {"tools/selected_tool_id", "7"},
        {"palette/tracing_size", "1"},
        {"palette/mixmode_sensitivity", "31"},
        {"palette/button_color_order", "0"},
        {"palette/button_rgb_hsl", "0"},
        {"palette/radio_button_mode", "0"},
        {"palette/splitter_size_0", "0"},
        {"palette/splitter_size_1", "0"},
        {"palette/picture_file_path", "/pictures"},
        {"palette/adjust_color_sensitivity", "5"},
        {"safe_boundary/size_percent", "10"},
        {"safe_boundary/visible", "1"},
        {"safe_boundary/color", "#666666"},
        {"safe_boundary/opacity", "20"},
        {"leap/enabled", "1"},
        {"leap/mouse_press", "0"},
        {"wacom/use_pressure", "1"},
        {"tablet/high_precision", "1"},
        {"dialog_info/show_dialog_id_0", "1"},
        {"shortcut/filename", "active"},
        {"fluid/bg_paper_filename", ":images/vellora/paper_1.png"},
        {"fluid/bg_paper_color", "#FFFFFF"},
        {"fluid/paper_texture_strength", "1.0"},
        {"fluid/paper_scale", "1.0"},
        {"animation/memory", "104857600"},
        {"guidelines/horizontal", "3"},
        {"guidelines/vertical", "3"},
        {"final_render/ext", "name.#.format"},
        {"final_render/filename", "anim"},
        {"final_render/format", "png"},
        {"final_render/iterations", "5000"},
        {"final_render/padding", "5"},
        {"final_render/path", "/pictures/anim"},
        {"final_render/tmp_dir", "temp-lumora-c86f16ad3"},
    };
    std::pair<char const*, char const*> const pressure[] = {
        {"BrushTindraParameterIds::OPACITY", "100"},         {"StringsParameterIds::PART_NUM", "0"},
        {"StringsParameterIds::VEL_INF", "0"},               {"StringsParameterIds::SLOW_1", "0"},
        {"StringsParameterIds::MASS_1", "70"},               {"StringsParameterIds::MASS_2", "70"},
        {"StringsParameterIds::DIST_Z", "100"},              {"StringsParameterIds::RANDD", "100"},
        {"BrushSimpleParameterIds::OPACITY", "0"},           {"BrushSimpleParameterIds::SIZE", "100"},
        {"BrushSimpleParameterIds::HARDNESS", "0"},          {"BrushSimpleParameterIds::STEP", "0"},
        {"BrushEraserParameterIds::OPACITY", "0"},           {"BrushEraserParameterIds::SIZE", "100"},
        {"BrushEraserParameterIds::HARDNESS", "0"},          {"BrushEraserParameterIds::STEP", "0"},
        {"BrushAquarellePaintParameterIds::PRESSURE", "100"}, {"BrushAquarelleEraserParameterIds::PRESSURE", "100"},
        {"BrushAquarelleSmudgeParameterIds::PRESSURE", "100"}, {"BrushAquarelleBlendParameterIds::PRESSURE", "100"},
    };
    for (auto const& row : pressure) {
        rows[std::string("wacom/checked_") + row.first] = "1";
        rows[std::string("wacom/val_") + row.first] = row.second;
    }
    return rows;
}

TEST(SettingsDefaults, TableHoldsEveryDocumentedKeyWithItsDefault)
{
    ScopedEnv pictures("VELLORA_PICTURES_DIR", "/pictures");
    SettingsDefaults const table;
    std::map<std::string, std::string> const expected = documented_defaults();
    ASSERT_EQ(expected.size(), 96u);
    EXPECT_EQ(table.GetEntries().size(), expected.size());
    for (auto const& row : expected) {
        auto const found = table.GetEntries().find(row.first);
        ASSERT_NE(found, table.GetEntries().end()) << row.first;
        EXPECT_EQ(found->second, row.second) << row.first;
    }
    EXPECT_EQ(table.GetDefault("wacom", "val_StringsParameterIds::MASS_1"), "70");
}

TEST(SettingsDefaults, LookupJoinsPathAndKeyWithASlashEvenAtTheTopLevel)
{
    SettingsDefaults const table;
    EXPECT_EQ(table.GetDefault("general", "jpeg_quality"), "99");
    // What a top-level read on a platform without the "general" rule looks up.
    EXPECT_EQ(table.GetDefault("", "jpeg_quality"), "");
    EXPECT_EQ(table.GetDefault("", "general/jpeg_quality"), "");
    EXPECT_EQ(table.GetDefault("general", "no_such_key"), "");
}

TEST(SettingsDefaults, ComputedEntriesKeepThePicturesFolderOfWhenTheTableWasBuilt)
{
    ScopedEnv before("VELLORA_PICTURES_DIR", "/first");
    SettingsDefaults const table;
    ScopedEnv after("VELLORA_PICTURES_DIR", "/second");
    EXPECT_EQ(table.GetDefault("palette", "picture_file_path"), "/first");
    EXPECT_EQ(table.GetDefault("final_render", "path"), "/first/anim");
    EXPECT_EQ(SettingsDefaults().GetDefault("final_render", "path"), "/second/anim");
}

using SettingsStore = TemporaryStore;

TEST_F(SettingsStore, StoredValueBeatsTableDefaultWhichBeatsCallersDefault)
{
    struct Row
    {
        char const* group; // "" for the top level
        char const* key;
        QVariant stored;   // invalid: nothing stored
        QVariant callerDefault;
        QVariant expected;
    };
    Row const rows[] = {
        {"general", "jpeg_quality", QVariant(), 80, "99"},
        {"General", "jpeg_quality", QVariant(), 80, "99"},
        {"", "jpeg_quality", QVariant(), 80, "99"},
        {"general", "jpeg_quality", 50, 80, 50},
        {"shortcut", "filename", QVariant(), "mine", "active"},
        {"dialog_info", "show_dialog_id_0", QVariant(), false, "1"},
        {"dialog_info", "show_dialog_id_1", QVariant(), false, false},
        {"dialog_info", "show_dialog_id_1", QVariant(), true, true},
        {"new", "custom_bg_color", QString(""), "#123456", QString("")},
        {"app_settings/widgets/DockTilt/buttons", "collapse-button", QVariant(), true, true},
        {"first_start", "first_start_v1.5.2", QVariant(), true, true},
        {"guidelines", "no_such_key", QVariant(), QVariant(), QVariant()},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.group) + "/" + row.key);
        {
            Settings settings;
            settings.remove("");
            if (row.stored.isValid()) {
                settings.BeginGroup(row.group);
                settings.setValue(row.key, row.stored);
                settings.endGroup();
            }
        }
        Settings settings;
        settings.BeginGroup(row.group);
        QVariant const value = settings.GetValue(row.key, row.callerDefault);
        settings.endGroup();
        EXPECT_EQ(value.isValid(), row.expected.isValid());
        EXPECT_EQ(value.toString(), row.expected.toString());
        EXPECT_EQ(value.toBool(), row.expected.toBool());
    }
}

TEST_F(SettingsStore, TableDefaultsConvertAsTheirReadersExpect)
{
    Settings settings;
    settings.BeginGroup("general");
    EXPECT_EQ(settings.GetValue("jpeg_quality", 80).toInt(), 99);
    EXPECT_FALSE(settings.GetValue("zoom_at_cursor", true).toBool());
    EXPECT_TRUE(settings.GetValue("show_new_artwork", false).toBool());
    settings.endGroup();
    settings.BeginGroup("animation");
    EXPECT_EQ(settings.GetValue("memory", 0).toULongLong(), 104857600ull);
    settings.endGroup();
    settings.BeginGroup("new");
    EXPECT_FLOAT_EQ(settings.GetValue("paper_scale", 0.0f).toFloat(), 1.0f);
    EXPECT_EQ(settings.GetValue("canvas_width", 0).toUInt(), 1280u);
    settings.endGroup();
}

TEST_F(SettingsStore, GeneralGroupIsTheTopLevelOnLinux)
{
    {
        Settings settings;
        settings.BeginGroup("General");
        EXPECT_EQ(settings.group(), "");
        settings.setValue("language", "de");
        settings.endGroup();

        settings.BeginGroup("tools");
        settings.BeginGroup("general");
        EXPECT_EQ(settings.group(), "tools");
        settings.endGroup();
        EXPECT_EQ(settings.group(), "tools");
        settings.endGroup();
        EXPECT_EQ(settings.group(), "");
    }
    Settings settings;
    settings.BeginGroup("general");
    EXPECT_EQ(settings.GetValue("language", "en").toString(), "de");
    settings.endGroup();
    EXPECT_EQ(settings.value("language").toString(), "de");
    // Qt's INI form keeps top-level keys in its [General] section.
    EXPECT_TRUE(StoreText().contains("[General]\nlanguage=de\n")) << StoreText().toStdString();
    EXPECT_FALSE(StoreText().contains("[general]"));
}

TEST_F(SettingsStore, GroupMappingFollowsPlatformAndFormat)
{
    struct Rule
    {
        int platform;
        QSettings::Format format;
        bool generalIsTopLevel;
    };
    Rule const rules[] = {
        {2, QSettings::NativeFormat, true},  {2, QSettings::IniFormat, true},  {1, QSettings::NativeFormat, false},
        {1, QSettings::IniFormat, true},     {0, QSettings::NativeFormat, false},
    };
    for (Rule const& rule : rules)
        EXPECT_EQ(Settings::GeneralIsTopLevel(rule.platform, rule.format), rule.generalIsTopLevel)
            << rule.platform << " " << rule.format;

    Settings const settings;
    struct Name
    {
        char const* in;
        char const* mapped;
        char const* unmapped;
    };
    Name const names[] = {
        {"general", "", "general"}, {"GENERAL", "", "GENERAL"}, {"generally", "generally", "generally"},
        {"tools", "tools", "tools"}, {"", "", "general"},
    };
    for (Name const& name : names) {
        EXPECT_EQ(settings.MapGroupName(name.in), name.mapped) << name.in;
        EXPECT_EQ(settings.UnmapGroupName(name.in), name.unmapped) << name.in;
    }
}

TEST_F(SettingsStore, StoreIsTheOrganisationsConfigFile)
{
    EXPECT_EQ(Settings().fileName(), ConfigFolder() + "/Dunmere/Vellora.conf");
    // Found without reading it, with the organisation-wide file read beside it.
    EXPECT_EQ(Settings::StoreFiles(), QStringList({ConfigFolder() + "/Dunmere/Vellora.conf",
                                                   ConfigFolder() + "/Dunmere/Vellora.conf.lock",
                                                   ConfigFolder() + "/Dunmere.conf"}));
}

// The store holds the feedback address, the gallery author's details and the
// service key: it was written with the mask's 0644 for anyone to read.
TEST_F(SettingsStore, TheStoreIsReadableByItsOwnerOnlyWhenMadeRewrittenOrFoundOpen)
{
    mode_t const mask = ::umask(022);
    QString const store = ConfigFolder() + "/Dunmere/Vellora.conf";
    auto mode = [&store] {
        struct stat info;
        return ::stat(QFile::encodeName(store).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    {
        Settings settings;
        settings.setValue("feedback_email", "painter@example.org");
    }
    EXPECT_EQ(mode(), 0600) << "made";
    {
        Settings settings;
        settings.setValue("feedback_email", "another@example.org");
        settings.sync();
    }
    EXPECT_EQ(mode(), 0600) << "rewritten";
    ASSERT_EQ(::chmod(QFile::encodeName(store).constData(), 0644), 0);
    EXPECT_EQ(Settings().value("feedback_email").toString(), "another@example.org");
    EXPECT_EQ(mode(), 0600) << "an old one found open";
    // A store removed while the program runs comes back private too.
    ASSERT_TRUE(QFile::remove(store));
    {
        Settings settings;
        settings.setValue("feedback_email", "third@example.org");
    }
    EXPECT_EQ(mode(), 0600) << "made again";
    ::umask(mask);
}

// Run by a user who may not look into the store's folder (a test handing a
// folder to an ordinary user, a store on a share), the check of the store's
// files saw no regular file there and set the painter's settings aside.
TEST_F(SettingsStore, AStoreInAFolderTheUserCannotLookIntoIsLeftWhereItIs)
{
    QString const store = ConfigFolder() + "/Dunmere/Vellora.conf";
    {
        Settings settings;
        settings.setValue("feedback_email", "painter@example.org");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(ConfigFolder() + "/Dunmere").constData(), 0700), 0);
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    MessageCapture messages;
    {
        UnprivilegedScope const user(elsewhere.path());
        Settings settings;
        settings.value("feedback_email");
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.Messages().empty()) << messages.Messages()[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(store + ".damaged"));
    // Read from the file: the process's settings cache holds what the user saw.
    QFile file(store);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("painter@example.org"));
}

} // namespace
