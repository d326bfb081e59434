#pragma once

#include <QString>

class QImage;

// The largest picture, in pixels, load_image_file decodes: the size is read
// from the file's header first, so a hostile file cannot make us allocate more.
constexpr long long kMaxLoadedImagePixels = 1LL << 26;

// Reads the picture file at path into image, the format decided from the
// content. Throws std::runtime_error "Unable to load the image '<path>'.\n\n
// Error: <reason>" when the file cannot be read or is larger than
// kMaxLoadedImagePixels, and std::bad_alloc when the decoded picture cannot be
// allocated. image is left unchanged on failure.
void load_image_file(QImage& image, QString const& path);
