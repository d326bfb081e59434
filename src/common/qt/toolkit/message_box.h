#pragma once

#include "common/core/messages.h"

class QWidget;

// The parent of dialogs and message boxes. A non-null widget is registered
// first and returned; null returns the registered widget (the main window
// once it exists), or null when none is registered or it has been deleted.
QWidget* dialog_parent(QWidget* widget = nullptr);
// Registers the parent of dialogs and message boxes; null clears it.
void set_dialog_parent(QWidget* widget);

// From here on messages open modal boxes parented to dialog_parent().
void install_message_boxes();
