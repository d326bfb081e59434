#pragma once

// Links in the page list's icons (":/icons/preferences/..."); once is enough.
void register_preferences_icons();
