#pragma once

#include <QString>

// The largest brush texture read, in pixels (4096 x 4096).
constexpr long long kMaxBrushTexturePixels = 4096LL * 4096LL;

// Whether a brush texture may be read from the path: a picture of the
// program's resources (":/..."), or an existing file inside the user's
// "Brushes" folder or the program's own, links resolved. Texture paths come
// from presets and settings, which anyone can hand over.
bool is_brush_texture_path_allowed(QString const& path);
