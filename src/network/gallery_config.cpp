#include "network/gallery_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSaveFile>

#include <algorithm>
#include <string>

#include "common/core/paths.h"
#include "common/core/regular_file.h"
#include "network/crypto.h"
#include "network/remote_data.h"
#include "network/service_config.h"
#include "settings/application_info.h"
#include "settings/settings.h"

namespace {

char const* const kKeys[] = {"picMaxWidth", "picMaxHeight", "picCompression"};

QString decipher(QByteArray const& bytes)
{
    return QString::fromLatin1(Crypto::aes_cfb_decrypt(ServiceConfig::GetKey(), ServiceConfig::GetIv(), bytes));
}

QString gallery_configured(char const* variable, char const* key)
{
    QString const fromEnvironment = qEnvironmentVariable(variable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    Settings settings;
    settings.BeginGroup("general");
    QString const fromSettings = settings.GetValue(key, QString()).toString();
    settings.endGroup();
    return fromSettings;
}

} // namespace

namespace {

std::unique_ptr<GalleryConfig> gInstance;

void drop_instance() { gInstance.reset(); }

} // namespace

GalleryConfig& GalleryConfig::GetInstance()
{
    // Its network objects go with the application, not after it.
    if (!gInstance) {
        gInstance = std::make_unique<GalleryConfig>();
        qAddPostRoutine(drop_instance);
    }
    return *gInstance;
}

GalleryConfig::GalleryConfig(QString const& builtInPath) : mpRemote(std::make_unique<RemoteData>())
{
    QString const folder = get_data_location();
    QFile::remove(folder + "/DAVadazuvIdazuvo.config");
    QByteArray text;
    bool builtInRead = false;
    if (!ReadStored(GetStoredPath(), text)) {
        QFile builtIn(builtInPath);
        if (open_regular_file(builtIn)) {
            text = builtIn.read(kReplyCap + 1);
            builtInRead = true;
        }
    }
    // The program's own copy may stand as plain text: the cipher is the
    // deployment's, and a build without one still has its limits.
    QString const plain = QString::fromLatin1(text);
    mConfig.SetText(builtInRead && IsConfiguration(plain) ? plain : decipher(text));

    mpRemote->SetBodyCap(kReplyCap);
    QString const address = Singleton<detail::ApplicationInfo>::GetInstance().GetGalleryDefaultDataUrl();
    if (!address.isEmpty())
        mpRemote->Get(address, [this](QByteArray const& body) { OnReply(body); }, [](int, int) {});
}

GalleryConfig::~GalleryConfig() = default;

bool GalleryConfig::IsRefreshing() const { return mpRemote->GetRunningCount() > 0; }

QString GalleryConfig::GetPublishUrl()
{
    QString const base = ApplicationInfoBase::GetWebUrl();
    return base.isEmpty() ? QString() : base + "/gallery/xx_publish.php";
}

QString GalleryConfig::GetListUrl()
{
    QString const base = ApplicationInfoBase::GetWebUrl();
    return base.isEmpty() ? QString() : base + "/gallery/list.php";
}

QString GalleryConfig::GetStoredPath() { return get_data_location() + "/Data/data.tpg"; }

bool GalleryConfig::ReadStored(QString const& path, QByteArray& bytes)
{
    QFile file(path);
    if (!open_regular_file(file) || file.size() > kReplyCap)
        return false;
    // The size is checked again as the bytes come: the file may grow.
    QByteArray const read = file.read(kReplyCap + 1);
    if (read.size() > kReplyCap || file.error() != QFileDevice::NoError)
        return false;
    bytes = read;
    return true;
}

int GalleryConfig::Limit(char const* key, int fallback, int low, int high) const
{
    QMutexLocker const lock(&mMutex);
    return std::clamp(mConfig.GetInt(key, fallback), low, high);
}

int GalleryConfig::GetPicMaxWidth() const { return Limit("picMaxWidth", 1280, kMinPicSide, kMaxPicSide); }
int GalleryConfig::GetPicMaxHeight() const { return Limit("picMaxHeight", 1280, kMinPicSide, kMaxPicSide); }
int GalleryConfig::GetPicCompression() const { return Limit("picCompression", 99, 0, 100); }

bool GalleryConfig::IsConfiguration(QString const& text)
{
    ParserSimple const parser(text);
    bool named = false;
    for (char const* const key : kKeys) {
        if (parser.GetString(key, QString()).isEmpty())
            continue;
        // A value that is no number gives the fallback, whichever it is.
        int const value = parser.GetInt(key, -1);
        if (value != parser.GetInt(key, -2))
            return false;
        bool const quality = QString(key) == "picCompression";
        if (quality ? (value < 0 || value > 100) : value < 1)
            return false;
        named = true;
    }
    return named;
}

void GalleryConfig::OnReply(QByteArray const& body)
{
    QString const text = decipher(body);
    // An error page served as a success, or a broken download, must not
    // replace a good configuration, here nor on disk.
    if (!IsConfiguration(text))
        return;
    {
        QMutexLocker const lock(&mMutex);
        mConfig.SetText(text);
    }
    QString const stored = GetStoredPath();
    QDir().mkpath(QFileInfo(stored).path());
    // A write cut short keeps the old copy.
    QSaveFile file(stored);
    if (file.open(QIODevice::WriteOnly) && file.write(body) == body.size())
        file.commit();
}

QString GalleryConfig::RequestHash(QString const& email, QString const& name)
{
    QString const proof = gallery_configured("VELLORA_GALLERY_PROOF", "gallery_proof");
    QString const constant = gallery_configured("VELLORA_GALLERY_CONSTANT", "gallery_constant");
    if (proof.size() != 10 || constant.size() != 8)
        return QString();
    return RequestHash(proof, constant, email, name);
}

QString GalleryConfig::RequestHash(QString const& proof, QString const& constant, QString const& email,
                                   QString const& name)
{
    QString const s = email + name;
    int const n = s.size() / 2 + 1;
    QByteArray const text = (proof + s.left(n) + constant + s.mid(n)).toUtf8();
    Crypto::Hash<CryptoPP::SHA512> hash;
    hash.FromString(std::string(text.constData(), std::size_t(text.size())));
    std::vector<unsigned char> const& digest = hash.GetDigest();
    std::string const hex =
        Crypto::Encoder<CryptoPP::HexEncoder>::ToString(digest.data(), int(digest.size()));
    return QString::fromStdString(hex).toLower();
}
