#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "fluid/opacity_tables.h"
#include "fluid_test_support.h"

#ifdef _OPENMP
#include <omp.h>
#endif

using L = FluidEngine_LayerType;

namespace {

int count_of(FluidEngine const& e, char const* label)
{
    auto it = e.GetStatistics().find(label);
    return it == e.GetStatistics().end() ? 0 : it->second.mCount;
}

// The region search as a plain serial scan: clear the marks around the old
// box, mark every cell at or beside a wet triple, then walk each column down
// the rows turning lone marks into edges. Gives the marks and the box of
// edges found (inverted when none).
struct SearchResult
{
    std::vector<std::uint8_t> marks;
    BoundingBox<int> edges;
};

SearchResult serial_search(std::vector<std::uint8_t> marks, std::vector<float> const& mass, int stride, int rows,
                           BoundingBox<int> const& old, BoundingBox<int> const& inner, BoundingBox<int> found)
{
    auto at = [&](int x, int y) -> std::uint8_t& { return marks[std::size_t(y) * stride + x]; };
    for (int y = std::max(old.y0 - 1, 0); y <= std::min(old.y1 + 1, rows - 1); ++y)
        for (int x = std::max(old.x0 - 1, 0); x <= std::min(old.x1 + 1, stride - 1); ++x)
            at(x, y) = 0;
    int const r0 = std::max(old.y0, inner.y0 + 1);
    int const r1 = std::min(old.y1, inner.y1 - 1);
    for (int y = r0; y <= r1; ++y) {
        float const* m = mass.data() + std::size_t(y) * stride;
        for (int x = old.x0; x <= old.x1; ++x)
            if (m[x - 1] + m[x] + m[x + 1] > 0.0f)
                at(x - 1, y) = at(x, y) = at(x + 1, y) = 1;
    }
    int const e0 = r0 == inner.y0 + 1 ? inner.y0 - 1 : r0;
    int const e1 = r1 == inner.y1 - 1 ? inner.y1 + 1 : r1;
    for (int x = old.x0; x <= old.x1; ++x) {
        for (int y = e0; y <= e1; ++y) {
            int const sum = int(std::int8_t(at(x, y - 1))) + int(std::int8_t(at(x, y))) + int(std::int8_t(at(x, y + 1)));
            if (sum != 1)
                continue;
            at(x, y - 1) = 2;
            at(x, y) = 2;
            if (at(x, y + 1) == 0)
                at(x, y + 1) = 2;
            found.x0 = std::min(found.x0, x);
            found.x1 = std::max(found.x1, x);
            found.y0 = std::min(found.y0, y);
            found.y1 = std::max(found.y1, y);
        }
    }
    return {marks, found};
}

} // namespace

