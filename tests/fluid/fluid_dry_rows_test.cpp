#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "fluid/fluid_dry_rows.h"
#include "fluid/opacity_tables.h"
#include "fluid_test_support.h"

namespace {

using L = FluidEngine_LayerType;

constexpr int kStride = 45;
constexpr int kRows = 7;

// Planes of kStride x kRows cells, filled from the kinds of values the
// drying meets: none, tiny, ordinary, past the opacity table, negative, NaN.
struct DrySheet
{
    std::vector<float> mass, midRGB, midA, densRGB, densA;
    std::vector<std::uint8_t> mask;

    explicit DrySheet(unsigned seed)
        : mass(kStride * kRows)
        , midRGB(3 * kStride * kRows)
        , midA(kStride * kRows)
        , densRGB(3 * kStride * kRows)
        , densA(kStride * kRows)
        , mask(kStride * kRows)
    {
        std::mt19937 rng(seed);
        auto amount = [&](float scale) { return awkward_amount(rng, scale); };
        for (int k = 0; k < kStride * kRows; ++k) {
            mass[k] = amount(4.0f);
            midA[k] = amount(2500.0f);
            densA[k] = amount(2500.0f);
            mask[k] = densA[k] > 10.0f ? 1 : 0;
            for (int c = 0; c < 3; ++c) {
                midRGB[3 * k + c] = amount(300.0f);
                densRGB[3 * k + c] = amount(300.0f);
            }
        }
    }

    DryRowPlanes Planes()
    {
        return {mass.data(), midRGB.data(), midA.data(), densRGB.data(), densA.data(), mask.data(), kStride};
    }

    bool operator==(DrySheet const& o) const
    {
        return same_bits(mass, o.mass) && same_bits(midRGB, o.midRGB) && same_bits(midA, o.midA) &&
               same_bits(densRGB, o.densRGB) && same_bits(densA, o.densA);
    }
};

} // namespace

// The vector row loop of every instruction set against the cell-by-cell
// formula, bit for bit, over rows of every length and start (whole blocks, a
// tail, a tail alone) and the factors of ordinary drying, drying everything,
// and no edge term.
TEST(FluidDryRows, VectorLoopGivesTheBitsOfTheCellLoop)
{
    struct Factors
    {
        char const* name;
        float dryme, drymeSub, drymeEdge, drymeStruct, wetme, wetWater, plasterLimit;
    };
    FluidParams const defaults;
    Factors const table[] = {
        {"defaults", defaults.dryme, defaults.drymeSub, defaults.drymeEdge, defaults.drymeStruct, defaults.wetme,
         defaults.wetWater, defaults.plasterLimit},
        {"dry all", 1000.0f, defaults.drymeSub, defaults.drymeEdge, defaults.drymeStruct, defaults.wetme,
         defaults.wetWater, defaults.plasterLimit},
        {"strong edges, high plaster limit", 0.3f, 0.97f, 2.5f, 0.01f, 0.4f, 3.0f, 5000.0f},
        {"no plaster limit, no lifting", 0.05f, 0.999f, 0.5f, 0.0f, 0.0f, 0.0f, -1.0f},
    };
    int const spans[][2] = {{1, 43}, {2, 2}, {3, 6}, {1, 4}, {5, 39}, {7, 9}, {1, 40}, {2, 33}, {1, 16}, {9, 25}};
    std::vector<InstructionSet> const sets = supported_instruction_sets();
    for (InstructionSet set : sets)
    for (Factors const& t : table) {
        DryRowFactors const f{t.dryme, t.drymeSub, t.drymeEdge, t.drymeStruct,
                              t.wetme, t.wetWater, t.plasterLimit, fluid_opacity_table()};
        for (unsigned seed = 1; seed <= 12; ++seed) {
            for (auto const& span : spans) {
                DrySheet vector(seed);
                DrySheet scalar(seed);
                DryRowPlanes const pv = vector.Planes();
                DryRowPlanes const ps = scalar.Planes();
                for (int y = 1; y < kRows - 1; ++y) {
                    fluid_dry_row(pv, f, y, span[0], span[1], set);
                    fluid_dry_row_scalar(ps, f, y, span[0], span[1]);
                }
                EXPECT_TRUE(vector == scalar) << instruction_set_name(set) << ", " << t.name << ", seed " << seed
                                              << ", cells " << span[0] << ".." << span[1];
                // The run must have dried something to mean anything.
                EXPECT_FALSE(scalar == DrySheet(seed)) << t.name << ", seed " << seed;
            }
        }
    }
}

// The engine's drying pass either way, on a sheet painted at random.
TEST(FluidDryRows, EngineDryingIsTheSameWithEitherRowLoop)
{
    auto run = [](FluidEngineCPP::RowLoop loop) {
        PlainEngine e(61, 37);
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> mass(-0.2f, 2.0f), amount(0.0f, 3100.0f), colour(0.0f, 260.0f);
        for (int k = 0; k < e->GetSize(); ++k) {
            e.View(L::LayerMass).At<float>(k) = mass(rng);
            e.View(L::LayerDensA).At<float>(k) = amount(rng);
            e.View(L::LayerMidA).At<float>(k) = amount(rng);
            for (int c = 0; c < 3; ++c) {
                e.View(L::Enum(L::LayerDensR + c)).At<float>(k) = colour(rng);
                e.View(L::Enum(L::LayerMidR + c)).At<float>(k) = colour(rng);
            }
        }
        e->SetRowLoop(loop);
        e->mProcessBBox = e->GetBBox();
        for (int i = 0; i < 3; ++i)
            e->DryDensity(e->GetMassBuffer().Current(), static_cast<float*>(e->Layer_GetData(L::LayerMidR, 0)),
                          static_cast<float*>(e->Layer_GetData(L::LayerMidA, 0)), e->GetDensRGBBuffer().Current(),
                          e->GetDensABuffer().Current());
        std::vector<std::vector<std::uint8_t>> planes;
        for (L::Enum t : {L::LayerMass, L::LayerDensR, L::LayerDensG, L::LayerDensB, L::LayerDensA, L::LayerMidR,
                          L::LayerMidG, L::LayerMidB, L::LayerMidA})
            planes.push_back(plane_bytes(*e, t));
        return planes;
    };
    auto const scalar = run(FluidEngineCPP::RowLoop::Scalar);
    auto const vector = run(FluidEngineCPP::RowLoop::Vector);
    for (std::size_t i = 0; i < scalar.size(); ++i)
        EXPECT_TRUE(scalar[i] == vector[i]) << "plane " << i;
}
