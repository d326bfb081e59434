#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTranslator>

#include <vector>

#include "language_folder.h"
#include "message_capture.h"
#include "planted_link.h"
#include "settings/language.h"

namespace {

using LanguageTest = LanguageFolder;

QStringList names_of(Language const& language)
{
    QStringList names;
    for (Language::Lang const& lang : language.GetLanguages())
        names << lang.name + " " + lang.version;
    return names;
}

TEST(LanguageVersions, ComparePartByPartWithPadding)
{
    struct Row
    {
        char const* a;
        char const* b;
        int text;     // sign of CompareVersionText
        int versions; // sign of CompareVersions
    };
    Row const rows[] = {
        {"1.5.2", "1.5.2.0", -1, 0}, {"1.5.10", "1.5.9", 1, 1}, {"1.5", "1.5.2", -1, -1},
        {"1.5.2.1", "1.5.2", 1, 1},  {"", "0.0.0.0", -1, 0},     {"", "1.0", -1, -1},
        {"2.0", "1.9.9", 1, 1},      {"1.5.2", "1.5.2", 0, 0},
    };
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.a << " vs " << row.b);
        EXPECT_EQ(sign(Language::CompareVersionText(row.a, row.b)), row.text);
        EXPECT_EQ(sign(Language::CompareVersions(row.a, row.b)), row.versions);
    }
}

TEST_F(LanguageTest, TheListHoldsEnglishThenTheNewestUsableCataloguePerCodeByName)
{
    struct Row
    {
        QStringList files;
        QStringList listed;
    };
    // The program is 1.5.2.
    Row const rows[] = {
        {{}, {"English "}},
        {{"de_1", "de_3"}, {"English ", "deutsch 1.5.2.3"}},
        {{"de_3", "de_1"}, {"English ", "deutsch 1.5.2.3"}},
        {{"de_3", "de_future"}, {"English ", "deutsch 1.5.2.3"}},
        {{"de_future"}, {"English "}},
        {{"it", "de_3"}, {"English ", "deutsch 1.5.2.3", "Italiano 1.5.2.0"}},
        {{"fr"}, {"English ", "fr 1.5.2"}},
        {{"noversion", "it"}, {"English ", "Italiano 1.5.2.0", "Sans version "}},
        {{"en"}, {"English ", "English (file) 1.5.2.1"}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.files.join(",").toStdString());
        QDir(Folder()).removeRecursively();
        Install(row.files);
        Language language;
        EXPECT_EQ(names_of(language), row.listed);
        EXPECT_EQ(language.GetLanguages().front().code, "en");
        EXPECT_TRUE(language.GetLanguages().front().file_name.isEmpty());
    }
}

TEST_F(LanguageTest, FilesThatAreNoCataloguesAreSkippedAndNoFolderLeavesEnglish)
{
    {
        Language language;
        QTranslator translator;
        EXPECT_FALSE(language.LoadTranslator(&translator, -1));
    }
    QDir(Folder()).removeRecursively();
    {
        Language language;
        EXPECT_EQ(names_of(language), QStringList{"English "});
    }
    Install({"it"});
    write_file(Folder() + "/broken.lang", "not a catalogue");
    write_file(Folder() + "/.hidden.lang", CatalogueBytes("de_3"));
    // The damaged file is told once the start-up's events run: here, not in
    // whichever test of this process runs them next.
    MessageCapture messages;
    Language language;
    EXPECT_EQ(names_of(language), (QStringList{"English ", "Italiano 1.5.2.0"}));
    ASSERT_TRUE(messages.WaitFor(1));
    EXPECT_TRUE(messages.Messages()[0].text.startsWith("The language file \"broken.lang\" is damaged"))
        << messages.Messages()[0].text.toStdString();
}

TEST_F(LanguageTest, TheStoredCodeChoosesTheLanguageAndEmptyOrUnknownChooseEnglish)
{
    Install({"de_3", "it", "nocode", "en"});
    struct Row
    {
        QString stored;
        QString name;
    };
    // An empty stored code must not pick the catalogue that has no code.
    Row const rows[] = {{"", "English"}, {"it", "Italiano"}, {"de", "deutsch"}, {"pt", "English"},
                        {"en", "English"}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.stored.toStdString());
        StoreLanguage(row.stored);
        Language language;
        EXPECT_EQ(language.GetCurrentLanguage().name, row.name);
        if (row.stored == "en")
            EXPECT_EQ(language.GetCurrentIndex(), 0);
    }
}

