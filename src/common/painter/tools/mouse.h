#pragma once

// The pointer state is shared by the editors and the tools.
#include "common/painter/editors/mouse.h"
