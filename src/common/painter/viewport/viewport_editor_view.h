#pragma once

// Lets the editors read viewports (see editor_view_access.h); the viewport
// installs it when it is built. Any number of calls.
void install_viewport_editor_view();
