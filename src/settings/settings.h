#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace detail {

// Made before the QSettings part of a Settings, which reads the store as it
// is made: sets aside a store file that is no regular file (a FIFO there
// would hold the start for ever) and keeps the file readable by its owner
// only, for it holds addresses, names and keys.
struct SettingsStoreCheck
{
    SettingsStoreCheck();
};

} // namespace detail

// The program's one settings store. Made as a short-lived local: enter a group
// with BeginGroup, read with GetValue, write with setValue, leave with endGroup;
// the destructor writes pending changes.
//
// Every read takes its default from the table of defaults (SettingsDefaults)
// whenever the table holds one for the key; the caller's default counts only for
// keys the table lacks. On Linux, and with any INI store, the group "general" is
// the top level of the store; reads there are looked up under "general".
class Settings : private detail::SettingsStoreCheck, public QSettings
{
public:
    // The store's file and the organisation-wide file QSettings reads beside
    // it, found without reading either.
    static QStringList StoreFiles();
    // Sets aside what is not a regular file among them, creates a missing
    // store file and takes group and other permissions off both.
    static void CheckStoreFiles();
    // The start holds what CheckStoreFiles has to tell until its window
    // shows: a box opened before would stand in its way (showing the splash
    // runs the pending events). Release shows what was held.
    static void HoldStoreNotices();
    static void ReleaseStoreNotices();

    // The store named by the organisation and application names set at start-up.
    Settings();
    ~Settings() override;

    void BeginGroup(QString const& group);

    // The stored value, else the table's default, else callerDefault. A table
    // default arrives as text, so readers convert ("1"/"0" read as true/false).
    QVariant GetValue(QString const& key, QVariant const& callerDefault = QVariant()) const;

    // "general" (in any case) to the top level where the rule applies.
    QString MapGroupName(QString const& group) const;
    // The top level to "general" where the rule applies.
    QString UnmapGroupName(QString const& groupPath) const;

    // Whether "general" is the top level: on Linux (platform code 2) or with an
    // INI store on any platform.
    static bool GeneralIsTopLevel(int platform, QSettings::Format format);

private:
    bool GeneralIsTopLevelHere() const;
};