TEST_F(LanguageTest, AChoiceIsStoredAndAnnouncedOnce)
{
    Install({"de_3", "it"});
    StoreLanguage("");
    Language language;
    ASSERT_EQ(names_of(language), (QStringList{"English ", "deutsch 1.5.2.3", "Italiano 1.5.2.0"}));
    MessageCapture messages;
    language.ChangeLanguage(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(StoredLanguage(), "");

    language.ChangeLanguage(1);
    ASSERT_TRUE(messages.WaitFor(1));
    EXPECT_EQ(messages.Messages()[0].title, "Language changed");
    EXPECT_EQ(messages.Messages()[0].text, "The new language will be applied after restarting the application.");
    EXPECT_EQ(StoredLanguage(), "de");
    EXPECT_EQ(language.GetCurrentIndex(), 1);

    QTranslator translator;
    EXPECT_TRUE(language.LoadTranslator(&translator));
    EXPECT_EQ(translator.translate("QObject", "language_code"), "de");
    EXPECT_TRUE(language.LoadTranslator(&translator, 2));
    EXPECT_EQ(translator.translate("QObject", "language_native_name"), "Italiano");
    EXPECT_FALSE(language.LoadTranslator(&translator, 0)) << "English has no catalogue";
    EXPECT_FALSE(language.LoadTranslator(&translator, 3));
    EXPECT_FALSE(language.LoadTranslator(nullptr, 1));
}

TEST_F(LanguageTest, UpdatesAreTheNewerCataloguesMadeForThisVersion)
{
    Install({"de_3", "en"});
    Language language;
    struct Row
    {
        std::vector<Language::Lang> candidates;
        QStringList updates;
    };
    Row const rows[] = {
        {{{"", "de.lang", "1.5.2.3", "de"}}, {}},
        {{{"", "de.lang", "1.5.2.4", "de"}}, {"de 1.5.2.4"}},
        {{{"", "de.lang", "1.6.0.1", "de"}}, {}},
        {{{"", "it.lang", "1.5.2", "it"}, {"", "de.lang", "1.5.2.9", "de"}}, {"de 1.5.2.9", "it 1.5.2"}},
        // The installed en file counts, not the built-in entry without a version.
        {{{"", "en.lang", "1.5.2.1", "en"}}, {}},
        {{{"", "en.lang", "1.5.2.2", "en"}}, {"en 1.5.2.2"}},
    };
    for (Row const& row : rows) {
        QStringList found;
        for (Language::Lang const& lang : language.FindUpdates(row.candidates))
            found << lang.code + " " + lang.version;
        EXPECT_EQ(found, row.updates);
    }
    QDir(Folder()).removeRecursively();
    Folder();
    Language withoutFiles;
    std::vector<Language::Lang> const en{{"", "en.lang", "1.5.2.1", "en"}};
    EXPECT_EQ(withoutFiles.FindUpdates(en).size(), 1u) << "fetched once while no en file is installed";
}

TEST_F(LanguageTest, ADownloadIsStoredOnlyWhenItIsTheCatalogueTheListNamedUnderAPlainName)
{
    Install({"de_3"});
    Language language;
    QByteArray const good = CatalogueBytes("de_4");
    struct Row
    {
        char const* what;
        QByteArray data;
        Language::LangHash entry;
        bool stored;
    };
    Row const rows[] = {
        {"wrong version", good, {"", "de_3.lang", "1.5.2.5", "de", ""}, false},
        {"wrong code", good, {"", "de_3.lang", "1.5.2.4", "it", ""}, false},
        {"no bytes", QByteArray(), {"", "de_3.lang", "1.5.2.4", "de", ""}, false},
        {"no catalogue", "garbage", {"", "de_3.lang", "1.5.2.4", "de", ""}, false},
        {"parent folder", good, {"", "../x.lang", "1.5.2.4", "de", ""}, false},
        {"absolute", good, {"", mDir.path() + "/abs.lang", "1.5.2.4", "de", ""}, false},
        {"sub folder", good, {"", "a/b.lang", "1.5.2.4", "de", ""}, false},
        {"backslash", good, {"", "a\\b.lang", "1.5.2.4", "de", ""}, false},
        {"other extension", good, {"", "de.qm", "1.5.2.4", "de", ""}, false},
        {"dot name", good, {"", ".lang", "1.5.2.4", "de", ""}, false},
        {"no name", good, {"", "", "1.5.2.4", "de", ""}, false},
        {"the catalogue", good, {"", "de_3.lang", "1.5.2.4", "de", ""}, true},
    };
    QByteArray const before = read_file(Folder() + "/de_3.lang");
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(language.InstallDownloaded(row.data, row.entry), row.stored);
        QByteArray const now = read_file(Folder() + "/de_3.lang");
        EXPECT_EQ(now, row.stored ? good : before);
    }
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(Folder()).absolutePath() + "/x.lang"));
    EXPECT_FALSE(QFileInfo::exists(mDir.path() + "/abs.lang"));
    EXPECT_FALSE(QFileInfo::exists(Folder() + "/a"));
    ASSERT_EQ(language.GetUpdated().size(), 1u);
    EXPECT_EQ(language.GetUpdated()[0].version, "1.5.2.4");
    EXPECT_EQ(names_of(language), (QStringList{"English ", "deutsch 1.5.2.3"})) << "not rebuilt before ApplyUpdates";

    QDir(Folder()).removeRecursively();
    EXPECT_FALSE(language.InstallDownloaded(good, {"", "de.lang", "1.5.2.4", "de", ""})) << "no folder";
}

