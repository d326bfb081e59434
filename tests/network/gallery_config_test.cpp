#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <vector>

#include "network/crypto.h"
#include "network/gallery_config.h"
#include "network/loopback_http_server.h"
#include "scoped_env.h"
#include "settings/application_info.h"
#include "test_support.h"

namespace {

constexpr char const* kKeyHex = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
constexpr char const* kIvHex = "000102030405060708090a0b0c0d0e0f";
constexpr char const* kDownload = "/products/vellora/app_interface/DAVadazuvIdazuvo.dat";

QByteArray encipher(QByteArray const& text)
{
    return Crypto::aes_cfb_encrypt(QByteArray::fromHex(kKeyHex), QByteArray::fromHex(kIvHex), text);
}

// A data folder and settings of the test's own, the web base on a loopback
// server and a test cipher.
class GalleryConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        apply_application_identity();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, mDir.path() + "/config");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, mDir.path() + "/config");
        mEnv.push_back(std::make_unique<ScopedEnv>("VELLORA_DATA_DIR", Data().toUtf8()));
        mEnv.push_back(std::make_unique<ScopedEnv>("VELLORA_WEB_URL", server.Base().toUtf8()));
        mEnv.push_back(std::make_unique<ScopedEnv>("VELLORA_SERVICE_KEY", kKeyHex));
        mEnv.push_back(std::make_unique<ScopedEnv>("VELLORA_SERVICE_IV", kIvHex));
        QDir().mkpath(Data() + "/Data");
    }

    void TearDown() override
    {
        mEnv.clear();
        QString const standard = qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + "/.config");
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, standard);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, standard);
    }

    QString Data() const { return mDir.path() + "/data"; }
    QString Stored() const { return Data() + "/Data/data.tpg"; }
    QString BuiltIn() const { return mDir.path() + "/built_in.dat"; }

    static void Write(QString const& path, QByteArray const& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static QByteArray Read(QString const& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }
    static std::vector<int> Limits(GalleryConfig const& config)
    {
        return {config.GetPicMaxWidth(), config.GetPicMaxHeight(), config.GetPicCompression()};
    }
    // A configuration whose download has ended.
    std::unique_ptr<GalleryConfig> Loaded()
    {
        auto config = std::make_unique<GalleryConfig>(BuiltIn());
        process_events_until([&] { return !config->IsRefreshing(); });
        return config;
    }

    LoopbackHttpServer server;

private:
    QTemporaryDir mDir;
    std::vector<std::unique_ptr<ScopedEnv>> mEnv;
};

TEST_F(GalleryConfigTest, TheStoredCopyEvenEmptyBeatsTheBuiltInOneAndLimitsAreClampedWhenRead)
{
    struct Row
    {
        char const* stored; // null: no stored copy
        std::vector<int> limits;
    };
    Row const rows[] = {
        {nullptr, {800, 1280, 70}},
        {"", {1280, 1280, 99}},
        {"picMaxWidth = 2048.7\npicMaxHeight = 600\n", {2048, 600, 99}},
        {"xpicMaxWidth = 800\npicMaxWidth = 900\n", {900, 1280, 99}},
        {"picMaxWidth = 0\npicMaxHeight = -5\npicCompression = -5\n", {16, 16, 0}},
        {"picMaxWidth = 99999\npicCompression = 101\n", {16384, 1280, 100}},
    };
    Write(BuiltIn(), encipher("picMaxWidth = 800\npicCompression = 70\n"));
    for (Row const& row : rows) {
        SCOPED_TRACE(row.stored ? row.stored : "(none)");
        QFile::remove(Stored());
        if (row.stored)
            Write(Stored(), encipher(row.stored));
        Write(Data() + "/DAVadazuvIdazuvo.config", "old");
        std::unique_ptr<GalleryConfig> const config = Loaded();
        EXPECT_EQ(Limits(*config), row.limits);
        EXPECT_FALSE(QFileInfo::exists(Data() + "/DAVadazuvIdazuvo.config"));
    }
}