// The search marks rows in blocks of columns and walks the columns down in
// shares of many columns at once, on any number of threads: the marks and
// the box must be those of the serial scan, for sheets wider than a block
// and than several shares, with water at the canvas edges, negative and
// not-a-number water, stale marks from an earlier search, and old boxes
// that cover part of the sheet.
TEST(FluidStepRegion, TheSearchGivesTheMarksAndBoxOfTheSerialScan)
{
    struct Case
    {
        char const* name;
        int w, h;
        int wetPercent;
        bool specials;
        // The old processing box, relative to the canvas; empty: all of it.
        BoundingBox<int> old;
        // Marks an earlier search left: 0 .. staleValues - 1.
        int staleValues = 3;
    };
    Case const cases[] = {
        {"sparse drops", 300, 90, 3, false, BoundingBox<int>()},
        {"half wet, wider than a mark block", 1100, 40, 50, false, BoundingBox<int>()},
        {"almost all wet with specials", 700, 70, 97, true, BoundingBox<int>()},
        {"part of the sheet", 520, 80, 30, true, BoundingBox<int>(130, 9, 401, 60)},
        {"a box at the right edge", 390, 50, 40, false, BoundingBox<int>(250, 0, 389, 49)},
        {"dry", 260, 30, 0, false, BoundingBox<int>()},
        {"stale marks of any byte", 610, 40, 60, false, BoundingBox<int>(), 256},
        {"wet all over", 640, 30, 100, false, BoundingBox<int>()},
    };
    for (Case const& c : cases) {
        for (int threads : {1, 3, 8}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << threads << " threads");
            PlainEngine e(c.w, c.h);
            int const stride = e->GetStride();
            int const rows = e->GetRows();
            int const border = e->GetBorderLeft();
            std::mt19937 rng(unsigned(c.w * 7 + c.h));
            for (int y = 0; y < c.h; ++y) {
                for (int x = 0; x < c.w; ++x) {
                    float m = int(rng() % 100) < c.wetPercent ? 0.01f + float(rng() % 1000) / 500.0f : 0.0f;
                    if (c.specials) {
                        unsigned const pick = rng() % 200;
                        if (pick == 0)
                            m = -0.5f;
                        else if (pick == 1)
                            m = std::numeric_limits<float>::quiet_NaN();
                        else if (pick == 2)
                            m = -1e-3f;
                    }
                    e.F(L::LayerMass, x + border, y + border) = m;
                }
            }
            // Marks left from an earlier search, inside and outside the box.
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < stride; ++x)
                    e.Mark(x, y) = std::uint8_t(rng() % unsigned(c.staleValues));
            BoundingBox<int> const bounds = e->GetBBox();
            e->mProcessBBox = c.old.IsEmpty()
                ? bounds
                : BoundingBox<int>(c.old.x0 + border, c.old.y0 + border, c.old.x1 + border, c.old.y1 + border);
            BoundingBox<int> const old = e->mProcessBBox.Intersected(bounds);
            e->SetChangedBBox(BoundingBox<int>());
            std::vector<std::uint8_t> marks(std::size_t(stride) * rows);
            std::vector<float> mass(std::size_t(stride) * rows);
            for (int y = 0; y < rows; ++y) {
                for (int x = 0; x < stride; ++x) {
                    marks[std::size_t(y) * stride + x] = e.Mark(x, y);
                    mass[std::size_t(y) * stride + x] = e.F(L::LayerMass, x, y);
                }
            }
            BoundingBox<int> const none(bounds.x1, bounds.y1, bounds.x0, bounds.y0);
            SearchResult const want = serial_search(marks, mass, stride, rows, old, e->GetInnerBBox(), none);

            with_threads(threads, [&] {
                e->ComputeBoundingBox(static_cast<std::uint8_t*>(e->Layer_GetData(L::LayerChangeMap, 0)),
                                      e->GetMassBuffer().Current());
            });
            int wrong = 0;
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < stride; ++x)
                    if (e.Mark(x, y) != want.marks[std::size_t(y) * stride + x] && ++wrong <= 5)
                        ADD_FAILURE() << "mark at " << x << ", " << y << ": " << int(e.Mark(x, y)) << " instead of "
                                      << int(want.marks[std::size_t(y) * stride + x]);
            EXPECT_EQ(wrong, 0);
            bool const wet = want.edges.x0 <= want.edges.x1;
            EXPECT_EQ(e->IsWet(), wet);
            if (wet) {
                BoundingBox<int> const grown(want.edges.x0 - 5, want.edges.y0 - 5, want.edges.x1 + 5,
                                             want.edges.y1 + 5);
                EXPECT_EQ(e->mProcessBBox, grown.Intersected(bounds));
            } else {
                EXPECT_TRUE(e->mProcessBBox.IsEmpty());
            }
        }
    }
}

TEST(FluidStepRegion, SingleWetCellMarksAndBox)
{
    PlainEngine e(40, 30);
    int const x = 20, y = 15;
    e.F(L::LayerMass, x, y) = 0.3f;
    e->ComputeBoundingBox(static_cast<std::uint8_t*>(e->Layer_GetData(L::LayerChangeMap, 0)),
                          e->GetMassBuffer().Current());
    EXPECT_TRUE(e->IsWet());
    EXPECT_EQ(e->mProcessBBox, BoundingBox<int>(x - 7, y - 6, x + 7, y + 6));
    EXPECT_EQ(e->GetChangedBBox(), e->mProcessBBox);
    for (int cy = 0; cy < e->GetRows(); ++cy)
        for (int cx = 0; cx < e->GetStride(); ++cx) {
            bool const inside = std::abs(cx - x) <= 2 && std::abs(cy - y) <= 2;
            ASSERT_EQ(e.Mark(cx, cy), inside ? 2 : 0) << cx << "," << cy;
        }
}

