#pragma once

// Registers the tools panels' pictures (":/icons/final/..."); a static
// library's resources are otherwise left out by the linker. Safe to call
// more than once.
void init_tools_panel_resources();
