#pragma once

#include <QString>

// Every file the program writes into its data folder (papers, languages,
// colour sets, presets, keyboard sets, the safety copy) goes through this
// check first: a planted link would make the write land wherever it points,
// since QSaveFile and rename follow links. The data folder itself may be a
// link; it is its real place that counts.

// Why a write to path, a file meant for folder, must not happen: path is a
// link (a dangling one included), or the folder the file would land in
// resolves outside folder; and where folder lies in the data folder, when
// folder itself resolves outside the data folder. In words for the user,
// naming the file; empty when the write may go ahead.
QString folder_write_refusal(QString const& path, QString const& folder);

// The same for a file meant for the data folder anywhere.
QString data_folder_write_refusal(QString const& path);

// folder_write_refusal, shown to the user as a warning; true when the write
// may go ahead.
bool folder_write_allowed(QString const& path, QString const& folder);
