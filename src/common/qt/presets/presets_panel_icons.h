#pragma once

// Makes the brush presets panel's button icons available under
// ":/icons/final" (and ":/icons/final/disabled"); any number of calls.
void register_presets_panel_icons();
