#pragma once

#include <QString>

// Where the program finds its folders. Each can be pointed elsewhere by an
// environment variable (VELLORA_DATA_DIR, VELLORA_RESOURCES_DIR,
// VELLORA_PICTURES_DIR), read at every call, so that tests and portable set-ups
// never touch the user's real home.

// The per-user writable data folder ($XDG_DATA_HOME/<organisation>/<application>
// on Linux); it need not exist yet. No trailing separator.
QString get_data_location();

// The program's own resources folder: the folders copied into the data folder
// at start-up, the manual and the tutorial pages.
QString get_resources_path();

// The user's pictures folder.
QString get_pictures_location();

// The resources folder of a program that lives in programDir: "resources" beside
// the program in the build tree, else "../share/vellora/resources" of an install
// prefix; the first when neither exists.
QString find_resources_beside(QString const& programDir);

// The system's writable temporary folder.
QString get_temp_location();

// The user's home folder.
QString get_home_location();
