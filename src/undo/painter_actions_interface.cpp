#include "undo/painter_actions_interface.h"

PainterActionsInterface::~PainterActionsInterface() = default;
