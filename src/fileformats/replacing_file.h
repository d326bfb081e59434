#pragma once

#include <QString>

// A file written under a temporary name beside its target and moved over the
// target only once it is complete, so a failed or killed write leaves the
// previous file whole. The temporary name is hidden (it starts with a dot)
// and is removed again unless Commit succeeded.
class ReplacingFile
{
public:
    explicit ReplacingFile(QString const& target);
    ~ReplacingFile();

    ReplacingFile(ReplacingFile const&) = delete;
    ReplacingFile& operator=(ReplacingFile const&) = delete;

    // Creates the empty temporary file; false when the folder cannot take it.
    bool Create();
    QString TemporaryPath() const { return mTemporary; }
    // The file the temporary replaces (a symbolic link's target).
    QString TargetPath() const { return mTarget; }

    // Gives the temporary the target's permissions (or the usual ones for a
    // new file), flushes it to the disk and renames it over the target in one
    // step. False leaves the target as it was.
    bool Commit();

private:
    QString mTarget;
    QString mTemporary;
    bool mCommitted = false;
};
