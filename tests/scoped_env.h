#pragma once

#include <QByteArray>
#include <QtGlobal>

// Sets (or, with a null value, unsets) an environment variable for one scope and
// puts back what was there before.
class ScopedEnv
{
public:
    ScopedEnv(char const* name, QByteArray const& value)
        : mName(name), mHadValue(qEnvironmentVariableIsSet(name)), mOldValue(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (mHadValue)
            qputenv(mName, mOldValue);
        else
            qunsetenv(mName);
    }
    ScopedEnv(ScopedEnv const&) = delete;
    ScopedEnv& operator=(ScopedEnv const&) = delete;

private:
    char const* mName;
    bool mHadValue;
    QByteArray mOldValue;
};