// The stored copy was read whole at every start whatever its size (52 MB
// read). Only a reply within the cap is ever stored, so a larger file is no
// copy of ours: the built-in one serves, and the file is not read.
TEST_F(GalleryConfigTest, AStoredCopyLargerThanAReplyIsRefusedWithoutBeingRead)
{
    QByteArray const head = "picMaxWidth = 777\npicMaxHeight = 555\npicCompression = 80\n";
    auto padded = [&head](qint64 size) { return head + QByteArray(int(size - head.size()), '\n'); };
    struct Row
    {
        char const* what;
        qint64 size;
        bool sparse;
        std::vector<int> limits;
    };
    Row const rows[] = {
        {"the largest copy a reply can leave", GalleryConfig::kReplyCap, false, {777, 555, 80}},
        {"one byte more", GalleryConfig::kReplyCap + 1, false, {800, 1280, 70}},
        {"a quarter of a gigabyte", qint64(256) << 20, true, {800, 1280, 70}},
    };
    Write(BuiltIn(), encipher("picMaxWidth = 800\npicCompression = 70\n"));
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.sparse) {
            Write(Stored(), encipher(head));
            QFile file(Stored());
            ASSERT_TRUE(file.resize(row.size));
        } else {
            Write(Stored(), encipher(padded(row.size)));
        }
        ASSERT_EQ(QFileInfo(Stored()).size(), row.size);
        auto const start = std::chrono::steady_clock::now();
        std::unique_ptr<GalleryConfig> const config = std::make_unique<GalleryConfig>(BuiltIn());
        auto const took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(Limits(*config), row.limits);
        // Reading and deciphering the large one took seconds.
        EXPECT_LT(took, std::chrono::milliseconds(500));
        process_events_until([&] { return !config->IsRefreshing(); });
    }
}

TEST_F(GalleryConfigTest, AGoodDownloadIsTakenAndStoredAnythingElseLeavesTheStoredCopyAlone)
{
    QByteArray const good = encipher("picMaxWidth = 1024\npicMaxHeight = 768\npicCompression = 80\n");
    struct Row
    {
        char const* label;
        LoopbackHttpServer::Response response;
        bool taken;
    };
    Row const rows[] = {
        {"HTML error page", {200, encipher("<html><body>Service unavailable</body></html>")}, false},
        {"HTML not enciphered", {200, "<html>picMaxWidth = 900</html>"}, false},
        {"a limit of 0", {200, encipher("picMaxWidth = 0\npicMaxHeight = 900\n")}, false},
        {"a limit that is no number", {200, encipher("picMaxWidth = x\npicMaxHeight = 900\n")}, false},
        {"a quality over 100", {200, encipher("picCompression = 300\n")}, false},
        {"over the cap", {200, encipher(QByteArray(GalleryConfig::kReplyCap + 10, '\n') + "picMaxWidth = 900\n")},
         false},
        {"a failure", {500, good}, false},
        {"a configuration", {200, good}, true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.label);
        QByteArray const before = encipher("picMaxWidth = 640\n");
        Write(Stored(), before);
        server.Set(kDownload, row.response);
        int const requests = server.Requests().count(kDownload);
        std::unique_ptr<GalleryConfig> const config = Loaded();
        EXPECT_EQ(server.Requests().count(kDownload), requests + 1);
        std::vector<int> const taken{1024, 768, 80};
        std::vector<int> const kept{640, 1280, 99};
        EXPECT_EQ(Limits(*config), row.taken ? taken : kept);
        EXPECT_EQ(Read(Stored()), row.taken ? good : before);
    }
    // The next start, offline, reads what was stored.
    server.Set(kDownload, {404, ""});
    EXPECT_EQ(Limits(*Loaded()), (std::vector<int>{1024, 768, 80}));
}

