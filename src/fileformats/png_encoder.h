#pragma once

#include <vector>

#include <QImage>

// A PNG file of an ARGB32 picture, made on all threads: 8-bit RGBA, each row
// filtered as the usual adaptive choice picks it, the horizontal resolution
// in a pHYs chunk for both axes when it is positive. False for another
// format or when memory ran out. The image data is deflated at zlib's level.
bool encode_png(QImage const& picture, std::vector<unsigned char>* png, int level = -1);
