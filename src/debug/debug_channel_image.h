#pragma once

#include <QString>

// Writes a plane of width x height floats as one grey picture, each value
// mapped linearly from the plane's minimum (0) to its maximum (255); the
// picture format follows the path's suffix and "__CHANNEL__" in the path
// becomes "0". A failed write is ignored: this is a debugging aid.
void save_debug_channel_image(float const* plane, int width, int height, QString path);
// The same for a plane of interleaved groups of channels floats: channel c
// of every group becomes its own grey picture (scaled from that channel's
// minimum to its maximum), written to path with "__CHANNEL__" replaced by c.
void save_debug_channel_image(float const* plane, int channels, int width, int height, QString const& path);
