#pragma once

#include <QString>

// A reply of the online services (feedback, gallery): a leading "**" makes
// it an error, "***" a warning, none or "****" an information; the rest,
// trimmed, is shown.
void show_service_message(QString const& text);
