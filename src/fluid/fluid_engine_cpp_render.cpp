#include "fluid/fluid_engine_cpp.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fluid/fluid_engine_cpp_geometry.h"
#include "fluid/fluid_parallel_rows.h"
#include "fluid/fluid_render_rows.h"
#include "fluid/fluid_params.h"
#include "fluid/image_access.h"
#include "fluid/opacity_tables.h"

using fluid_cpp::clamped_to;
using fluid_cpp::united;

namespace {

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Cells whose shown amount is looked at together before one by one.
constexpr int kTotalsRun = 64;
// Pixels of a row compared with the picture together before one by one.
constexpr int kPixelRun = 16;

// The shown amounts of a run of cells brought up to what the cells hold;
// gives whether any changed and, if so, the first and last that did.
bool update_shown_run(float const* densA, float const* midA, float* shown, int& first, int& last)
{
    float totals[kTotalsRun];
    std::uint8_t changed[kTotalsRun];
    std::uint32_t differ = 0;
    for (int i = 0; i < kTotalsRun; ++i) {
        totals[i] = densA[i] + midA[i];
        std::uint32_t a, b;
        std::memcpy(&a, &totals[i], sizeof a);
        std::memcpy(&b, shown + i, sizeof b);
        changed[i] = a != b;
        differ |= a ^ b;
    }
    if (differ == 0)
        return false;
    // The cells that kept their amount get the same bits again.
    std::memcpy(shown, totals, sizeof totals);
    first = 0;
    while (!changed[first])
        ++first;
    last = kTotalsRun - 1;
    while (!changed[last])
        --last;
    return true;
}

// The picture of the water of cells x0 .. x1 of row y, 4 bytes a cell.
void render_water_row(int y, int x0, int x1, std::uint8_t* out, int stride, float const* midA, float const* densA,
                      std::int32_t const* flow, float const* mass)
{
    auto clamp255 = [](float v) { return std::min(std::max(v, 0.0f), 255.0f); };
    for (int x = x0; x <= x1; ++x, out += 4) {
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
}

} // namespace

bool FluidEngineCPP::ShadeParams::operator==(ShadeParams const& o) const
{
    return std::memcmp(values, o.values, sizeof values) == 0;
}

FluidEngineCPP::ShadeParams FluidEngineCPP::ShadeParamsNow() const
{
    FluidParams const& p = *mpParams;
    ShadeParams s;
    float const v[8] = {p.renderPaperContrast, p.renderPaperMultiplier, p.renderPaperLightness, p.plasterLimit,
                        p.plasterBlendSpeed,   p.plasterShiness,        p.plasterContrastLimit,
                        p.mPaperVisible ? 1.0f : 0.0f};
    std::copy(v, v + 8, s.values);
    return s;
}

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

    // A full step nobody asked anything of reports only the pixels whose
    // picture or shading over the layers changed: the rest of the canvas
    // already shows what compositing them again would give. That needs the
    // shown amounts of every cell and the shading as it was last drawn.
    ShadeParams const shade = ShadeParamsNow();
    bool const onlyChanged = mUpdateBBox.IsEmpty() && !p.IsPausedNow() && mode != 0
                             && mRenderRegion == RenderRegion::Changed && mShownTotalsValid && shade == mShownShade
                             && !mOtherLayersChanged.load();
    BoundingBox<int> shown;
    bool rendered = false;
    if (!box.IsEmpty() && image) {
        std::uint8_t* const pixels = image_bytes(image);
        int const imageWidth = image_width(image);
        // Never write outside the image, whatever size it has.
        BoundingBox<int> const imageCells(mBorderLeft, mBorderTop, mBorderLeft + imageWidth - 1,
                                          mBorderTop + image_height(image) - 1);
        BoundingBox<int> const drawn = clamped_to(box, imageCells);
        if (!drawn.IsEmpty()) {
            shown = RenderTracked(pixels, imageWidth, drawn, midRGB, midA, densRGB, densA, flow, mass);
            rendered = true;
            if (drawn == mInnerBBox) {
                mShownTotalsValid = true;
                mShownShade = shade;
            }
        }
    }

    BoundingBox<int> const process = clamped_to(mProcessBBox, mInnerBBox);
    if (image && !box.IsEmpty() && (process.IsEmpty() || united(box, process) == box))
        mRendered = RenderedWetRegion{true, mProcessBBox, image, image_width(image), image_height(image), mStride};

    mDabBBox = InvertedBoundsBBox();
    if (onlyChanged) {
        mStepShownBBox = rendered ? shown : BoundingBox<int>();
        mStepShownBBoxKnown = true;
        box = mStepShownBBox;
    }
    if (!box.IsEmpty() && image)
        image_report_update(image, BoundingBox<int>(box.x0 - mBorderLeft, box.y0 - mBorderTop, box.x1 - mBorderLeft,
                                       box.y1 - mBorderTop));
}

