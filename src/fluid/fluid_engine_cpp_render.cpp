#include "fluid/fluid_engine_cpp.h"

#include <algorithm>
#include <cstdint>

#include "fluid/fluid_engine_cpp_geometry.h"
#include "fluid/fluid_parallel_rows.h"
#include "fluid/fluid_render_rows.h"
#include "fluid/fluid_params.h"
#include "fluid/image_access.h"
#include "fluid/opacity_tables.h"

using fluid_cpp::clamped_to;
using fluid_cpp::united;

void FluidEngineCPP::RenderBlend(Image* image, int mode, float const* midRGB, float const* midA,
                                 float const* densRGB, float const* densA, std::int32_t const* flow,
                                 float const* mass)
{
    FluidParams const& p = *mpParams;
    BoundingBox<int> box;
    if (!mUpdateBBox.IsEmpty()) {
        box = united(mProcessBBox, mUpdateBBox);
        bool const shown = mRendered.valid && mRendered.process == mProcessBBox && mRendered.image == image
                           && image && mRendered.imageWidth == image_width(image)
                           && mRendered.imageHeight == image_height(image) && mRendered.stride == mStride;
        if (shown && mRenderRegion == RenderRegion::Changed) {
            // The rest of the wet region shows what its cells hold. One cell
            // more on each side: the paper relief of a pixel reads its
            // neighbours' paint, so the compositing of that ring changes too.
            BoundingBox<int> changed = united(mUpdateBBox, mDabBBox);
            changed = BoundingBox<int>(changed.x0 - 1, changed.y0 - 1, changed.x1 + 1, changed.y1 + 1);
            box = clamped_to(changed, box);
        }
    } else if (!p.IsPausedNow() && mode != 0) {
        box = united(mProcessBBox, mDabBBox);
    } else {
        box = mDabBBox;
    }
    box = clamped_to(box, mInnerBBox);

    if (!box.IsEmpty() && image) {
        std::uint8_t* const pixels = image_bytes(image);
        int const imageWidth = image_width(image);
        // Never write outside the image, whatever size it has.
        BoundingBox<int> const imageCells(mBorderLeft, mBorderTop, mBorderLeft + imageWidth - 1,
                                          mBorderTop + image_height(image) - 1);
        BoundingBox<int> const drawn = clamped_to(box, imageCells);
        if (!drawn.IsEmpty()) {
            if (p.showWater)
                RenderWater(pixels, imageWidth, drawn, midA, densA, flow, mass);
            else
                RenderPigment(pixels, imageWidth, drawn, midRGB, midA, densRGB, densA);
        }
    }

    BoundingBox<int> const process = clamped_to(mProcessBBox, mInnerBBox);
    if (image && !box.IsEmpty() && (process.IsEmpty() || united(box, process) == box))
        mRendered = RenderedWetRegion{true, mProcessBBox, image, image_width(image), image_height(image), mStride};

    mDabBBox = InvertedBoundsBBox();
    if (!box.IsEmpty() && image)
        image_report_update(image, BoundingBox<int>(box.x0 - mBorderLeft, box.y0 - mBorderTop, box.x1 - mBorderLeft,
                                       box.y1 - mBorderTop));
}

void FluidEngineCPP::RenderPigment(std::uint8_t* pixels, int imageWidth, BoundingBox<int> const& box,
                                   float const* midRGB, float const* midA, float const* densRGB,
                                   float const* densA) const
{
    RenderRowPlanes const planes{midRGB, midA, densRGB, densA, mStride, fluid_opacity_table()};
    int const bl = mBorderLeft;
    int const bt = mBorderTop;
    bool const scalar = !VectorRows();
    InstructionSet const set = mRowInstructionSet;
    fluid_parallel_rows(box.y0, box.y1, [&](int y) {
        std::uint8_t* const out = pixels + 4 * (std::size_t(y - bt) * imageWidth + (box.x0 - bl));
        if (scalar)
            fluid_render_row_scalar(planes, y, box.x0, box.x1, out);
        else
            fluid_render_row(planes, y, box.x0, box.x1, out, set);
    });
}

void FluidEngineCPP::RenderWater(std::uint8_t* pixels, int imageWidth, BoundingBox<int> const& box,
                                 float const* midA, float const* densA, std::int32_t const* flow,
                                 float const* mass) const
{
    int const stride = mStride;
    int const bl = mBorderLeft;
    int const bt = mBorderTop;
    auto clamp255 = [](float v) { return std::min(std::max(v, 0.0f), 255.0f); };
    fluid_parallel_rows(box.y0, box.y1, [&](int y) {
        std::uint8_t* out = pixels + 4 * (std::size_t(y - bt) * imageWidth + (box.x0 - bl));
        for (int x = box.x0; x <= box.x1; ++x, out += 4) {
            std::size_t const k = std::size_t(y) * stride + x;
            float const g = 255.0f - std::min((midA[k] + densA[k]) * 0.5f, 160.0f);
            float const f = float(flow[k]) * 0.6f;
            float const m = mass[k] * 255.0f;
            float const red = clamp255(g - f - m);
            float const green = clamp255((f - m) * 0.5f + g);
            float const blue = clamp255(m + f + g);
            float o = (f + 255.0f - g) * (1.0f / 255.0f);
            if (!(o > 0.0f)) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            o = std::min(o, 1.0f);
            int const alpha = int(o * 255.0f + 0.5f);
            float const fa = float(alpha);
            out[0] = fluid_premultiplied_byte(blue * fa / 255.0f + 0.5f, fa);
            out[1] = fluid_premultiplied_byte(green * fa / 255.0f + 0.5f, fa);
            out[2] = fluid_premultiplied_byte(red * fa / 255.0f + 0.5f, fa);
            out[3] = std::uint8_t(alpha);
        }
    });
}

unsigned int FluidEngineCPP::GetPixelColor(int x, int y)
{
    std::size_t const k = std::size_t(y + mBorderTop) * mStride + (x + mBorderLeft);
    float a;
    float c[3];
    fluid_pigment_colour(fluid_opacity_table(), mArrays.midA[k], mArrays.midRGB.get() + 3 * k, mArrays.densA.Current()[k],
                   mArrays.densRGB.Current() + 3 * k, a, c);
    unsigned int const alpha = unsigned(int(a * 255.0f)) & 255u;
    auto channel = [alpha](float value) {
        int const cb = int(value) & 255;
        float v = float(cb) * float(alpha) * (1.0f / 255.0f) + 0.5f;
        v = std::min(v, float(alpha));
        return unsigned(int(v)) & 255u;
    };
    return alpha << 24 | channel(c[0]) << 16 | channel(c[1]) << 8 | channel(c[2]);
}