TEST(FluidStepRegion, MarkPassRowByRow)
{
    // One edge-free water row: only the mark pass leaves ones.
    PlainEngine e(40, 30);
    for (int cy = 10; cy <= 20; ++cy)
        e.F(L::LayerMass, 20, cy) = 0.3f;
    e->ComputeBoundingBox(static_cast<std::uint8_t*>(e->Layer_GetData(L::LayerChangeMap, 0)),
                          e->GetMassBuffer().Current());
    // Rows inside the column of water keep their 1, the ends turn into edges.
    EXPECT_EQ(e.Mark(18, 15), 1);
    EXPECT_EQ(e.Mark(22, 15), 1);
    EXPECT_EQ(e.Mark(23, 15), 0);
    EXPECT_EQ(e.Mark(20, 9), 2);
    EXPECT_EQ(e.Mark(20, 21), 2);
    EXPECT_EQ(e->mProcessBBox, BoundingBox<int>(13, 4, 27, 26));
}

TEST(FluidStepRegion, WaterOnlyInTheFirstOrLastCanvasRowIsNotFound)
{
    for (int row : {4, 33}) {
        PlainEngine e(40, 30);
        e.F(L::LayerMass, 20, row) = 0.3f;
        e->ComputeBoundingBox(static_cast<std::uint8_t*>(e->Layer_GetData(L::LayerChangeMap, 0)),
                              e->GetMassBuffer().Current());
        EXPECT_FALSE(e->IsWet()) << row;
        EXPECT_TRUE(e->mProcessBBox.IsEmpty()) << row;
        EXPECT_TRUE(e->GetChangedBBox().IsEmpty());
    }
}

TEST(FluidStepRegion, RequestedRegionOnlyGrowsTheBox)
{
    PlainEngine e(40, 30);
    e->mProcessBBox = BoundingBox<int>(10, 10, 12, 12);
    e.Mark(11, 11) = 1;
    e->SetChangedBBox(BoundingBox<int>(30, 5, 60, 7));
    e->ComputeBoundingBox(static_cast<std::uint8_t*>(e->Layer_GetData(L::LayerChangeMap, 0)),
                          e->GetMassBuffer().Current());
    EXPECT_EQ(e->mProcessBBox, BoundingBox<int>(10, 5, 46, 12));
    EXPECT_TRUE(e->GetChangedBBox().IsEmpty());
    EXPECT_EQ(e.Mark(11, 11), 1);

    e->mProcessBBox.Clear();
    e->ComputeBoundingBox(static_cast<std::uint8_t*>(e->Layer_GetData(L::LayerChangeMap, 0)),
                          e->GetMassBuffer().Current());
    EXPECT_EQ(e->mProcessBBox, BoundingBox<int>(30, 5, 46, 7));
}

TEST(FluidStepBoundary, BoundaryValues)
{
    PlainEngine e(10, 6);
    std::vector<float> plane(std::size_t(e->GetSize()), 9.0f);
    e->SetBoundary(plane.data(), 1.0f, 2.0f, 3.0f, 4.0f);
    int const s = e->GetStride(), r = e->GetRows();
    EXPECT_EQ(plane[0], 3.0f);
    EXPECT_EQ(plane[std::size_t(r) * s - 1], 4.0f);
    for (int y = 2; y < r - 2; ++y) {
        EXPECT_EQ(plane[y * s + 0], 1.0f);
        EXPECT_EQ(plane[y * s + 1], 1.0f);
        EXPECT_EQ(plane[y * s + 2], 9.0f);
        EXPECT_EQ(plane[y * s + s - 3], 9.0f);
        EXPECT_EQ(plane[y * s + s - 2], 2.0f);
        EXPECT_EQ(plane[y * s + s - 1], 2.0f);
    }
    for (int x = 0; x < s; ++x) {
        EXPECT_EQ(plane[x], 3.0f);
        EXPECT_EQ(plane[s + x], 3.0f);
        EXPECT_EQ(plane[(r - 2) * s + x], 4.0f);
        EXPECT_EQ(plane[(r - 1) * s + x], 4.0f);
    }

    std::vector<std::int32_t> flow(std::size_t(e->GetSize()), 0);
    e->SetBoundary<std::int32_t>(flow.data(), 1, 1, 1, 1);
    EXPECT_EQ(flow[0], 1);
    EXPECT_EQ(flow[2 * s + 2], 0);

    std::vector<float> uv(2 * std::size_t(e->GetSize()), 5.0f);
    e->SetVelocityBoundary(uv.data());
    auto at = [&](int x, int y) { return std::make_pair(uv[2 * (y * s + x)], uv[2 * (y * s + x) + 1]); };
    EXPECT_EQ(at(0, 3), std::make_pair(-0.1f, 0.0f));
    EXPECT_EQ(at(s - 1, 3), std::make_pair(0.1f, 0.0f));
    EXPECT_EQ(at(4, 1), std::make_pair(0.0f, -0.1f));
    EXPECT_EQ(at(4, r - 2), std::make_pair(0.0f, 0.1f));
    EXPECT_EQ(at(0, 0), std::make_pair(0.0f, -0.1f));
    EXPECT_EQ(at(4, 4), std::make_pair(5.0f, 5.0f));
}

