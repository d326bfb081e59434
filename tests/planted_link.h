#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "test_support.h"

// A link planted where the program is about to write into its data folder,
// leading outside it: to a file that does not exist yet (a dangling link) or
// to a file there already. Untouched() tells whether the write left the
// outside alone: no file made behind the dangling link, the other one's
// bytes as they were.
class PlantedLink
{
public:
    enum Kind
    {
        Dangling,
        ToOutsideFile,
    };

    PlantedLink(QString const& at, Kind kind)
        : mKind(kind)
        , mTarget(mOutside.path() + "/victim")
    {
        if (kind == ToOutsideFile)
            write_file(mTarget, kOriginal);
        QDir().mkpath(QFileInfo(at).absolutePath());
        QFile::remove(at);
        mPlanted = QFile::link(mTarget, at);
    }

    static char const* Name(Kind kind) { return kind == Dangling ? "dangling link" : "link to a file outside"; }

    bool Planted() const { return mPlanted; }

    bool Untouched() const
    {
        if (mKind == Dangling)
            return !QFileInfo::exists(mTarget) && QDir(mOutside.path()).entryList(QDir::Files | QDir::Hidden).isEmpty();
        return read_file(mTarget) == kOriginal
               && QDir(mOutside.path()).entryList(QDir::Files | QDir::Hidden) == QStringList{"victim"};
    }

private:
    static constexpr char const* kOriginal = "the user's own file";

    QTemporaryDir mOutside;
    Kind mKind;
    QString mTarget;
    bool mPlanted = false;
};
