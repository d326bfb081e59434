#pragma once

#include <QString>

// Writes a plane of width x height floats as one grey picture, each value
// mapped linearly from the plane's minimum (0) to its maximum (255); the
// picture format follows the path's suffix and "__CHANNEL__" in the path
// becomes "0". A failed write is ignored: this is a debugging aid.
void save_debug_channel_image(float const* plane, int width, int height, QString path);
