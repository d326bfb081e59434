#include "network/language_update_checker.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <map>

#include "parameters/singleton.h"
#include "settings/application_info.h"
#include "settings/settings.h"

LanguageUpdateChecker::LanguageUpdateChecker(Language* language, QString listUrl, QString filesUrl)
    : mpLanguage(language ? language : &Language::GetInstance())
    , mListUrl(std::move(listUrl))
    , mFilesUrl(std::move(filesUrl))
{
    ApplicationInfoBase const& info = Singleton<detail::ApplicationInfo>::GetInstance();
    if (mListUrl.isEmpty())
        mListUrl = info.GetLanguagesListUrl();
    if (mFilesUrl.isEmpty())
        mFilesUrl = info.GetLanguagesUrl();
}

bool LanguageUpdateChecker::IsSecureEnough(QString const& url)
{
    QUrl const parsed = ParseUrl(url);
    if (!parsed.isValid())
        return false;
    if (parsed.scheme().toLower() == "https")
        return true;
    QString const host = parsed.host();
    return host == "localhost" || QHostAddress(host).isLoopback();
}

bool LanguageUpdateChecker::IsAutoUpdateOn()
{
    Settings settings;
    settings.BeginGroup("general");
    bool const on = settings.GetValue("languages_auto_update", true).toBool();
    settings.endGroup();
    return on;
}

bool LanguageUpdateChecker::CheckIfEnabled()
{
    return IsAutoUpdateOn() && Check();
}

bool LanguageUpdateChecker::Check()
{
    if (!IsSecureEnough(mListUrl) || !IsSecureEnough(mFilesUrl)) {
        mDone = true;
        return false;
    }
    SetBodyCap(kListCap);
    bool const started = Get(mListUrl, [this](QByteArray const& reply) { OnList(reply); },
                             [this](int, int) { mDone = true; }, 0);
    if (!started)
        mDone = true;
    return started;
}

std::vector<LanguageUpdateChecker::LangHash> LanguageUpdateChecker::ParseList(QByteArray const& reply)
{
    std::vector<LangHash> entries;
    QJsonDocument const document = QJsonDocument::fromJson(reply);
    if (!document.isArray())
        return entries;
    for (QJsonValue const& element : document.array()) {
        QJsonObject const object = element.toObject();
        LangHash entry;
        entry.code = object.value("language").toString();
        entry.file_name = object.value("file_name").toString();
        entry.version = object.value("version").toString();
        entry.hash_md5 = object.value("hash_md5").toString();
        entries.push_back(entry);
    }
    return entries;
}

void LanguageUpdateChecker::OnList(QByteArray const& reply)
{
    std::vector<LangHash> const entries = ParseList(reply);
    std::map<QString, LangHash> byFile;
    std::vector<Language::Lang> candidates;
    for (LangHash const& entry : entries) {
        byFile.emplace(entry.file_name, entry);
        candidates.push_back(entry.ToLang());
    }
    std::vector<LangHash> updates;
    for (Language::Lang const& update : mpLanguage->FindUpdates(candidates))
        updates.push_back(byFile.at(update.file_name));
    UpdateOneByOne(updates);
}

void LanguageUpdateChecker::UpdateOneByOne(std::vector<LangHash> const& entries)
{
    int const total = int(entries.size());
    if (total == 0) {
        mDone = true;
        return;
    }
    SetBodyCap(kDefaultBodyCap);
    QString const base = mFilesUrl + "/";
    for (LangHash const& entry : entries) {
        bool started = false;
        if (Language::IsPlainFileName(entry.file_name)) {
            QString const url = base + QString::fromLatin1(QUrl::toPercentEncoding(entry.file_name));
            started = Get(url, [this, entry, total](QByteArray const& data) { OnFile(data, entry, total); },
                          [this, total](int, int) { Finish(total); }, 0);
        }
        if (!started)
            Finish(total);
    }
}

void LanguageUpdateChecker::OnFile(QByteArray const& data, LangHash const& entry, int total)
{
    QByteArray const digest = QCryptographicHash::hash(data, QCryptographicHash::Md5);
    if (digest == QByteArray::fromHex(entry.hash_md5.toLatin1()))
        mpLanguage->InstallDownloaded(data, entry);
    Finish(total);
}

void LanguageUpdateChecker::Finish(int total)
{
    if (++mFinishedCount == total) {
        mDone = true;
        mpLanguage->ApplyUpdates();
    }
}