TEST(FluidStepSchedule, PhasesOverTwelveFullSteps)
{
    PlainEngine e(40, 30);
    auto image = make_image(40, 30);
    for (int counter = 1; counter <= 12; ++counter) {
        e.F(L::LayerMass, 20, 15) = 0.5f;
        e->Step(counter, image.get(), 2);
    }
    EXPECT_EQ(count_of(*e, "#1 ComputeBoundingBox"), 12);
    EXPECT_EQ(count_of(*e, "#2 DryDensity"), 3);
    EXPECT_EQ(count_of(*e, "#3 diffusion"), 12);
    EXPECT_EQ(count_of(*e, "#4 AddVectVelocity"), 12);
    EXPECT_EQ(count_of(*e, "#5 ProjectVelocity"), 4);
    EXPECT_EQ(count_of(*e, "#6 AddVectDensity"), 12);
    EXPECT_EQ(count_of(*e, "#7 UpdateFrameSteps"), 12);
    EXPECT_EQ(count_of(*e, "#8 RenderBlend"), 12);
    Statistics<float> const& s = e->GetStatistics().at("#8 RenderBlend");
    EXPECT_GE(s.mMin, 0.0f);
    EXPECT_LE(s.mMin, s.mMax);
    EXPECT_EQ(e.params.dryPeriod, 4.0f);
}

TEST(FluidStepSchedule, ModesPauseAndDryAllRequest)
{
    struct Row
    {
        int mode;
        bool paused;
        bool dryAll;
        bool water;
        std::map<std::string, int> counts;
        bool rendered;
    };
    Row const rows[] = {
        {0, false, false, true, {{"#8 RenderBlend", 1}}, true},
        {1, false, false, true, {{"#1 ComputeBoundingBox", 1}, {"#2 DryDensity", 1}}, false},
        {1, false, false, false, {{"#1 ComputeBoundingBox", 1}}, false},
        {2, true, false, true, {{"#8 RenderBlend", 1}}, true},
        {2, true, true, true, {{"#1 ComputeBoundingBox", 1}, {"#2 DryDensity", 1}, {"#8 RenderBlend", 1}}, true},
        {0, false, true, true, {{"#1 ComputeBoundingBox", 1}, {"#2 DryDensity", 1}, {"#8 RenderBlend", 1}}, true},
        {2, false, false, false, {{"#1 ComputeBoundingBox", 1}, {"#8 RenderBlend", 1}}, true},
    };
    char const* const labels[] = {"#1 ComputeBoundingBox", "#2 DryDensity", "#3 diffusion", "#4 AddVectVelocity",
                                  "#5 ProjectVelocity", "#6 AddVectDensity", "#7 UpdateFrameSteps", "#8 RenderBlend"};
    int index = 0;
    for (Row const& r : rows) {
        PlainEngine e(40, 30);
        auto image = make_image(40, 30);
        if (r.water)
            e.F(L::LayerMass, 20, 15) = 0.5f;
        set_paused(e.params, r.paused);
        e.params.dryAllRequest = r.dryAll;
        e->mDabBBox = BoundingBox<int>(10, 10, 12, 12);
        e->Step(1, image.get(), r.mode);
        for (char const* label : labels) {
            auto it = r.counts.find(label);
            EXPECT_EQ(count_of(*e, label), it == r.counts.end() ? 0 : it->second) << "row " << index << " " << label;
        }
        EXPECT_EQ(was_updated(*image), r.rendered) << "row " << index;
        EXPECT_FALSE(e.params.dryAllRequest) << "row " << index;
        ++index;
    }
}

