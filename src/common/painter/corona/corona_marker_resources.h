#pragma once

// Makes the field editor's marker pictures built into the program reachable
// under ":/cursors"; safe to call any number of times from any thread.
void init_corona_marker_resources();
