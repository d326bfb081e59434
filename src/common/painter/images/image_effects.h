#pragma once

#include <cstddef>

class Image;

// Whole-picture effects on premultiplied images, in place over the working
// size. Each effect keeps its work buffers between calls, since it is run
// over and over on pictures of one size; called with no image it releases
// them. Calls of one effect are serialised; the blur and the glow have
// buffers of their own and may run at the same time.
class ImageEffects
{
public:
    // A box blur run across the rows and then down the columns, edges
    // repeating the border pixels: every channel, alpha too, so the picture
    // stays premultiplied. The radius is capped at MAX_BLUR_RADIUS; 0 or
    // less does nothing.
    static void FastBlur(Image* image, int radius);
    // Adds strength times a copy blurred twice with the fast blur, each
    // channel saturating at 255. A strength of 0 or less changes nothing.
    static void Glow(Image* image, float strength, int radius);

    // Bytes the work buffers of both effects hold now.
    static std::size_t HeldBytes();

    static constexpr int MAX_BLUR_RADIUS = 50;
};
