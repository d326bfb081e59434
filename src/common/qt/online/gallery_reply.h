#pragma once

#include <QString>

// A gallery service's message: a leading "**" makes it an error, "***" a
// warning, none or "****" an information; the rest, trimmed, is shown.
void show_gallery_message(QString const& text);
