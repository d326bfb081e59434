#pragma once

#include <QString>

// Puts the user's copies of the shipped brushes, gradients, papers, colour sets,
// paper presets and translations in place. Start-up makes one as a local object;
// the constructor does all the work.
//
// On the first start of each version the shipped gradients, brushes, papers and
// translations replace the user's files of the same names. On every start the
// shipped colour sets, gradients, brushes, papers and presets the user lacks are
// copied back without replacing anything, and an existing but empty paper preset
// list brings the shipped presets back over the user's.
class FirstStart
{
public:
    FirstStart();

    // Copies the resources folder of that name into the data folder; a missing
    // resources folder is skipped.
    static void CopyResourceFolder(QString const& name, bool overwrite);

    // Removes the folder and everything below it; true when the folder is gone.
    // Symbolic links are removed themselves, never followed, so nothing outside
    // the folder is touched. Stops at the first entry that cannot be removed.
    static bool RemoveDirectory(QString const& path);
};
