#pragma once

#include <QString>

// Copies the folder tree at source into target, creating target and its missing
// parents first (false, and nothing copied, when that fails). Files and folders
// are taken in directory order, hidden entries left out. An existing target file
// is kept when overwrite is false and replaced when it is true. A failed entry
// makes the result false but the remaining entries are still copied; files that
// exist only in the target are never touched. True when every entry succeeded.
bool copy_dir_recursive(QString const& source, QString const& target, bool overwrite);