TEST_F(LanguageTest, ADownloadOverALinkPlantedInTheFolderIsRefusedWithAMessage)
{
    for (PlantedLink::Kind kind : {PlantedLink::Dangling, PlantedLink::ToOutsideFile}) {
        SCOPED_TRACE(PlantedLink::Name(kind));
        QDir(Folder()).removeRecursively();
        Language language;
        PlantedLink const link(Folder() + "/de.lang", kind);
        ASSERT_TRUE(link.Planted());
        MessageCapture messages;
        EXPECT_FALSE(language.InstallDownloaded(CatalogueBytes("de_4"), {"", "de.lang", "1.5.2.4", "de", ""}));
        EXPECT_TRUE(link.Untouched());
        EXPECT_TRUE(QFileInfo(Folder() + "/de.lang").isSymLink());
        EXPECT_TRUE(language.GetUpdated().empty());
        ASSERT_TRUE(messages.WaitFor(1));
        QString const text = messages.Messages().back().text;
        EXPECT_TRUE(text.contains("de.lang") && text.contains("link")) << text.toStdString();
    }
}

TEST_F(LanguageTest, ApplyingUpdatesTellsTheStoredLanguagesReloadsAndNotifies)
{
    Install({"de_3"});
    Language language;
    int notified = 0;
    language.AddOnChangeCallback(QThread::currentThread(), [&] { ++notified; });
    MessageCapture messages;
    language.ApplyUpdates();
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(notified, 0);

    ASSERT_TRUE(language.InstallDownloaded(CatalogueBytes("it"), {"", "it.lang", "1.5.2.0", "it", ""}));
    ASSERT_TRUE(language.InstallDownloaded(CatalogueBytes("de_4"), {"", "de_3.lang", "1.5.2.4", "de", ""}));
    language.ApplyUpdates();
    ASSERT_TRUE(messages.WaitFor(1));
    EXPECT_EQ(messages.Messages()[0].title, "Languages updated");
    EXPECT_EQ(messages.Messages()[0].text, "Languages were updated:\n\ndeutsch  (de)\nItaliano  (it)");
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(names_of(language), (QStringList{"English ", "deutsch 1.5.2.4", "Italiano 1.5.2.0"}));
}

TEST(LanguagePlainNames, OnlyPlainLangNamesNameAFile)
{
    struct Row
    {
        char const* name;
        bool plain;
    };
    Row const rows[] = {{"de.lang", true},   {"pt_BR-2.lang", true}, {"de.1.5.lang", true}, {"../x.lang", false},
                        {"/tmp/x.lang", false}, {"a/b.lang", false}, {"a\\b.lang", false}, {".lang", false},
                        {"..lang", false},   {"de.lang.txt", false}, {"de..x.lang", false}, {"", false},
                        {".de.lang", false}};
    for (Row const& row : rows)
        EXPECT_EQ(Language::IsPlainFileName(row.name), row.plain) << row.name;
}

} // namespace
