#pragma once

#include <QString>
#include <QVariant>

#include "settings/settings.h"

// Empties the settings store for one scope, before and after.
class EmptySettings
{
public:
    EmptySettings() { Clear(); }
    ~EmptySettings() { Clear(); }
    EmptySettings(EmptySettings const&) = delete;
    EmptySettings& operator=(EmptySettings const&) = delete;

    static void Clear()
    {
        Settings settings;
        settings.clear();
        settings.sync();
    }
};

// A stored value as text, "<none>" when the key is absent.
inline QString stored(QString const& key)
{
    Settings settings;
    return settings.contains(key) ? settings.value(key).toString() : QString("<none>");
}

inline void store(QString const& key, QVariant const& value)
{
    Settings settings;
    settings.setValue(key, value);
}
