#pragma once

#include <cstdint>

#include "parameters/bounding_box.h"

class Image;

// The engines write the wet layer's pixels as bytes (blue, green, red, alpha,
// premultiplied) and report the changed box; this is all they need of Image.
std::uint8_t* image_bytes(Image* image);
int image_width(Image const* image);
int image_height(Image const* image);
void image_report_update(Image* image, BoundingBox<int> const& box);
