#pragma once

// Makes the dialogs' own button pictures (":/icons/final/hires/...")
// available; any thread, any number of times.
void register_dialogs_icons();
