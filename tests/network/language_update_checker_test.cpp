#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <utility>

#include "language_folder.h"
#include "loopback_http_server.h"
#include "message_capture.h"
#include "network/language_update_checker.h"
#include "test_support.h"

namespace {

struct Listed
{
    Listed(QString c, QString f, QString v, QString s, QString m = {})
        : code(std::move(c)), fileName(std::move(f)), version(std::move(v)), stem(std::move(s)), md5(std::move(m))
    {
    }
    QString code;
    QString fileName;
    QString version;
    QString stem; // the catalogue served under the file name; empty: none
    QString md5;  // empty: the served bytes' own digest
};

// The service on the loopback: "/languages.php" lists, "/files/<name>"
// serves the catalogues.
class UpdateService : public LanguageFolder
{
protected:
    void Serve(std::vector<Listed> const& listed)
    {
        QJsonArray list;
        for (Listed const& entry : listed) {
            QByteArray const bytes = entry.stem.isEmpty() ? QByteArray() : CatalogueBytes(entry.stem);
            QString const md5 = entry.md5.isEmpty()
                                    ? QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())
                                    : entry.md5;
            list.append(QJsonObject{{"language", entry.code}, {"file_name", entry.fileName},
                                    {"version", entry.version}, {"hash_md5", md5}});
            if (!entry.stem.isEmpty())
                server->Set("/files/" + QString::fromLatin1(QUrl::toPercentEncoding(entry.fileName)), {200, bytes});
        }
        server->Set("/languages.php", {200, QJsonDocument(list).toJson()});
    }

    // One pass, until it has finished.
    void RunPass(Language& language, bool expectStart = true)
    {
        LanguageUpdateChecker checker(&language, server->Base() + "/languages.php", server->Base() + "/files");
        ASSERT_EQ(checker.CheckIfEnabled(), expectStart);
        if (expectStart)
            ASSERT_TRUE(process_events_until([&] { return checker.IsDone(); }, 20000));
        QCoreApplication::processEvents();
    }

    QStringList FileRequests() const
    {
        QStringList files;
        for (QString const& path : server->Requests())
            if (path.startsWith("/files/"))
                files << path.mid(7);
        return files;
    }

    std::unique_ptr<LoopbackHttpServer> server = std::make_unique<LoopbackHttpServer>();
};

TEST_F(UpdateService, ANewerCatalogueIsStoredAndAnnounced)
{
    Install({"de_3"});
    Language language;
    Serve({{"de", "de_3.lang", "1.5.2.4", "de_4"}});
    MessageCapture messages;
    RunPass(language);
    EXPECT_EQ(FileRequests(), QStringList{"de_3.lang"});
    EXPECT_EQ(read_file(Folder() + "/de_3.lang"), CatalogueBytes("de_4"));
    ASSERT_TRUE(messages.WaitFor(1));
    EXPECT_EQ(messages.Messages()[0].text, "Languages were updated:\n\ndeutsch  (de)");
    EXPECT_EQ(language.GetLanguages().at(1).version, "1.5.2.4");
}

TEST_F(UpdateService, WhatIsNotStoredTable)
{
    struct Row
    {
        char const* what;
        std::vector<Listed> listed;
        QStringList requested;
    };
    Row const rows[] = {
        {"same version", {{"de", "de_3.lang", "1.5.2.3", "de_3"}}, {}},
        {"made for a newer program", {{"de", "de_next.lang", "1.6.0.1", "de_next"}}, {}},
        {"wrong digest", {{"de", "de_3.lang", "1.5.2.4", "de_4", "00112233445566778899aabbccddeeff"}}, {"de_3.lang"}},
        {"version inside differs", {{"de", "de_3.lang", "1.5.2.5", "de_4"}}, {"de_3.lang"}},
        {"parent folder", {{"it", "../x.lang", "1.5.2.0", "it"}}, {}},
        {"absolute name", {{"it", "/tmp/vellora-x.lang", "1.5.2.0", "it"}}, {}},
        {"sub folder", {{"it", "a/b.lang", "1.5.2.0", "it"}}, {}},
        {"download fails", {{"it", "it.lang", "1.5.2.0", ""}}, {"it.lang"}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        QDir(Folder()).removeRecursively();
        Install({"de_3"});
        QByteArray const before = read_file(Folder() + "/de_3.lang");
        Language language;
        server = std::make_unique<LoopbackHttpServer>();
        Serve(row.listed);
        MessageCapture messages;
        RunPass(language);
        EXPECT_EQ(FileRequests(), row.requested);
        EXPECT_EQ(read_file(Folder() + "/de_3.lang"), before);
        EXPECT_EQ(QDir(Folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"de_3.lang"});
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(Folder()).absolutePath() + "/x.lang"));
        EXPECT_FALSE(QFileInfo::exists("/tmp/vellora-x.lang"));
        EXPECT_TRUE(messages.Messages().empty());
        EXPECT_TRUE(language.GetUpdated().empty());
    }
}

