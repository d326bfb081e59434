#include "settings/settings.h"

#include "settings/application_info.h"
#include "settings/settings_defaults.h"

Settings::Settings() = default;

Settings::~Settings() = default;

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
