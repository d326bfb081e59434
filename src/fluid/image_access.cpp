#include "fluid/image_access.h"

#include "common/painter/images/image.h"

std::uint8_t* image_bytes(Image* image)
{
    return reinterpret_cast<std::uint8_t*>(image->mpPixels);
}

int image_width(Image const* image)
{
    return image->mWidth;
}

int image_height(Image const* image)
{
    return image->mHeight;
}

void image_report_update(Image* image, BoundingBox<int> const& box)
{
    image->Update(box);
}
