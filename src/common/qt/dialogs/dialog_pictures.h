#pragma once

// Makes the pictures of the splash, about, feedback and tutorial windows
// (":/images/...", ":/icons/final/...") available; any number of calls.
void init_dialog_pictures();