TEST_F(UpdateService, OfThreeDownloadsTheTwoThatArriveAreListedOnceAllHaveFinished)
{
    Install({"de_3"});
    Language language;
    // Capital hexadecimal digits match too.
    QString const upper = QString::fromLatin1(
        QCryptographicHash::hash(CatalogueBytes("it"), QCryptographicHash::Md5).toHex().toUpper());
    Serve({{"de", "de_3.lang", "1.5.2.4", "de_4"}, {"it", "it.lang", "1.5.2.0", "it", upper},
           {"fr", "fr.lang", "1.5.2", ""}});
    MessageCapture messages;
    RunPass(language);
    EXPECT_EQ(FileRequests().size(), 3);
    ASSERT_TRUE(messages.WaitFor(1));
    EXPECT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, "Languages were updated:\n\ndeutsch  (de)\nItaliano  (it)");
}

TEST_F(UpdateService, ADamagedCatalogueWithTheRightDigestIsRefusedAndTheInstalledOneStays)
{
    Install({"de_3"});
    Language language;
    // A newer catalogue whose first translation claims more bytes than the
    // file holds: the reader of its metadata would read past it.
    QByteArray damaged = CatalogueBytes("de_4");
    int const messages = damaged.indexOf(QByteArray::fromHex("69000000")) + 5;
    ASSERT_GT(messages, 16);
    ASSERT_EQ(damaged[messages], char(3));
    qToBigEndian(quint32(0xfffffff0u), damaged.data() + messages + 1);
    QString const md5 = QString::fromLatin1(QCryptographicHash::hash(damaged, QCryptographicHash::Md5).toHex());
    server->Set("/files/de_3.lang", {200, damaged});
    server->Set("/languages.php",
                {200, QJsonDocument(QJsonArray{QJsonObject{{"language", "de"},
                                                           {"file_name", "de_3.lang"},
                                                           {"version", "1.5.2.4"},
                                                           {"hash_md5", md5}}})
                          .toJson()});
    MessageCapture shown;
    RunPass(language);
    EXPECT_EQ(FileRequests(), QStringList{"de_3.lang"});
    EXPECT_EQ(read_file(Folder() + "/de_3.lang"), CatalogueBytes("de_3"));
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"de_3.lang"});
    EXPECT_TRUE(language.GetUpdated().empty());
    EXPECT_TRUE(shown.Messages().empty());
    EXPECT_EQ(language.GetLanguages().at(1).version, "1.5.2.3");
}

TEST_F(UpdateService, AFileListedTwiceIsCheckedAgainstItsFirstEntry)
{
    Install({"de_3"});
    Language language;
    Serve({{"de", "de_3.lang", "1.5.2.5", "de_4"}, {"de", "de_3.lang", "1.5.2.4", "de_4"}});
    RunPass(language);
    // The newest listed (1.5.2.5) is chosen; its file carries 1.5.2.4.
    EXPECT_EQ(FileRequests(), QStringList{"de_3.lang"});
    EXPECT_TRUE(language.GetUpdated().empty());
}

TEST_F(UpdateService, OptionOffOrAnInsecureAddressMakesNoRequest)
{
    Install({"de_3"});
    Language language;
    Serve({{"de", "de_3.lang", "1.5.2.4", "de_4"}});
    {
        Settings settings;
        settings.BeginGroup("general");
        settings.setValue("languages_auto_update", false);
        settings.endGroup();
    }
    RunPass(language, false);
    EXPECT_TRUE(server->Requests().isEmpty());
    {
        Settings settings;
        settings.BeginGroup("general");
        settings.setValue("languages_auto_update", true);
        settings.endGroup();
    }
    LanguageUpdateChecker plain(&language, "http://example.org/languages.php", "http://example.org/files");
    EXPECT_FALSE(plain.Check());
    EXPECT_TRUE(LanguageUpdateChecker::IsSecureEnough("https://example.org/languages.php"));
    EXPECT_TRUE(LanguageUpdateChecker::IsSecureEnough("http://127.0.0.1:8080/x"));
    EXPECT_FALSE(LanguageUpdateChecker::IsSecureEnough("http://example.org/x"));
    EXPECT_FALSE(LanguageUpdateChecker::IsSecureEnough(""));
}

TEST(LanguageUpdateCheckerList, ParsesTheJsonArrayTolerantly)
{
    struct Row
    {
        QByteArray reply;
        int entries;
        QString firstCode;
    };
    Row const rows[] = {
        {"", 0, ""},
        {"not json", 0, ""},
        {"{\"language\": \"de\"}", 0, ""},
        {"[{\"language\": \"de\", \"file_name\": \"de.lang\", \"version\": \"1.5.2.4\", \"hash_md5\": \"ab\"}]", 1, "de"},
        {"[1, {\"language\": 5}]", 2, ""},
    };
    for (Row const& row : rows) {
        std::vector<Language::LangHash> const list = LanguageUpdateChecker::ParseList(row.reply);
        ASSERT_EQ(int(list.size()), row.entries) << row.reply.constData();
        if (!list.empty())
            EXPECT_EQ(list[0].code, row.firstCode);
    }
    std::vector<Language::LangHash> const one = LanguageUpdateChecker::ParseList(rows[3].reply);
    EXPECT_EQ(one[0].file_name, "de.lang");
    EXPECT_EQ(one[0].version, "1.5.2.4");
    EXPECT_EQ(one[0].hash_md5, "ab");
    EXPECT_TRUE(one[0].name.isEmpty());
}

} // namespace