TEST(FluidStepSchedule, ADrySheetLowersTheRequestAndOnlyRenders)
{
    PlainEngine e(40, 30);
    auto image = make_image(40, 30);
    e->Step(1, image.get(), 2);
    e->Step(2, image.get(), 2);
    EXPECT_FALSE(e->IsWet());
    EXPECT_FALSE(e.params.dryAllRequest);
    EXPECT_EQ(count_of(*e, "#2 DryDensity"), 0);
    EXPECT_EQ(count_of(*e, "#3 diffusion"), 0);
    EXPECT_EQ(count_of(*e, "#8 RenderBlend"), 2);
}

TEST(FluidStepSchedule, StepZeroMarksEverythingAndRendersTheWholeCanvas)
{
    PlainEngine e(12, 9);
    auto image = make_image(12, 9);
    e.F(L::LayerMidA, 4, 4) = 3000.0f;
    e.F(L::LayerMidR, 4, 4) = 200.0f;
    e->UpdateAll();
    e->Step(0, image.get(), 0);
    for (int k = 0; k < e->GetSize(); ++k)
        ASSERT_EQ(e.View(L::LayerChangeMap).At<std::uint8_t>(k), 1) << k;
    EXPECT_EQ(e->mProcessBBox, e->GetBBox());
    EXPECT_EQ(updated_box(*image), BoundingBox<int>(0, 0, 11, 8));
    EXPECT_EQ((pixel_bgra(*image, 0, 0)), (std::array<std::uint8_t, 4>{0, 0, 200, 255}));
}

// Cells of the drying pass: water, carried and settled pigment and colours.
struct DryCell
{
    float mass, densA, midA;
    float dens[3], mid[3];
};

namespace {

void put(PlainEngine& e, int cx, int cy, DryCell const& c)
{
    e.F(L::LayerMass, cx, cy) = c.mass;
    e.F(L::LayerDensA, cx, cy) = c.densA;
    e.F(L::LayerMidA, cx, cy) = c.midA;
    for (int i = 0; i < 3; ++i) {
        e.F(L::Enum(L::LayerDensR + i), cx, cy) = c.dens[i];
        e.F(L::Enum(L::LayerMidR + i), cx, cy) = c.mid[i];
    }
}

DryCell get(PlainEngine& e, int cx, int cy)
{
    DryCell c;
    c.mass = e.F(L::LayerMass, cx, cy);
    c.densA = e.F(L::LayerDensA, cx, cy);
    c.midA = e.F(L::LayerMidA, cx, cy);
    for (int i = 0; i < 3; ++i) {
        c.dens[i] = e.F(L::Enum(L::LayerDensR + i), cx, cy);
        c.mid[i] = e.F(L::Enum(L::LayerMidR + i), cx, cy);
    }
    return c;
}

void dry(PlainEngine& e)
{
    e->mProcessBBox = e->GetBBox();
    e->DryDensity(e->GetMassBuffer().Current(), static_cast<float*>(e->Layer_GetData(L::LayerMidR, 0)),
                  static_cast<float*>(e->Layer_GetData(L::LayerMidA, 0)), e->GetDensRGBBuffer().Current(),
                  e->GetDensABuffer().Current());
}

// Every cell of the 3 x 3 block around (cx, cy) gets dissolved pigment a.
void pigment_block(PlainEngine& e, int cx, int cy, float a)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            e.F(L::LayerDensA, cx + dx, cy + dy) = a;
}

} // namespace

