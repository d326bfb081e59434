#pragma once

// Makes the layers panel's button icons reachable under ":/icons/final/";
// once is enough, later calls do nothing.
void register_panel_layers_icons();
