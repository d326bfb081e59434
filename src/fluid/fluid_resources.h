#pragma once

// Makes the paper textures built into the program reachable under
// ":images/vellora"; safe to call any number of times from any thread.
void init_fluid_resources();
