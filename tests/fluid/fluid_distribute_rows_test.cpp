#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "fluid/fluid_distribute_rows.h"
#include "fluid_test_support.h"

namespace {

using L = FluidEngine_LayerType;

constexpr int kStride = 45;
constexpr int kRows = 9;

// Planes of kStride x kRows cells with the values the transport meets:
// ratio sums below and above 1, velocities within a cell and far beyond the
// sheet (and not numbers), amounts of pigment too small to carry a colour,
// whole blocks left unmarked. The destination holds older values of its own,
// which a cell with too little incoming pigment keeps as its colour.
struct TransportSheet
{
    std::vector<float> ratio, uv, massSrc, densASrc, rgbSrc, massDst, densADst, rgbDst;
    std::vector<std::uint8_t> marks;

    // clearWater: water without pigment, every cell of two rows in three
    // marked and the sums at most 1 on the left half, as on a sheet washed
    // with clear water. slow: the water moves less than a cell, but on one
    // row.
    explicit TransportSheet(unsigned seed, bool clearWater = false, bool slow = false)
        : ratio(kStride * kRows)
        , uv(2 * kStride * kRows)
        , massSrc(kStride * kRows)
        , densASrc(kStride * kRows)
        , rgbSrc(3 * kStride * kRows)
        , massDst(kStride * kRows)
        , densADst(kStride * kRows)
        , rgbDst(3 * kStride * kRows)
        , marks(kStride * kRows)
    {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> kind(0, 9);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        auto velocity = [&] { return awkward_velocity(rng); };
        auto amount = [&](float scale) {
            switch (kind(rng)) {
            case 0:
                return 0.0f;
            case 1:
                return 1e-4f * unit(rng);
            case 2:
                return -unit(rng) * scale;
            default:
                return unit(rng) * scale;
            }
        };
        // One row in three without marks, so that whole blocks are skipped.
        for (int y = 0; y < kRows; ++y) {
            for (int x = 0; x < kStride; ++x) {
                int const k = y * kStride + x;
                marks[k] = y % 3 == 2 ? 0 : (clearWater || kind(rng) < 8 ? 1 : 0);
                ratio[k] = kind(rng) < 2 && !(clearWater && x < kStride / 2) ? 1.0f + 3.0f * unit(rng) : unit(rng);
                bool const creeps = slow && y != 4;
                uv[2 * k] = creeps ? 1.9f * unit(rng) - 0.95f : velocity();
                uv[2 * k + 1] = creeps ? 1.9f * unit(rng) - 0.95f : velocity();
                massSrc[k] = amount(3.0f);
                densASrc[k] = clearWater ? 0.0f : amount(2.0f);
                massDst[k] = unit(rng);
                densADst[k] = unit(rng);
                for (int c = 0; c < 3; ++c) {
                    rgbSrc[3 * k + c] = amount(300.0f);
                    rgbDst[3 * k + c] = 1000.0f + unit(rng);
                }
            }
        }
    }

    DistributePlanes Planes()
    {
        return {ratio.data(),   uv.data(),      marks.data(),  massSrc.data(), densASrc.data(),
                rgbSrc.data(),  massDst.data(), densADst.data(), rgbDst.data(),
                fluid_cpp::TraceLimits(kStride, kRows)};
    }

    // The same planes with the ones written copied to cache-line boundaries
    // (shift 0), as the engine allocates them, or a float past one: the row
    // loop writes whole lines past the caches only where its vectors cover
    // them. Copied back by Return.
    DistributePlanes LinedPlanes(int shift)
    {
        for (int i = 0; i < 3; ++i) {
            std::vector<float> const& plane = *written()[i];
            lined[i].assign(plane.size() + 32, 0.0f);
            float* at = lined[i].data();
            while (reinterpret_cast<std::uintptr_t>(at) % 64 != 0)
                ++at;
            linedAt[i] = at + shift;
            std::copy(plane.begin(), plane.end(), linedAt[i]);
        }
        DistributePlanes p = Planes();
        p.massDst = linedAt[0];
        p.densADst = linedAt[1];
        p.densRGBDst = linedAt[2];
        return p;
    }
    void Return()
    {
        for (int i = 0; i < 3; ++i)
            std::copy(linedAt[i], linedAt[i] + written()[i]->size(), written()[i]->begin());
    }
    std::array<std::vector<float>*, 3> written() { return {&massDst, &densADst, &rgbDst}; }
    std::vector<float> lined[3];
    float* linedAt[3] = {};

