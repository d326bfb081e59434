#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

#include "network/remote_data.h"
#include "settings/language.h"

// Once per run: asks the maker's web service for its list of interface
// language files, fetches those that are new or newer than the installed
// ones and made for this version, checks each by its MD5 digest (a check of
// the transfer only) and by its own code and version, stores it and tells
// the user. Every failure is silent. One object makes one pass. GUI thread.
//
// The service must be reached over https (plain http is taken only on the
// loopback, for tests); its list names each file by a plain "*.lang" name,
// which is percent-encoded into the address and stored inside the language
// folder only (any other entry counts as finished without a request).
class LanguageUpdateChecker : public RemoteData
{
    Q_OBJECT
public:
    using LangHash = Language::LangHash;

    // The list address, the files' base address and the list of languages;
    // empty addresses are those of the web base the settings configure.
    explicit LanguageUpdateChecker(Language* language = nullptr, QString listUrl = QString(),
                                   QString filesUrl = QString());

    // Requests the list; false when no request started (no or no secure
    // address).
    bool Check();
    // Check when "general/languages_auto_update" is on; false otherwise.
    bool CheckIfEnabled();
    static bool IsAutoUpdateOn();

    static std::vector<LangHash> ParseList(QByteArray const& reply);
    void UpdateOneByOne(std::vector<LangHash> const& entries);

    // Addresses this checker accepts: https anywhere, http on the loopback.
    static bool IsSecureEnough(QString const& url);

    int GetFinishedCount() const { return mFinishedCount; }
    bool IsDone() const { return mDone; }

    // The cap of the list reply; a catalogue's is the base cap.
    static constexpr qint64 kListCap = 1024 * 1024;

private:
    void OnList(QByteArray const& reply);
    void OnFile(QByteArray const& data, LangHash const& entry, int total);
    void Finish(int total);

    Language* mpLanguage;
    QString mListUrl;
    QString mFilesUrl;
    int mFinishedCount = 0;
    bool mDone = false;
};
