#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

#include "parameters/callbacks.h"

class QThread;
class QTranslator;

// The interface languages: one translation catalogue per language code from
// the user's language folder ("Languages" in the data location), the newest
// file made for this version of the program, after the built-in English
// entry, and the user's choice ("general/language", the language code).
// A choice takes effect at the next start. The online update hands it
// downloaded catalogues to check and store. GUI thread.
class Language
{
public:
    struct Lang
    {
        QString name;
        // A plain file name inside the language folder; empty for English.
        QString file_name;
        QString version;
        QString code;
    };

    // A list entry of the online update: the fields of Lang and the digest.
    struct LangHash
    {
        QString name;
        QString file_name;
        QString version;
        QString code;
        QString hash_md5;

        Lang ToLang() const { return {name, file_name, version, code}; }
    };

    // The program's one list, built at the first call.
    static Language& GetInstance();
    // A list of its own (tests make theirs); reads the folder at once.
    Language();

    Language(Language const&) = delete;
    Language& operator=(Language const&) = delete;

    std::vector<Lang> const& GetLanguages() const { return mLanguages; }
    int GetCurrentIndex() const { return mCurrentIndex; }
    // Four empty texts when the index is outside the list.
    Lang GetCurrentLanguage() const;
    // Stores the code of the entry as the user's choice.
    void SetCurrentIndex(int index);
    // SetCurrentIndex, then tells the user the change needs a restart; an
    // equal index does nothing.
    void ChangeLanguage(int index);
    static void ShowRestartNotice();

    // Loads the catalogue of the entry (-1: the current one); false for
    // English, a bad index or a missing folder or file.
    bool LoadTranslator(QTranslator* translator, int index = -1) const;

    // The listener runs on thread after an update rebuilt the list.
    void AddOnChangeCallback(QThread* thread, std::function<void()> const& function);

    // The list and the current index read anew from the folder and settings.
    void Reload();

    // Of the candidates, the newest per code made for this version that is
    // not installed or newer than the installed catalogue.
    std::vector<Lang> FindUpdates(std::vector<Lang> const& candidates) const;
    // Checks a downloaded catalogue against its entry (a plain "*.lang" file
    // name, a catalogue whose code and version are the entry's) and stores
    // it in the folder, replacing the old file only once the new one is
    // written whole. False, storing nothing, when any check fails.
    bool InstallDownloaded(QByteArray const& data, LangHash const& entry);
    // After an update pass: tells the user which languages were stored,
    // reloads and notifies; nothing when none was.
    void ApplyUpdates();
    std::vector<Lang> const& GetUpdated() const { return mUpdated; }

    // The language folder's path (it need not exist).
    QString GetFolderPath() const;
    // Whether a name from outside may name a file in the folder: a plain
    // "*.lang" name of letters, digits, '_', '-' and inner dots.
    static bool IsPlainFileName(QString const& fileName);

    // Compares dotted version texts part by part (parts left-padded to three
    // characters): 1.5.10 is above 1.5.9, 1.5 below 1.5.2.
    static int CompareVersionText(QString const& a, QString const& b);
    // The same after padding the shorter with "0" parts: 1.5.2 equals 1.5.2.0.
    static int CompareVersions(QString const& a, QString const& b);
    // One entry per code, the newest whose first three version parts do not
    // pass the application version, in code order.
    static std::vector<Lang> SelectUsable(std::vector<Lang> const& languages, QString const& appVersion);

private:
    static Lang LangFromTranslator(QTranslator const& translator, QString const& fileName);
    std::vector<Lang> ScanFolder() const;

    std::vector<Lang> mLanguages;
    std::vector<Lang> mUpdated;
    int mCurrentIndex = 0;
    QString mFolderName;
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED> mChangeCallbacks;
};
