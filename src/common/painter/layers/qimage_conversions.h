#pragma once

// Conversions between the painting core's Image and QImage, for the widget
// toolkit's users. They sit with the layers, the lowest library that sees
// both.

#include "parameters/bounding_box.h"
#include "parameters/coord2d.h"

#include <QImage>

class Image;

// A QImage over the image's whole buffer, without a copy.
QImage wrap_image_in_qimage(Image* image);
QImage wrap_image_in_qimage_format(Image* image, QImage::Format format);

// Copies the box of the image (all of it when the box is empty) into an
// existing QImage of the image's size, in the QImage's format; ARGB32 gets
// straight colours. A null target throws std::bad_alloc.
void image_to_qimage(Image const* image, QImage* target, BoundingBox<int> box);

// A new QImage (premultiplied ARGB) holding a copy of the whole image; a null
// QImage for a null image. Throws std::bad_alloc when the QImage cannot be made.
QImage image_to_new_qimage(Image const* image);

// Copies a box of the picture (all of it when empty; clipped to the picture)
// into the image with its top-left pixel at offset, dropping what falls
// outside the image; straight colours are premultiplied. Announces the whole
// image. A null picture throws std::bad_alloc.
void qimage_to_image(QImage const* picture, Image* image, BoundingBox<int> box, Coord2d<int> offset);
