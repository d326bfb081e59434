#include "settings/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTranslator>

#include <algorithm>
#include <map>

#include "common/core/data_folder_write.h"
#include "common/core/messages.h"
#include "common/core/paths.h"
#include "common/core/regular_file.h"
#include "settings/application_info.h"
#include "settings/catalogue_check.h"
#include "settings/settings.h"

namespace {

Language::Lang const kEnglish{"English", QString(), QString(), "en"};

QString translate_meta(QTranslator const& translator, char const* source)
{
    return translator.translate("QObject", source, nullptr, -1);
}

QStringList version_parts(QString const& version)
{
    return version.split('.', Qt::SkipEmptyParts);
}

// The bytes a translator loaded from memory reads for as long as it lives.
class CatalogueBytes : public QObject
{
public:
    explicit CatalogueBytes(QObject* parent)
        : QObject(parent)
    {
    }
    QByteArray mBytes;
};

// The file's bytes, when it is not larger than a catalogue may be (a larger
// one reads as its first bytes beyond the bound, which the check refuses).
QByteArray read_catalogue(QString const& path)
{
    QFile file(path);
    if (!open_regular_file(file))
        return QByteArray();
    return file.read(kMaxCatalogueBytes + 1);
}

// Loads the checked catalogue from held, which receives the translator's
// copy and must outlive the translator.
bool load_checked(QTranslator& translator, QByteArray const& bytes, QByteArray& held)
{
    if (!catalogue_fault(bytes).isEmpty())
        return false;
    held = catalogue_for_translator(bytes);
    return translator.load(reinterpret_cast<uchar const*>(held.constData()), held.size());
}

// A damaged catalogue is renamed out of the "*.lang" names, so that it is
// reported once and never read again; the user is told which and why.
void set_aside(QDir const& folder, QString const& name, QString const& fault)
{
    QString aside = name + ".broken";
    for (int n = 2; QFileInfo(folder.filePath(aside)).exists() || QFileInfo(folder.filePath(aside)).isSymLink(); ++n)
        aside = QString("%1.broken-%2").arg(name).arg(n);
    bool const renamed = folder_write_refusal(folder.filePath(aside), folder.path()).isEmpty()
                         && QFile::rename(folder.filePath(name), folder.filePath(aside));
    QString const text =
        renamed ? QCoreApplication::translate("Language",
                                              "The language file \"%1\" is damaged (%2). It was set aside as \"%3\"; "
                                              "its language is not offered.")
                      .arg(name, fault, aside)
                : QCoreApplication::translate("Language",
                                              "The language file \"%1\" is damaged (%2) and could not be set aside; "
                                              "its language is not offered.")
                      .arg(name, fault);
    // After the start-up has finished: no box stands in the way of the window.
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [text] { show_warning(text); }, Qt::QueuedConnection);
    else
        show_warning(text);
}

