#pragma once

#include <QString>
#include <string>
#include <unordered_map>

// The program's one table of setting defaults: key ("group/name") to default
// text. The rows are in settings_defaults.cpp; each subsystem owns the meaning of
// its keys. A handful of rows are computed when the table is built (the default
// canvas size, the pictures folder) and keep that moment's values.
class SettingsDefaults
{
public:
    // The process's table, built on first use.
    static SettingsDefaults& GetInstance();

    // Builds a table from the rows with the computed values of this moment.
    SettingsDefaults();

    // The default text of groupPath + "/" + key (the "/" is there even for an
    // empty path), or an empty text.
    QString GetDefault(QString const& groupPath, QString const& key) const;

    std::unordered_map<std::string, std::string> const& GetEntries() const { return mDefaults; }

private:
    std::unordered_map<std::string, std::string> mDefaults;
};
