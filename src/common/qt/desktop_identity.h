#pragma once

class QApplication;

// The names by which the desktop knows the program: the launcher's file name
// (which a Wayland compositor matches the windows against) and the window
// icon every window of the application carries, in each of the icon theme's
// sizes the program ships.
void apply_desktop_identity(QApplication& app);

// The launcher's file name without ".desktop".
char const* desktop_file_id();
