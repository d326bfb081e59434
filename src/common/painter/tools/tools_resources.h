#pragma once

// Makes the cursor pictures built into the program reachable under
// ":/cursors"; safe to call any number of times from any thread.
void init_tools_resources();
