#pragma once

#include <QString>

// A file written under a temporary name beside its target and moved over the
// target only once it is complete, so a failed or killed write leaves the
// previous file whole. The temporary name is hidden: a dot, the target's
// name, a dot and six letters or digits. It is removed again unless Commit
// succeeded, and a write holds it locked from Create to its end, so a
// temporary nobody holds is what a killed write left behind: Create removes
// those of the same target.
class ReplacingFile
{
public:
    explicit ReplacingFile(QString const& target);
    ~ReplacingFile();

    ReplacingFile(ReplacingFile const&) = delete;
    ReplacingFile& operator=(ReplacingFile const&) = delete;

    // Creates the empty temporary file, then removes the stale temporaries
    // of the target; false when the folder cannot take the temporary.
    bool Create();
    QString TemporaryPath() const { return mTemporary; }
    // The file the temporary replaces (a symbolic link's target).
    QString TargetPath() const { return mTarget; }

    // Gives the temporary the target's permissions (or the usual ones for a
    // new file), flushes it to the disk and renames it over the target in one
    // step. False leaves the target as it was.
    bool Commit();

    // Removes the temporaries of target that no write holds, and nothing
    // else: no other name, no link, no temporary of a write still running in
    // this or another process. Returns how many went.
    static int RemoveStaleTemporaries(QString const& target);

private:
    void Release();

    QString mTarget;
    QString mTemporary;
    // An open handle on the temporary holding its lock; -1 when none.
    int mLock = -1;
    bool mCommitted = false;
};