// The program's own copy was in no resource file; a build without the
// deployment's cipher could not have read an enciphered one either.
TEST_F(GalleryConfigTest, TheBuiltInCopyReadsAsPlainTextWithOrWithoutACipher)
{
    struct Row
    {
        char const* label;
        QString builtIn;
        QByteArray bytes; // written to builtIn unless empty
        std::vector<int> limits;
    };
    Row const rows[] = {
        {"the shipped copy", VELLORA_SOURCE_RESOURCES "/configs/DAVadazuvIdazuvo.dat", {}, {1280, 1280, 99}},
        {"plain text", BuiltIn(), "picMaxWidth = 800\npicCompression = 70\n", {800, 1280, 70}},
        {"enciphered", BuiltIn(), encipher("picMaxWidth = 700\n"), {700, 1280, 99}},
    };
    for (bool const cipher : {true, false}) {
        ScopedEnv key("VELLORA_SERVICE_KEY", cipher ? kKeyHex : "");
        for (Row const& row : rows) {
            if (!cipher && QString(row.label) == "enciphered")
                continue;
            SCOPED_TRACE(testing::Message() << row.label << (cipher ? " with" : " without") << " a cipher");
            QFile::remove(Stored());
            if (!row.bytes.isEmpty())
                Write(row.builtIn, row.bytes);
            auto const config = std::make_unique<GalleryConfig>(row.builtIn);
            process_events_until([&] { return !config->IsRefreshing(); });
            EXPECT_EQ(Limits(*config), row.limits);
        }
    }
    // The shipped copy names each limit: none stands on the coded fallback.
    QFile shipped(VELLORA_SOURCE_RESOURCES "/configs/DAVadazuvIdazuvo.dat");
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QString const text = QString::fromLatin1(shipped.readAll());
    EXPECT_TRUE(GalleryConfig::IsConfiguration(text));
    for (char const* key : {"picMaxWidth = 1280", "picMaxHeight = 1280", "picCompression = 99"})
        EXPECT_TRUE(text.contains(key)) << key;
}

TEST_F(GalleryConfigTest, TheRequestHashSplitsEmailAndNameAtHalfPlusOneAroundTheConstant)
{
    struct Row
    {
        char const* email;
        char const* name;
        char const* digested;
    };
    Row const rows[] = {
        {"ab@cd", "efgh", "PROOF12345ab@cdCONST678efgh"},
        {"a", "", "PROOF12345aCONST678"},
        {"", "", "PROOF12345CONST678"},
        {"\xc3\xa9@x.org", "Lys", "PROOF12345\xc3\xa9@x.orCONST678gLys"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.digested);
        QString const hash = GalleryConfig::RequestHash("PROOF12345", "CONST678", QString::fromUtf8(row.email),
                                                        QString::fromUtf8(row.name));
        EXPECT_EQ(hash, QString::fromLatin1(QCryptographicHash::hash(row.digested, QCryptographicHash::Sha512).toHex()));
        EXPECT_EQ(hash.size(), 128);
    }
    // Proof and constant are configuration; without both no hash is made.
    {
        ScopedEnv const proof("VELLORA_GALLERY_PROOF", "PROOF12345");
        ScopedEnv const constant("VELLORA_GALLERY_CONSTANT", "CONST678");
        EXPECT_EQ(GalleryConfig::RequestHash("ab@cd", "efgh"),
                  QCryptographicHash::hash("PROOF12345ab@cdCONST678efgh", QCryptographicHash::Sha512).toHex());
    }
    {
        ScopedEnv const proof("VELLORA_GALLERY_PROOF", "SHORT");
        ScopedEnv const constant("VELLORA_GALLERY_CONSTANT", "CONST678");
        EXPECT_TRUE(GalleryConfig::RequestHash("ab@cd", "efgh").isEmpty());
    }
    ScopedEnv const proof("VELLORA_GALLERY_PROOF", QByteArray());
    EXPECT_TRUE(GalleryConfig::RequestHash("ab@cd", "efgh").isEmpty());
}

} // namespace