    bool operator==(TransportSheet const& o) const
    {
        return same_bits(massDst, o.massDst) && same_bits(densADst, o.densADst) && same_bits(rgbDst, o.rgbDst);
    }
};

} // namespace

// The vector row loop of every instruction set against the cell-by-cell
// formula, bit for bit, over rows of every length and start (whole blocks, a
// tail, a tail alone), on sheets with pigment and washed with clear water,
// the water moving fast or slowly, the planes written on cache lines or not.
TEST(FluidDistributeRows, VectorLoopGivesTheBitsOfTheCellLoop)
{
    int const spans[][2] = {{0, 44}, {2, 2}, {3, 6}, {1, 4}, {5, 39}, {7, 9}, {0, 31}, {2, 33}, {1, 16}, {9, 25}};
    std::vector<InstructionSet> const sets = supported_instruction_sets();
    for (InstructionSet set : sets) {
        for (unsigned seed = 1; seed <= 26; ++seed) {
            // After the first sixteen: clear water, then slow water, clear
            // and with pigment.
            bool const clearWater = seed > 16 && seed <= 22;
            bool const slow = seed > 20;
            for (auto const& span : spans) {
                // The written planes as they come, on cache lines and a float past.
                for (int shift : {-1, 0, 1}) {
                    TransportSheet vector(seed, clearWater, slow);
                    TransportSheet scalar(seed, clearWater, slow);
                    DistributePlanes const pv = shift < 0 ? vector.Planes() : vector.LinedPlanes(shift);
                    DistributePlanes const ps = scalar.Planes();
                    for (int y = 0; y < kRows; ++y) {
                        fluid_distribute_row(pv, y, span[0], span[1], set);
                        fluid_distribute_row_scalar(ps, y, span[0], span[1]);
                    }
                    if (shift >= 0)
                        vector.Return();
                    EXPECT_TRUE(vector == scalar) << instruction_set_name(set) << ", seed " << seed << ", cells "
                                                  << span[0] << ".." << span[1] << ", shift " << shift;
                    // The run must have moved something to mean anything.
                    EXPECT_FALSE(scalar == TransportSheet(seed, clearWater, slow)) << "seed " << seed;
                }
            }
        }
    }
}

