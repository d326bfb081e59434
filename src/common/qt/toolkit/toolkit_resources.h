#pragma once

// Registers the resources the toolkit ships (":/configs/..."); a static
// library's resources are otherwise left out by the linker. Safe to call
// more than once.
void init_toolkit_resources();