TEST(FluidDryDensity, CaseTable)
{
    float const* t = fluid_opacity_table();
    int const cx = 10, cy = 10;

    // A cell without water keeps everything.
    {
        PlainEngine e(20, 20);
        DryCell const c{0.0f, 50.0f, 5.0f, {10, 20, 30}, {40, 50, 60}};
        put(e, cx, cy, c);
        dry(e);
        DryCell const r = get(e, cx, cy);
        EXPECT_EQ(r.mass, 0.0f);
        EXPECT_EQ(r.densA, 50.0f);
        EXPECT_EQ(r.midA, 5.0f);
        EXPECT_EQ(r.dens[1], 20.0f);
        EXPECT_EQ(r.mid[2], 60.0f);
    }
    // Plain evaporation: 0.0001 of water per pass and the matching deposit.
    {
        PlainEngine e(20, 20);
        e.params.drymeEdge = 0.0f;
        e.params.drymeStruct = 0.0f;
        e.params.drymeSub = 1.0f;
        e.params.wetme = 0.0f;
        pigment_block(e, cx, cy, 100.0f);
        put(e, cx, cy, DryCell{0.5f, 100.0f, 0.0f, {200, 100, 50}, {0, 0, 0}});
        dry(e);
        DryCell const r = get(e, cx, cy);
        float const m2 = 0.5f - 0.0001f;
        float const d = (1.0f - m2 / 0.5f) * 100.0f;
        EXPECT_EQ(r.mass, m2);
        EXPECT_EQ(r.midA, d);
        EXPECT_EQ(r.densA, 100.0f - d);
        EXPECT_NEAR(d, 100.0f * 0.0001f / 0.5f, 1e-4);
        // Nothing settled before: the settled colour is the carried one.
        EXPECT_EQ(r.mid[0], 200.0f);
        EXPECT_EQ(r.dens[0], 200.0f);
    }
    // The edge of a pigmented area dries faster.
    for (bool edge : {false, true}) {
        PlainEngine e(20, 20);
        e.params.wetme = 0.0f;
        pigment_block(e, cx, cy, 50.0f);
        if (edge)
            e.F(L::LayerDensA, cx + 1, cy - 1) = 10.0f;
        e.F(L::LayerMass, cx, cy) = 2.0f;
        dry(e);
        float const eTerm = edge ? (8 * 0.11111111f - 1.0f) * 25.0f : 0.0f;
        float const v = (eTerm - 2.0f) * 0.001f + 0.995f * 2.0f;
        EXPECT_EQ(e.F(L::LayerMass, cx, cy), v - 0.0001f) << edge;
    }
    // Thick settled pigment takes no edge term.
    {
        PlainEngine e(20, 20);
        e.params.wetme = 0.0f;
        e.F(L::LayerMass, cx, cy) = 2.0f;
        e.F(L::LayerMidA, cx, cy) = 1000.0f;
        dry(e);
        EXPECT_EQ(e.F(L::LayerMass, cx, cy), (0.0f - 2.0f) * 0.001f + 0.995f * 2.0f - 0.0001f);
    }
    // A dry-all request settles everything in one pass and is lowered.
    {
        PlainEngine e(20, 20);
        e.params.dryAllRequest = true;
        put(e, cx, cy, DryCell{0.8f, 120.0f, 0.0f, {12, 34, 56}, {0, 0, 0}});
        dry(e);
        DryCell const r = get(e, cx, cy);
        EXPECT_EQ(r.mass, 0.0f);
        EXPECT_EQ(r.densA, 0.0f);
        EXPECT_EQ(r.midA, 120.0f);
        EXPECT_EQ(r.mid[0], 12.0f);
        EXPECT_EQ(r.mid[1], 34.0f);
        EXPECT_EQ(r.mid[2], 56.0f);
        EXPECT_FALSE(e.params.dryAllRequest);
    }
    // Water over nothing settled lifts nothing.
    {
        PlainEngine e(20, 20);
        put(e, cx, cy, DryCell{1.0f, 0.0f, 0.0f, {1, 2, 3}, {4, 5, 6}});
        dry(e);
        DryCell const r = get(e, cx, cy);
        EXPECT_EQ(r.midA, 0.0f);
        EXPECT_EQ(r.densA, 0.0f);
    }
    // Water over settled pigment only: the carried colour becomes the settled one.
    {
        PlainEngine e(20, 20);
        put(e, cx, cy, DryCell{1.0f, 0.0f, 400.0f, {1, 2, 3}, {90, 80, 70}});
        dry(e);
        DryCell const r = get(e, cx, cy);
        EXPECT_EQ(r.dens[0], 90.0f);
        EXPECT_EQ(r.dens[2], 70.0f);
        EXPECT_GT(r.densA, 0.0f);
        EXPECT_LT(r.midA, 400.0f);
        float const w = std::min((std::max(r.mass - 0.0f, 0.0f) * 50.0f + 1.0f) * 0.0001f, 1.0f);
        EXPECT_EQ(r.densA, 400.0f * w);
    }
    // Amounts of 3000 and more count as fully opaque in the colour mix.
    {
        PlainEngine e(20, 20);
        e.params.wetme = 0.0f;
        put(e, cx, cy, DryCell{0.5f, 5000.0f, 5000.0f, {200, 0, 0}, {0, 0, 200}});
        dry(e);
        DryCell const r = get(e, cx, cy);
        float const d = (1.0f - std::min(std::max(r.mass / 0.5f, 0.0f), 1.0f)) * 5000.0f;
        float const tD = fluid_opacity(t, d);
        float const wM = 1.0f * (1.0f - tD);
        EXPECT_EQ(r.mid[2], 200.0f * (wM / (tD + wM)));
        EXPECT_EQ(r.mid[0], 200.0f * (tD / (tD + wM)));
    }
}

