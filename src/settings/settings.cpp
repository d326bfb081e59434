#include "settings/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

#include "common/core/messages.h"
#include "common/core/regular_file.h"
#include "settings/application_info.h"
#include "settings/settings_defaults.h"

namespace {

bool locate_read(QIODevice&, QSettings::SettingsMap&) { return true; }
bool locate_write(QIODevice&, QSettings::SettingsMap const&) { return true; }

// The extension of the locating store's files, which nothing makes.
constexpr char kLocateFormat[] = "vellora-locate";

// The extension QSettings gives the store's file; empty where the store is
// no file of ours to check (the registry, a property list).
QString store_extension()
{
    if (QSettings::defaultFormat() == QSettings::IniFormat)
        return QStringLiteral(".ini");
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    return QStringLiteral(".conf");
#else
    return QString();
#endif
}

bool exists_at_all(QString const& path)
{
    QFileInfo const info(path);
    return info.exists() || info.isSymLink();
}

struct StoreNotices
{
    QMutex mutex;
    bool held = false;
    QStringList texts;
};

StoreNotices& store_notices()
{
    static StoreNotices notices;
    return notices;
}

// Renamed, not read: what cannot be renamed is removed. The settings start
// from their defaults, and the user is told once.
void set_store_file_aside(QString const& path)
{
    QString aside = path + ".damaged";
    for (int n = 2; exists_at_all(aside); ++n)
        aside = QString("%1.damaged-%2").arg(path).arg(n);
    // std::rename, not QFile::rename, which copies what it cannot rename
    // and would read the FIFO.
    bool const renamed = std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0;
    bool const removed = !renamed && QFile::remove(path);
    QString const text =
        renamed ? QCoreApplication::translate("Settings",
                                              "The settings file \"%1\" is not a regular file. It was set aside as "
                                              "\"%2\"; the settings start from their defaults.")
                      .arg(path, QFileInfo(aside).fileName())
        : removed ? QCoreApplication::translate("Settings",
                                                "The settings file \"%1\" is not a regular file and was removed; the "
                                                "settings start from their defaults.")
                        .arg(path)
                  : QCoreApplication::translate("Settings",
                                                "The settings file \"%1\" is not a regular file and could not be set "
                                                "aside or removed.")
                        .arg(path);
    StoreNotices& notices = store_notices();
    QMutexLocker const lock(&notices.mutex);
    if (notices.held)
        notices.texts << text;
    else
        post_warning(text);
}

// Group and other permissions off; the owner keeps reading and writing.
void keep_to_owner(QString const& path)
{
    QFile::Permissions const others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                      | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QFile::Permissions const now = QFile::permissions(path);
    if (now & others)
        QFile::setPermissions(path, now & ~others);
}

// The store file made before QSettings makes it, so that it never exists
// with the permissions of the process's mask.
void create_private(QString const& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

detail::SettingsStoreCheck::SettingsStoreCheck() { Settings::CheckStoreFiles(); }

Settings::Settings() = default;

Settings::~Settings()
{
    // QSettings writes through a new file, which takes the old one's
    // permissions; one it had to make from nothing takes the mask's.
    sync();
    if (!store_extension().isEmpty())
        keep_to_owner(fileName());
}

QStringList Settings::StoreFiles()
{
    QString const extension = store_extension();
    if (extension.isEmpty())
        return {};
    // A store of a format of our own finds the files where QSettings looks
    // without opening the real ones: its own names exist nowhere.
    static QSettings::Format const locate = QSettings::registerFormat(kLocateFormat, locate_read, locate_write);
    QString const locateExtension = QStringLiteral(".") + kLocateFormat;
    QString located = QSettings(locate, QSettings::UserScope, QCoreApplication::organizationName(),
                                QCoreApplication::applicationName())
                          .fileName();
    if (!located.endsWith(locateExtension))
        return {};
    located.chop(locateExtension.size());
    QString const store = located + extension;
    QString const organisation = QFileInfo(store).absolutePath() + extension;
    return {store, store + ".lock", organisation};
}

void Settings::HoldStoreNotices()
{
    StoreNotices& notices = store_notices();
    QMutexLocker const lock(&notices.mutex);
    notices.held = true;
}

void Settings::ReleaseStoreNotices()
{
    StoreNotices& notices = store_notices();
    QMutexLocker const lock(&notices.mutex);
    notices.held = false;
    for (QString const& text : notices.texts)
        post_warning(text);
    notices.texts.clear();
}

void Settings::CheckStoreFiles()
{
    QStringList const files = StoreFiles();
    for (QString const& path : files)
        if (is_known_irregular_file(path))
            set_store_file_aside(path);
    if (files.isEmpty())
        return;
    QString const& store = files.front();
    if (!exists_at_all(store))
        create_private(store);
    keep_to_owner(store);
}

void Settings::BeginGroup(QString const& group)
{
    // An empty name keeps the current group, and endGroup still pairs with it.
    beginGroup(MapGroupName(group));
}

QVariant Settings::GetValue(QString const& key, QVariant const& callerDefault) const
{
    QString const tableDefault = SettingsDefaults::GetInstance().GetDefault(UnmapGroupName(group()), key);
    return value(key, tableDefault.isEmpty() ? callerDefault : QVariant(tableDefault));
}

QString Settings::MapGroupName(QString const& group) const
{
    if (GeneralIsTopLevelHere() && group.compare("general", Qt::CaseInsensitive) == 0)
        return QString();
    return group;
}

QString Settings::UnmapGroupName(QString const& groupPath) const
{
    if (GeneralIsTopLevelHere() && groupPath.isEmpty())
        return QStringLiteral("general");
    return groupPath;
}

bool Settings::GeneralIsTopLevel(int platform, QSettings::Format format)
{
    return platform == 2 || format == QSettings::IniFormat;
}

bool Settings::GeneralIsTopLevelHere() const
{
    return GeneralIsTopLevel(ApplicationInfoBase::GetPlatform(), format());
}