void sort_by_name(std::vector<Language::Lang>& list)
{
    std::stable_sort(list.begin(), list.end(), [](Language::Lang const& a, Language::Lang const& b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
}

} // namespace

Language& Language::GetInstance()
{
    static Language instance;
    return instance;
}

Language::Language()
    : mFolderName("Languages")
{
    // So that the metadata texts are known to the translation tools.
    (void)QObject::tr("language_native_name");
    (void)QObject::tr("language_code");
    (void)QObject::tr("language_file_version");
    Reload();
}

QString Language::GetFolderPath() const
{
    return QDir(get_data_location()).filePath(mFolderName);
}

bool Language::IsPlainFileName(QString const& fileName)
{
    static QRegularExpression const plain("^[A-Za-z0-9_-](?:[A-Za-z0-9_.-]{0,62}[A-Za-z0-9_-])?\\.lang$");
    return plain.match(fileName).hasMatch() && !fileName.contains("..");
}

Language::Lang Language::GetCurrentLanguage() const
{
    if (mCurrentIndex < 0 || mCurrentIndex >= int(mLanguages.size()))
        return Lang();
    return mLanguages[std::size_t(mCurrentIndex)];
}

void Language::SetCurrentIndex(int index)
{
    if (index == mCurrentIndex)
        return;
    mCurrentIndex = index;
    Settings settings;
    settings.BeginGroup("general");
    settings.setValue("language", GetCurrentLanguage().code);
    settings.endGroup();
}

void Language::ChangeLanguage(int index)
{
    if (index == mCurrentIndex)
        return;
    SetCurrentIndex(index);
    ShowRestartNotice();
}

void Language::ShowRestartNotice()
{
    show_titled_info(QCoreApplication::translate("Language", "Language changed"),
                     QCoreApplication::translate("Language",
                                                 "The new language will be applied after restarting the application."));
}

bool Language::LoadTranslator(QTranslator* translator, int index) const
{
    if (index < 0)
        index = mCurrentIndex;
    if (index < 0 || index >= int(mLanguages.size()))
        return false;
    QString const fileName = mLanguages[std::size_t(index)].file_name;
    QDir const folder(GetFolderPath());
    if (!folder.exists() || !translator || fileName.isEmpty() || !IsPlainFileName(fileName))
        return false;
    // Checked again: the file may have changed since the folder was read.
    auto* const held = new CatalogueBytes(translator);
    return load_checked(*translator, read_catalogue(folder.filePath(fileName)), held->mBytes);
}

void Language::AddOnChangeCallback(QThread* thread, std::function<void()> const& function)
{
    mChangeCallbacks.Add(thread, function);
}

Language::Lang Language::LangFromTranslator(QTranslator const& translator, QString const& fileName)
{
    Lang lang;
    lang.version = translate_meta(translator, "language_file_version");
    lang.code = translate_meta(translator, "language_code");
    lang.name = translate_meta(translator, "language_native_name");
    lang.file_name = fileName;
    if (lang.name.isEmpty())
        lang.name = QFileInfo(fileName).baseName();
    return lang;
}

std::vector<Language::Lang> Language::ScanFolder() const
{
    std::vector<Lang> found;
    QDir const folder(GetFolderPath());
    if (!folder.exists())
        return found;
    // Not hidden, any case of the extension, in directory order.
    QStringList const all = folder.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (QString const& name : all) {
        if (!name.endsWith(".lang", Qt::CaseInsensitive))
            continue;
        QByteArray const bytes = read_catalogue(folder.filePath(name));
        QString fault = catalogue_fault(bytes);
        QByteArray held;
        QTranslator translator;
        // Sound in structure, a catalogue may still be one Qt refuses.
        if (fault.isEmpty() && !load_checked(translator, bytes, held))
            fault = QCoreApplication::translate("Language", "it does not load as a catalogue");
        if (fault.isEmpty())
            found.push_back(LangFromTranslator(translator, name));
        else
            set_aside(folder, name, fault);
    }
    return found;
}

std::vector<Language::Lang> Language::SelectUsable(std::vector<Lang> const& languages, QString const& appVersion)
{
    std::map<QString, std::vector<Lang const*>> groups;
    for (Lang const& lang : languages)
        groups[lang.code].push_back(&lang);
    std::vector<Lang> usable;
    for (auto const& group : groups) {
        Lang const* best = nullptr;
        for (Lang const* lang : group.second) {
            QString const madeFor = version_parts(lang->version).mid(0, 3).join('.');
            if (CompareVersionText(madeFor, appVersion) > 0)
                continue;
            if (!best || CompareVersions(lang->version, best->version) > 0)
                best = lang;
        }
        if (best)
            usable.push_back(*best);
    }
    return usable;
}

int Language::CompareVersionText(QString const& a, QString const& b)
{
    auto padded = [](QString const& text) {
        QStringList parts = text.split('.', Qt::KeepEmptyParts);
        for (QString& part : parts)
            part = part.rightJustified(3, '0');
        return parts.join('.');
    };
    return QString::compare(padded(a), padded(b), Qt::CaseSensitive);
}

int Language::CompareVersions(QString const& a, QString const& b)
{
    QStringList pa = version_parts(a), pb = version_parts(b);
    while (pa.size() < pb.size())
        pa.append("0");
    while (pb.size() < pa.size())
        pb.append("0");
    return CompareVersionText(pa.join('.'), pb.join('.'));
}

void Language::Reload()
{
    std::vector<Lang> languages = SelectUsable(ScanFolder(), ApplicationInfoBase::GetVersionString());
    sort_by_name(languages);
    languages.insert(languages.begin(), kEnglish);
    mLanguages = std::move(languages);

    Settings settings;
    settings.BeginGroup("general");
    QString const stored = settings.GetValue("language", QString()).toString();
    settings.endGroup();
    // Nothing stored is English: a catalogue without a code must not be
    // chosen by the empty text.
    mCurrentIndex = 0;
    if (stored.isEmpty())
        return;
    for (std::size_t i = 0; i < mLanguages.size(); ++i)
        if (mLanguages[i].code == stored) {
            mCurrentIndex = int(i);
            break;
        }
}

std::vector<Language::Lang> Language::FindUpdates(std::vector<Lang> const& candidates) const
{
    // Only installed catalogues: the built-in English entry has no version,
    // so a listed "en" file would be new on every run.
    std::map<QString, QString> installed;
    for (std::size_t i = 1; i < mLanguages.size(); ++i)
        installed.emplace(mLanguages[i].code, mLanguages[i].version);
    std::vector<Lang> updates;
    for (Lang const& candidate : SelectUsable(candidates, ApplicationInfoBase::GetVersionString())) {
        auto const found = installed.find(candidate.code);
        if (found == installed.end() || CompareVersions(candidate.version, found->second) > 0)
            updates.push_back(candidate);
    }
    return updates;
}

bool Language::InstallDownloaded(QByteArray const& data, LangHash const& entry)
{
    if (entry.file_name.isEmpty() || data.isEmpty() || !IsPlainFileName(entry.file_name))
        return false;
    // The translator reads its copy where it is: held outlives it.
    Lang record;
    {
        QByteArray held;
        QTranslator translator;
        if (!load_checked(translator, data, held))
            return false;
        record = LangFromTranslator(translator, entry.file_name);
    }
    if (record.code != entry.code || record.version != entry.version)
        return false;
    QDir const folder(GetFolderPath());
    if (!folder.exists())
        return false;
    QString const path = folder.filePath(entry.file_name);
    if (QFileInfo(path).absoluteDir().canonicalPath() != folder.canonicalPath()
        || !folder_write_allowed(path, folder.path()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return false;
    mUpdated.push_back(record);
    return true;
}

void Language::ApplyUpdates()
{
    if (mUpdated.empty())
        return;
    std::vector<Lang> updated = mUpdated;
    sort_by_name(updated);
    QStringList lines;
    for (Lang const& lang : updated)
        lines << QString("%1  (%2)").arg(lang.name, lang.code);
    show_titled_info(QCoreApplication::translate("Language", "Languages updated"),
                     QCoreApplication::translate("Language", "Languages were updated:") + "\n\n" + lines.join('\n'));
    Reload();
    mChangeCallbacks.Process("");
}
