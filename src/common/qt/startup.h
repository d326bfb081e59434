#pragma once

#include <QString>

// Start-up helpers of main.

// With the environment variable VELLORA_STARTUP_CHECK set to 1 the program
// reports each start-up step on standard error as "start-up: <step>" and
// quits once its event loop runs: a check that it starts, for tests and
// packaging.
bool startup_check_requested();
void report_startup_step(char const* step);

// Whether an OpenGL context can be made and made current (on an offscreen
// surface). Needs the application object.
bool opengl_available();
// The warning for a system without OpenGL, with the product name: the
// program starts all the same, its canvas needs none.
QString opengl_missing_message();

// The default surface format: no sample buffers, no depth buffer.
void set_default_surface_format();

// Whether an open menu stops the canvas's periodic repaint (it does not).
constexpr bool splash_pauses_canvas_updates = false;
