#include "fluid/fluid_shade_rows.h"

#include <algorithm>

namespace {

// Kept within the bytes before the conversion to an integer: a shade far
// beyond them, or not a number, converts to no defined integer at all.
inline unsigned char shaded_channel(unsigned char channel, float shade)
{
    float v = float(channel) + shade;
    v = v >= 1.0f ? v : 0.0f;
    v = v >= 255.0f ? 255.0f : v;
    return static_cast<unsigned char>(int(v));
}

template <bool kOthers>
inline float shade_total(ShadeRowInputs const& in, std::int64_t c)
{
    float t = (in.densA[c] + in.midA[c]) * in.weight;
    if constexpr (kOthers)
        t += in.others[c];
    return t;
}

template <bool kOthers, bool kPaper>
void shade_cells(ColorA8* row, ShadeRowInputs const& in, int y, int x0, int x1)
{
    std::int64_t c = std::int64_t(y + in.borderTop) * in.stride + x0 + in.borderLeft;
    for (int x = x0; x <= x1; ++x, ++c) {
        float paper = 0.0f;
        if constexpr (kPaper)
            paper = in.paper[c] * in.paperGain - in.paperOffset;
        float shade = paper;
        float const t = shade_total<kOthers>(in, c);
        if (t > in.plasterLimit) {
            float const blend = std::min((t - in.plasterLimit) * in.plasterBlendSpeed, 1.0f);
            // Beyond the sheet's edge lies its frame, which holds no paint:
            // taken as a neighbour it would give paint reaching the edge a
            // relief rim of its own. The edge cell stands in.
            std::int64_t const left = x > 0 ? c - 1 : c;
            std::int64_t const right = x < in.width - 1 ? c + 1 : c;
            std::int64_t const up = y > 0 ? c - in.stride : c;
            std::int64_t const down = y < in.height - 1 ? c + in.stride : c;
            float const dx = shade_total<kOthers>(in, right) - shade_total<kOthers>(in, left);
            float const dy = shade_total<kOthers>(in, down) - shade_total<kOthers>(in, up);
            float const relief = std::min(-0.4f * dx, 0.0f) + 0.5f * (dx + dy) + std::min(0.4f * dy, 0.0f);
            shade = std::clamp(in.plasterShiness * relief, -in.plasterContrastLimit, in.plasterContrastLimit)
                    + (1.0f - blend) * paper;
        }
        ColorA8& px = row[x];
        px.r = shaded_channel(px.r, shade);
        px.g = shaded_channel(px.g, shade);
        px.b = shaded_channel(px.b, shade);
    }
}

using ShadeCells = void (*)(ColorA8*, ShadeRowInputs const&, int, int, int);

ShadeCells const kShadeCells[2][2] = {
    {&shade_cells<false, false>, &shade_cells<false, true>},
    {&shade_cells<true, false>, &shade_cells<true, true>},
};

} // namespace

void fluid_shade_row(ColorA8* row, ShadeRowInputs const& in, int y, int x0, int x1, InstructionSet set)
{
    bool const others = in.others.data != nullptr;
    bool const paper = in.paper.data != nullptr;
    ShadeCells const cells = kShadeCells[others][paper];
    bool const unitSteps = in.densA.step == 1 && in.midA.step == 1 && (!others || in.others.step == 1) &&
                           (!paper || in.paper.step == 1);
    // The vectors read every neighbour of the sheet's inside; its edge rows
    // and columns take the edge cell for the missing one.
    int const a = std::max(x0, 1);
    int const b = std::min(x1, in.width - 2);
    if (!unitSteps || y <= 0 || y >= in.height - 1 || a > b) {
        cells(row, in, y, x0, x1);
        return;
    }
    ShadeRows const& rows =
        table_for<ShadeRows>(set, &make_shade_rows_baseline, &make_shade_rows_avx2, &make_shade_rows_avx512);
    cells(row, in, y, x0, a - 1);
    int const x = rows.blocks[others][paper](row, in, y, a, b);
    cells(row, in, y, x, x1);
}

void fluid_shade_row(ColorA8* row, ShadeRowInputs const& in, int y, int x0, int x1)
{
    fluid_shade_row(row, in, y, x0, x1, best_instruction_set());
}

void fluid_shade_row_scalar(ColorA8* row, ShadeRowInputs const& in, int y, int x0, int x1)
{
    kShadeCells[in.others.data != nullptr][in.paper.data != nullptr](row, in, y, x0, x1);
}