TEST(FluidDryDensity, SettledPlusDissolvedPigmentIsConservedPerCell)
{
    PlainEngine e(64, 48);
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> mass(-0.2f, 3.0f), amount(0.0f, 3500.0f), colour(0.0f, 255.0f);
    std::uniform_int_distribution<int> coin(0, 3);
    int const n = e->GetSize();
    std::vector<double> before(std::size_t(n), 0.0);
    for (int k = 0; k < n; ++k) {
        FluidPlaneView const m = e.View(L::LayerMass);
        m.At<float>(k) = coin(rng) == 0 ? 0.0f : mass(rng);
        e.View(L::LayerDensA).At<float>(k) = coin(rng) == 0 ? 0.0f : amount(rng);
        e.View(L::LayerMidA).At<float>(k) = coin(rng) == 0 ? 0.0f : amount(rng);
        for (int i = 0; i < 3; ++i) {
            e.View(L::Enum(L::LayerDensR + i)).At<float>(k) = colour(rng);
            e.View(L::Enum(L::LayerMidR + i)).At<float>(k) = colour(rng);
        }
        before[k] = double(e.View(L::LayerDensA).At<float>(k)) + e.View(L::LayerMidA).At<float>(k);
    }
    for (int pass = 0; pass < 5; ++pass) {
        e.params.dryAllRequest = pass == 4;
        dry(e);
    }
    for (int k = 0; k < n; ++k) {
        float const densA = e.View(L::LayerDensA).At<float>(k);
        float const midA = e.View(L::LayerMidA).At<float>(k);
        ASSERT_GE(densA, 0.0f) << k;
        ASSERT_GE(midA, 0.0f) << k;
        ASSERT_NEAR(double(densA) + midA, before[k], 1e-5 * std::max(1.0, before[k])) << k;
        for (int i = 0; i < 3; ++i) {
            float const c = e.View(L::Enum(L::LayerMidR + i)).At<float>(k);
            ASSERT_TRUE(c >= -1e-3f && c <= 255.001f) << k;
        }
    }
}

TEST(FluidDryDensity, DefaultsDryEveryWetCell)
{
    PlainEngine e(30, 30);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> mass(0.001f, 2.0f), amount(0.0f, 800.0f);
    for (int cy = 4; cy < 34; ++cy)
        for (int cx = 4; cx < 34; ++cx) {
            e.F(L::LayerMass, cx, cy) = mass(rng);
            e.F(L::LayerDensA, cx, cy) = amount(rng);
        }
    std::vector<float> before(e->GetMassBuffer().Current(), e->GetMassBuffer().Current() + e->GetSize());
    dry(e);
    for (int k = 0; k < e->GetSize(); ++k) {
        if (before[k] > 0.0f) {
            ASSERT_LT(e->GetMassBuffer().Current()[k], before[k]) << k;
        }
    }
}
