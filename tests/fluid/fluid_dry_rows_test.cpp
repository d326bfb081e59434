#include <gtest/gtest.h>

#include <cmath>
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

    // Clear water: no pigment anywhere, settled or carried, the colours
    // left as they are (some cells' carried colour already the settled one).
    // specks: a few cells hold pigment, -0, a tiny amount or infinite water,
    // so that blocks of every kind meet.
    static DrySheet ClearWater(unsigned seed, bool specks)
    {
        DrySheet s(seed);
        std::mt19937 rng(seed * 31 + 7);
        std::uniform_int_distribution<int> pick(0, 39);
        for (int k = 0; k < kStride * kRows; ++k) {
            s.midA[k] = 0.0f;
            s.densA[k] = 0.0f;
            s.mass[k] = std::abs(s.mass[k]);
            if (pick(rng) < 8)
                s.mass[k] = 0.0f;
            if (pick(rng) < 10)
                for (int c = 0; c < 3; ++c)
                    s.midRGB[3 * k + c] = s.densRGB[3 * k + c];
            if (specks) {
                switch (pick(rng)) {
                case 0: s.densA[k] = 40.0f; break;
                case 1: s.midA[k] = 25.0f; break;
                case 2: s.densA[k] = -0.0f; break;
                case 3: s.midA[k] = -0.0f; break;
                case 4: s.densA[k] = 1e-30f; break;
                case 5: s.mass[k] = std::numeric_limits<float>::infinity(); break;
                case 6: s.mass[k] = std::numeric_limits<float>::quiet_NaN(); break;
                default: break;
                }
            }
            s.mask[k] = s.densA[k] > 10.0f ? 1 : 0;
        }
        return s;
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

// Sheets of clear water, with and without specks of pigment, on every
// instruction set: the vector loop's bits are the cell loop's, every water
// cell has dried, and the carried colour of each wet cell without pigment
// is the settled one.
TEST(FluidDryRows, ClearWaterGivesTheBitsOfTheCellLoop)
{
    FluidParams const defaults;
    DryRowFactors const f{defaults.dryme,  defaults.drymeSub, defaults.drymeEdge,    defaults.drymeStruct,
                          defaults.wetme,  defaults.wetWater, defaults.plasterLimit, fluid_opacity_table()};
    int const spans[][2] = {{1, 43}, {3, 6}, {2, 33}, {9, 25}};
    for (InstructionSet set : supported_instruction_sets()) {
        for (bool specks : {false, true}) {
            for (unsigned seed = 1; seed <= 8; ++seed) {
                for (auto const& span : spans) {
                    SCOPED_TRACE(testing::Message() << instruction_set_name(set) << (specks ? ", specks" : "")
                                                    << ", seed " << seed << ", cells " << span[0] << ".." << span[1]);
                    DrySheet const before = DrySheet::ClearWater(seed, specks);
                    DrySheet vector = before;
                    DrySheet scalar = before;
                    DryRowPlanes const pv = vector.Planes();
                    DryRowPlanes const ps = scalar.Planes();
                    for (int y = 1; y < kRows - 1; ++y) {
                        fluid_dry_row(pv, f, y, span[0], span[1], set);
                        fluid_dry_row_scalar(ps, f, y, span[0], span[1]);
                    }
                    EXPECT_TRUE(vector == scalar);
                    int dried = 0, coloured = 0;
                    for (int y = 1; y < kRows - 1; ++y) {
                        for (int x = span[0]; x <= span[1]; ++x) {
                            int const k = y * kStride + x;
                            if (!(before.mass[k] > 0.0f) || std::isinf(before.mass[k]))
                                continue;
                            dried += vector.mass[k] < before.mass[k];
                            if (before.densA[k] == 0.0f && before.midA[k] == 0.0f)
                                coloured += std::memcmp(&vector.midRGB[3 * k], &before.densRGB[3 * k],
                                                        3 * sizeof(float)) == 0;
                            else
                                ++coloured;
                        }
                    }
                    int wet = 0;
                    for (int y = 1; y < kRows - 1; ++y)
                        for (int x = span[0]; x <= span[1]; ++x) {
                            float const m = before.mass[y * kStride + x];
                            wet += m > 0.0f && !std::isinf(m);
                        }
                    EXPECT_GT(wet, 0);
                    EXPECT_EQ(dried, wet);
                    EXPECT_EQ(coloured, wet);
                }
            }
        }
    }
}

// The engine's drying over several passes, on the whole team and alone,
// against the cell loop with the pigment mask made afresh from the amounts
// before each pass: a mask left from an earlier pass, or one read as it is
// being rewritten, changes the edge term. Over the whole sheet and over
// boxes of one row, of one row more than a band of the pass, of a band and
// of two bands less one, inside the sheet.
TEST(FluidDryRows, EngineDryingReadsThePigmentAsItWasBeforeThePass)
{
    // Rows from the sheet's first and how many; 0 rows: the whole sheet.
    struct Rows
    {
        int from, count;
    };
    Rows const boxes[] = {{0, 0}, {2, 1}, {1, 17}, {3, 16}, {0, 31}};
    for (Rows const& rows : boxes) {
        for (int threads : {1, 4}) {
            for (bool clear : {false, true}) {
                SCOPED_TRACE(testing::Message() << threads << " threads" << (clear ? ", clear water" : "") << ", rows "
                                                << rows.from << " + " << rows.count);
                PlainEngine e(150, 35);
                e.params.dryme = 0.6f;
                e.params.drymeEdge = 2.0f;
                e.params.plasterLimit = 5000.0f;
                int const n = e->GetSize();
                int const stride = e->GetStride();
                std::mt19937 rng(11);
                std::uniform_real_distribution<float> unit(0.0f, 1.0f);
                for (int k = 0; k < n; ++k) {
                    e.View(L::LayerMass).At<float>(k) = 0.2f + 2.0f * unit(rng);
                    // Amounts around the mask's threshold, in patches, so that
                    // cells cross it from pass to pass.
                    bool const pigment = !clear && (k / 7) % 3 != 0;
                    e.View(L::LayerDensA).At<float>(k) = pigment ? 30.0f * unit(rng) : 0.0f;
                    e.View(L::LayerMidA).At<float>(k) = pigment ? 30.0f * unit(rng) : 0.0f;
                    for (int c = 0; c < 3; ++c) {
                        e.View(L::Enum(L::LayerDensR + c)).At<float>(k) = 255.0f * unit(rng);
                        e.View(L::Enum(L::LayerMidR + c)).At<float>(k) = 255.0f * unit(rng);
                    }
                }
                auto plane = [&](L::Enum t) { return static_cast<float*>(e->Layer_GetData(t, 0)); };
                std::vector<float> mass(plane(L::LayerMass), plane(L::LayerMass) + n);
                std::vector<float> densA(plane(L::LayerDensA), plane(L::LayerDensA) + n);
                std::vector<float> midA(plane(L::LayerMidA), plane(L::LayerMidA) + n);
                std::vector<float> densRGB(plane(L::LayerDensR), plane(L::LayerDensR) + 3 * n);
                std::vector<float> midRGB(plane(L::LayerMidR), plane(L::LayerMidR) + 3 * n);
                std::vector<std::uint8_t> mask(static_cast<std::size_t>(n));
                DryRowPlanes const want{mass.data(), midRGB.data(), midA.data(), densRGB.data(), densA.data(),
                                        mask.data(), stride};
                FluidParams const& p = e.params;
                DryRowFactors const f{p.dryme, p.drymeSub, p.drymeEdge, p.drymeStruct,
                                      p.wetme, p.wetWater, p.plasterLimit, fluid_opacity_table()};
                BoundingBox<int> box = e->GetBBox();
                if (rows.count > 0)
                    box = BoundingBox<int>(box.x0 + 3, box.y0 + rows.from, box.x1 - 5, box.y0 + rows.from + rows.count - 1);
                for (int pass = 0; pass < 4; ++pass) {
                    e->mProcessBBox = box;
                    with_threads(threads, [&] {
                        e->DryDensity(e->GetMassBuffer().Current(), plane(L::LayerMidR), plane(L::LayerMidA),
                                      e->GetDensRGBBuffer().Current(), e->GetDensABuffer().Current());
                    });
                    for (int k = 0; k < n; ++k)
                        mask[k] = densA[k] > 10.0f ? 1 : 0;
                    for (int y = box.y0; y <= box.y1; ++y)
                        fluid_dry_row_scalar(want, f, y, box.x0, box.x1);
                }
                auto same = [](float const* a, std::vector<float> const& b) {
                    return std::memcmp(a, b.data(), b.size() * sizeof(float)) == 0;
                };
                EXPECT_TRUE(same(plane(L::LayerMass), mass));
                EXPECT_TRUE(same(plane(L::LayerDensA), densA));
                EXPECT_TRUE(same(plane(L::LayerMidA), midA));
                EXPECT_TRUE(same(plane(L::LayerDensR), densRGB));
                EXPECT_TRUE(same(plane(L::LayerMidR), midRGB));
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