BoundingBox<int> FluidEngineCPP::RenderTracked(std::uint8_t* pixels, int imageWidth, BoundingBox<int> const& box,
                                               float const* midRGB, float const* midA, float const* densRGB,
                                               float const* densA, std::int32_t const* flow, float const* mass)
{
    RenderRowPlanes const planes{midRGB, midA, densRGB, densA, mStride, fluid_opacity_table()};
    bool const water = mpParams->showWater;
    bool const scalar = !VectorRows();
    InstructionSet const set = mRowInstructionSet;
    int const stride = mStride;
    int const bl = mBorderLeft;
    int const bt = mBorderTop;
    float* const shownTotals = mArrays.shownTotals.get();
    int const width = box.x1 - box.x0 + 1;
    // The relief of a pixel reads the amounts of its four neighbours.
    BoundingBox<int> const ring = clamped_to(BoundingBox<int>(box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1),
                                             BoundingBox<int>(0, 0, mStride - 1, mRows - 1));
    auto row = [&](int y) {
        BoundingBox<int> changed;
        if (y >= box.y0 && y <= box.y1) {
            thread_local std::vector<std::uint8_t> line;
            if (line.size() < std::size_t(4) * width)
                line.resize(std::size_t(4) * width);
            if (water)
                render_water_row(y, box.x0, box.x1, line.data(), stride, midA, densA, flow, mass);
            else if (scalar)
                fluid_render_row_scalar(planes, y, box.x0, box.x1, line.data());
            else
                fluid_render_row(planes, y, box.x0, box.x1, line.data(), set);
            std::uint8_t* const out = pixels + 4 * (std::size_t(y - bt) * imageWidth + (box.x0 - bl));
            std::uint8_t const* const drawnRow = line.data();
            int first = 0;
            while (first + kPixelRun <= width && std::memcmp(out + 4 * first, drawnRow + 4 * first, 4 * kPixelRun) == 0)
                first += kPixelRun;
            while (first < width && std::memcmp(out + 4 * first, drawnRow + 4 * first, 4) == 0)
                ++first;
            if (first < width) {
                int last = width - 1;
                // The pixel at first differs, so no run reaching it is passed over.
                while (last - kPixelRun + 1 >= first
                       && std::memcmp(out + 4 * (last - kPixelRun + 1), drawnRow + 4 * (last - kPixelRun + 1),
                                      4 * kPixelRun) == 0)
                    last -= kPixelRun;
                while (std::memcmp(out + 4 * last, drawnRow + 4 * last, 4) == 0)
                    --last;
                std::memcpy(out + 4 * first, line.data() + 4 * first, std::size_t(4) * (last - first + 1));
                changed.Add(box.x0 + first, y);
                changed.Add(box.x0 + last, y);
            }
        }
        int first = -1, last = -1;
        std::size_t const rowStart = std::size_t(y) * stride;
        int x = ring.x0;
        // Whole runs first, then the cells left one by one.
        for (; x + kTotalsRun - 1 <= ring.x1; x += kTotalsRun) {
            int a = 0, b = 0;
            if (update_shown_run(densA + rowStart + x, midA + rowStart + x, shownTotals + rowStart + x, a, b)) {
                if (first < 0)
                    first = x + a;
                last = x + b;
            }
        }
        for (; x <= ring.x1; ++x) {
            std::size_t const k = rowStart + x;
            float const t = densA[k] + midA[k];
            if (!same_bits(t, shownTotals[k])) {
                shownTotals[k] = t;
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first >= 0) {
            changed.Add(first - 1, y - 1);
            changed.Add(last + 1, y + 1);
        }
        return changed;
    };
    BoundingBox<int> const all = fluid_parallel_rows_combined(
        ring.y0, ring.y1, BoundingBox<int>(), row,
        [](BoundingBox<int> const& a, BoundingBox<int> const& b) { return united(a, b); });
    return clamped_to(all, mInnerBBox);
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

void FluidEngineCPP::HoldPicture(Image* image)
{
    BoundingBox<int> const box = united(united(mProcessBBox, mUpdateBBox), mDabBBox);
    mHeldPictureBBox = clamped_to(united(mHeldPictureBBox, box), mInnerBBox);
    mDabBBox = InvertedBoundsBBox();
    // Outside the held box every pixel shows its cells: paint of the passes
    // before the catch-up is drawn alone.
    mRendered = RenderedWetRegion{true, mProcessBBox, image, image_width(image), image_height(image), mStride};
    mStepShownBBox = BoundingBox<int>();
    mStepShownBBoxKnown = true;
}

void FluidEngineCPP::CatchUpPicture(Image* image)
{
    if (mHeldPictureBBox.IsEmpty() || !image)
        return;
    BoundingBox<int> const held = mHeldPictureBBox;
    mHeldPictureBBox.Clear();
    BoundingBox<int> const imageCells(mBorderLeft, mBorderTop, mBorderLeft + image_width(image) - 1,
                                      mBorderTop + image_height(image) - 1);
    BoundingBox<int> const drawn = clamped_to(clamped_to(held, mInnerBBox), imageCells);
    if (drawn.IsEmpty())
        return;
    // As after a full step: only the pixels whose picture or shading
    // changed, when the shown amounts and the shading are known.
    ShadeParams const shade = ShadeParamsNow();
    bool const onlyChanged = mShownTotalsValid && shade == mShownShade && !mOtherLayersChanged.load();
    FluidPhaseTimer t;
    BoundingBox<int> shown;
    {
        FluidPacedPass const paced(mPaces[kRenderingPass], double(drawn.Width()) * double(drawn.Height()), &mTrials);
        shown = RenderTracked(image_bytes(image), image_width(image), drawn, mArrays.midRGB.get(), mArrays.midA.get(),
                              mArrays.densRGB.Current(), mArrays.densA.Current(), mArrays.flow.get(),
                              mArrays.mass.Current());
    }
    AddTiming("#9 held picture", t.ElapsedMilliseconds());
    if (drawn == mInnerBBox) {
        mShownTotalsValid = true;
        mShownShade = shade;
    }
    BoundingBox<int> const report = clamped_to(onlyChanged ? shown : united(drawn, shown), imageCells);
    if (!report.IsEmpty())
        image_report_update(image, BoundingBox<int>(report.x0 - mBorderLeft, report.y0 - mBorderTop,
                                                    report.x1 - mBorderLeft, report.y1 - mBorderTop));
}