// The pull sums of the vector row loop of every instruction set against the
// cell loop's, bit for bit, with the same rows found too far, over spans of
// every length and start and bands of near rows wide, narrow and off the row,
// the water moving fast or slowly (neighbours then add to the same sums).
TEST(FluidDistributeRows, VectorPullSumsGiveTheBitsOfTheCellLoop)
{
    int const spans[][2] = {{0, 44}, {2, 2}, {3, 6}, {1, 4}, {5, 39}, {0, 31}, {2, 33}, {9, 25}};
    // Near rows as offsets from the row summed, as the transport's blocks
    // give them, and one band fixed for every row.
    struct Band
    {
        int first, last;
        bool fixed;
    };
    Band const bands[] = {{-1, kRows, true}, {-1, 0, false}, {0, 1, false}, {-2, 2, false}, {2, 5, true}};
    for (InstructionSet set : supported_instruction_sets()) {
        for (unsigned seed = 1; seed <= 12; ++seed) {
            bool const slow = seed > 8;
            bool moved = false, far = false;
            for (auto const& span : spans) {
                for (Band const& band : bands) {
                    TransportSheet vector(seed, false, slow);
                    TransportSheet scalar(seed, false, slow);
                    PullPlanes const pv{vector.ratio.data(), vector.uv.data(), vector.marks.data(),
                                        fluid_cpp::TraceLimits(kStride, kRows)};
                    PullPlanes const ps{scalar.ratio.data(), scalar.uv.data(), scalar.marks.data(),
                                        fluid_cpp::TraceLimits(kStride, kRows)};
                    std::string farV, farS;
                    for (int y = 0; y < kRows; ++y) {
                        int const first = band.fixed ? band.first : y + band.first;
                        int const last = band.fixed ? band.last : y + band.last;
                        farV += fluid_sum_pulls_row(pv, y, span[0], span[1], first, last, set) ? 'F' : '.';
                        farS += fluid_sum_pulls_row_scalar(ps, y, span[0], span[1], first, last) ? 'F' : '.';
                    }
                    std::string const what = std::string(instruction_set_name(set)) + ", seed " +
                                             std::to_string(seed) + ", cells " + std::to_string(span[0]) + ".." +
                                             std::to_string(span[1]) + ", band " + std::to_string(band.first) +
                                             ".." + std::to_string(band.last);
                    EXPECT_TRUE(same_bits(vector.ratio, scalar.ratio)) << what;
                    EXPECT_EQ(farV, farS) << what;
                    moved = moved || !same_bits(scalar.ratio, TransportSheet(seed, false, slow).ratio);
                    far = far || farS.find('F') != std::string::npos;
                }
            }
            // The sums must have moved, and some pulls reached too far, to mean anything.
            EXPECT_TRUE(moved && far) << "seed " << seed;
        }
    }
}

// Steps of the engine on a sheet painted at random, with either row loop:
// the same planes and the same picture, bit for bit.
TEST(FluidDistributeRows, EngineStepsAreTheSameWithEitherRowLoop)
{
    auto run = [](FluidEngineCPP::RowLoop loop) {
        PlainEngine e(61, 37);
        std::mt19937 rng(9);
        std::uniform_real_distribution<float> mass(0.0f, 2.0f), amount(0.0f, 400.0f), colour(0.0f, 260.0f),
            speed(-2.5f, 2.5f);
        for (int k = 0; k < e->GetSize(); ++k) {
            e.View(L::LayerMass).At<float>(k) = mass(rng);
            e.View(L::LayerDensA).At<float>(k) = amount(rng);
            e.View(L::LayerMidA).At<float>(k) = amount(rng);
            e.View(L::LayerU).At<float>(k) = speed(rng);
            e.View(L::LayerV).At<float>(k) = speed(rng);
            e.View(L::LayerChangeMap).At<std::uint8_t>(k) = 1;
            for (int c = 0; c < 3; ++c) {
                e.View(L::Enum(L::LayerDensR + c)).At<float>(k) = colour(rng);
                e.View(L::Enum(L::LayerMidR + c)).At<float>(k) = colour(rng);
            }
        }
        e->SetRowLoop(loop);
        e->mProcessBBox = e->GetBBox();
        std::unique_ptr<Image> image = make_image(61, 37);
        for (int step = 1; step <= 6; ++step)
            e->Update(image.get(), 2, L::LayerNone);
        std::vector<std::vector<std::uint8_t>> planes;
        for (L::Enum t : {L::LayerU, L::LayerV, L::LayerMass, L::LayerDensR, L::LayerDensG, L::LayerDensB,
                          L::LayerDensA, L::LayerMidR, L::LayerMidG, L::LayerMidB, L::LayerMidA})
            planes.push_back(plane_bytes(*e, t));
        planes.push_back(image_copy(*image));
        return planes;
    };
    auto const scalar = run(FluidEngineCPP::RowLoop::Scalar);
    auto const vector = run(FluidEngineCPP::RowLoop::Vector);
    for (std::size_t i = 0; i < scalar.size(); ++i)
        EXPECT_TRUE(scalar[i] == vector[i]) << "plane " << i;
}
