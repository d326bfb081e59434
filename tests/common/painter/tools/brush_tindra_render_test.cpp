#include <gtest/gtest.h>

#include "common/painter/tools/brush_tindra.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <omp.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "common/painter/editors/affine_transform.h"
#include "common/painter/editors/editor_path.h"
#include "common/painter/images/image.h"
#include "common/painter/images/image_one_frame_tindra.h"
#include "common/painter/images/palette.h"
#include "common/painter/tools/svg_mesh.h"

namespace {

using TB = BrushTindraParameterIds::Enum;

// Where particle i of a chain sits at time tau (state k of tick t has
// tau = t + k).
using ChainLayout = std::function<Coord2d<float>(float tau, int i)>;

// A brush painting through a Tindra frame into an image of its size, the
// kept states written by the test instead of simulated.
struct RenderRig
{
    explicit RenderRig(int width = 256, int height = 256)
        : frame(width, height, &palette)
        , image(width, height)
        , brush(nullptr, width, height, &palette)
    {
        palette.mColor = ColorA8(180, 90, 30, 255);
        brush.SetImage(&image);
        brush.SetImageOneFrame(&frame);
        brush.mHook = [this](ImageOneFrame* f, ColorMixMode::Enum mode, bool) {
            ++draws;
            drawModes.push_back(frame.mDrawMode);
            frameColours.push_back(ColorA8(frame.mColor[0], frame.mColor[1], frame.mColor[2], 255));
            maxListed = std::max(maxListed, frame.mPixelsIndicesCount);
            int valid = 0;
            for (int k = 1; k < frame.mPixelsIndicesCount; ++k)
                valid += frame.mpPixelList[k] >= 0;
            maxValidListed = std::max(maxValidListed, valid);
            return f->DrawOnImage(&image, ImageOneFrameMixMode::Enum(int(mode)));
        };
        Set(TB::FADE, 0.0f);
        brush.mDrawing = true;
    }

    void Set(TB id, float value)
    {
        Parameter* const p = brush.mParameters.GetParameter(id);
        if (auto* const f = dynamic_cast<ParameterFloat*>(p))
            f->SetOutputValue(value);
        else if (auto* const i = dynamic_cast<ParameterInt*>(p))
            i->SetOutputValue(int(value));
        else if (auto* const b = dynamic_cast<ParameterBool*>(p))
            b->mValue = value != 0.0f;
        brush.UpdateParams();
    }

    void SetParticles(int n, StringsMouseFollowMode::Enum mode = StringsMouseFollowMode::FREE)
    {
        brush.mStrings.mPartNum = n;
        brush.mStrings.mMouseFollowMode = mode;
    }

    // The four kept states of tick t, every one of the 301 particles.
    void PlaceStates(ChainLayout const& layout, int tick)
    {
        for (int k = 0; k < 4; ++k) {
            StringVec& s = brush.mStrings.mStates[k];
            s.mCount = StringVec::CAPACITY;
            for (int i = 0; i < StringVec::CAPACITY; ++i) {
                Coord2d<float> const p = layout(float(tick + k), i);
                s.x[i] = p.x;
                s.y[i] = p.y;
            }
        }
    }

    void Paint(ChainLayout const& layout, int tick = 0)
    {
        PlaceStates(layout, tick);
        brush.UpdatePaint(AffineTransformMapper());
    }

    unsigned char Alpha(int x, int y) const
    {
        return image.mpPixels[std::size_t(y) * image.mWidth + x].a;
    }

    // Whether a pixel of the box (inclusive, clipped) was painted.
    bool PaintedIn(int x0, int y0, int x1, int y1) const
    {
        for (int y = std::max(y0, 0); y <= std::min(y1, image.mHeight - 1); ++y)
            for (int x = std::max(x0, 0); x <= std::min(x1, image.mWidth - 1); ++x)
                if (Alpha(x, y) > 0)
                    return true;
        return false;
    }

    BoundingBox<int> PaintedBox() const
    {
        BoundingBox<int> box;
        for (int y = 0; y < image.mHeight; ++y)
            for (int x = 0; x < image.mWidth; ++x)
                if (Alpha(x, y) > 0)
                    box.Add(x, y);
        return box;
    }

    // No density or list position left behind once the step composed.
    bool FrameIsClean() const
    {
        std::size_t const cells = std::size_t(frame.mWidth) * std::size_t(frame.mHeight);
        for (std::size_t i = 0; i < cells; ++i)
            if (frame.mpPixelData[i] != 0)
                return false;
        return true;
    }

    Palette palette;
    ImageOneFrameTindra frame;
    Image image;
    BrushTindra brush;
    int draws = 0;
    int maxListed = 0;
    int maxValidListed = 0;
    std::vector<int> drawModes;
    std::vector<ColorA8> frameColours;
};

// Particles on a grid of 24-pixel cells, ten to a row, each moving 4
// pixels to the right per state: particle i's trajectory runs from
// (cx + 4, cy) to (cx + 8, cy) in its cell, cx = 4 + 24 (i % 10).
Coord2d<float> grid_layout(float tau, int i)
{
    return Coord2d<float>(4.0f + 24.0f * float(i % 10) + 4.0f * tau, 12.0f + 24.0f * float(i / 10));
}

bool cell_painted(RenderRig const& rig, int i)
{
    int const x = 4 + 24 * (i % 10), y = 12 + 24 * (i / 10);
    return rig.PaintedIn(x + 2, y - 3, x + 10, y + 3);
}

// Particles 20 pixels apart along a row, the row moving down 6 pixels per
// state: the segment between i - 1 and i sweeps x 20 (i - 1) + 10 .. 20 i + 10.
Coord2d<float> row_layout(float tau, int i)
{
    return Coord2d<float>(10.0f + 20.0f * float(i), 40.0f + 6.0f * tau);
}

bool segment_painted(RenderRig const& rig, int i)
{
    int const x0 = 10 + 20 * (i - 1), x1 = 10 + 20 * i;
    return rig.PaintedIn(x0 + 4, 42, x1 - 4, 60);
}

// The chain of the golden stroke: a spiral arm of particles turning about a
// centre that drifts across the picture.
Coord2d<float> spiral_layout(float tau, int i)
{
    float const cx = 128.0f + 30.0f * std::cos(0.5f * tau), cy = 128.0f + 20.0f * std::sin(0.5f * tau);
    float const r = 20.0f + float(i), phi = 0.15f * float(i) + 0.3f * tau;
    return Coord2d<float>(cx + r * std::cos(phi), cy + r * std::sin(phi));
}

// The OpenMP team size for one scope.
struct ScopedThreads
{
    explicit ScopedThreads(int n)
        : mSaved(omp_get_max_threads())
    {
        omp_set_num_threads(n);
    }
    ~ScopedThreads() { omp_set_num_threads(mSaved); }
    int mSaved;
};

// The golden stroke: three ticks of line fill fading in, 60 particles.
std::vector<ColorA8> paint_golden_stroke(int threads)
{
    ScopedThreads const team(threads);
    RenderRig rig;
    rig.Set(TB::FADE, 1.0f);
    rig.SetParticles(60);
    for (int tick = 0; tick < 3; ++tick)
        rig.Paint(spiral_layout, tick);
    EXPECT_GT(rig.draws, 3);
    return std::vector<ColorA8>(rig.image.mpPixels, rig.image.mpPixels + 256 * 256);
}

QString golden_path()
{
    return QString::fromUtf8(qgetenv("VELLORA_SOURCE_DIR")) + "/tests/data/tindra/three_tick_line_fill.png";
}

} // namespace

TEST(TindraRender, IterationCountsChunksAndAlpha)
{
    RenderRig rig;
    rig.SetParticles(100);
    // Quadrilaterals of one polygon step: detail 3 has M 16 and S 4.
    struct PolygonCase
    {
        int detail;
        bool forExport;
        int count;
    };
    // A detail past the range counts as the largest, 2048 × 512 per particle.
    for (PolygonCase const& c : {PolygonCase{3, false, 6400}, PolygonCase{1, false, 400},
                                 PolygonCase{-1, false, 400}, PolygonCase{3, true, 100},
                                 PolygonCase{40, false, 100 * 2048 * 512}}) {
        EXPECT_EQ(rig.brush.GetPolygonsCount(c.detail, c.forExport), c.count) << c.detail << " " << c.forExport;
    }
    // The call leaves the flags as they were.
    EXPECT_TRUE(rig.brush.mDoFill);
    EXPECT_FALSE(rig.brush.mDoFillPolygons);
    EXPECT_EQ(rig.brush.mFillPolygonsDetail, 1);

    rig.Set(TB::DETAIL, 4);
    float M = 0;
    int S = 0;
    rig.brush.GetIterationCounts(M, S);
    EXPECT_EQ(M, 400.0f);
    EXPECT_EQ(S, 25);

    // DETAIL 4 line fill: chunks drawn per step and the frame's mode.
    struct ChunkCase
    {
        char const* name;
        bool gradient;
        bool timing;
        int chunks;
        int drawMode;
    };
    for (ChunkCase const& c : {ChunkCase{"no gradient", false, false, 1, 2},
                               ChunkCase{"gradient with timing", true, true, 10, 2},
                               ChunkCase{"gradient without timing", true, false, 20, 1}}) {
        SCOPED_TRACE(c.name);
        RenderRig r;
        r.Set(TB::DETAIL, 4);
        r.SetParticles(20);
        for (int k = 0; k < Palette::COLOR_COUNT; ++k)
            r.palette.mColors[std::size_t(k)] = ColorA8((unsigned char)(k % 256), (unsigned char)(k / 13), 7, 255);
        r.palette.mUseGradient = c.gradient;
        r.palette.mUseGradientTiming = c.timing;
        r.Paint(row_layout);
        EXPECT_EQ(r.draws, c.chunks);
        EXPECT_EQ(r.brush.ComputeChunkSize(400), 400 / c.chunks);
        for (int mode : r.drawModes)
            EXPECT_EQ(mode, c.drawMode);
        if (c.gradient && c.timing) {
            // Each chunk its own colour.
            for (std::size_t k = 1; k < r.frameColours.size(); ++k)
                EXPECT_NE(r.frameColours[k], r.frameColours[k - 1]) << k;
        }
        EXPECT_TRUE(r.FrameIsClean());
    }

    // Chunk alpha: OPACITY 0.3, no fade, M 100, S 10, q 1.
    EXPECT_FLOAT_EQ(rig.brush.ComputeChunkAlpha(100, 10, 1.0f), 8700.0f);
    // Half the view scale (q = 2): d = 1.5 × 2000.
    EXPECT_FLOAT_EQ(rig.brush.ComputeChunkAlpha(100, 10, 2.0f), 8.7e6f / 3000.0f);
    rig.brush.mDoFillPolygons = true;
    EXPECT_NEAR(rig.brush.ComputeChunkAlpha(100, 10, 1.0f), 8700.0f * 0.001502403846153846f, 0.01f);
    rig.brush.mDoFillPolygons = false;
    // Half way through a fade the alpha is half.
    rig.Set(TB::FADE, 1.0f);
    rig.brush.mFadeLevel = 0.5f;
    EXPECT_FLOAT_EQ(rig.brush.ComputeChunkAlpha(100, 10, 1.0f), 4350.0f);
}

TEST(TindraRender, VertexCountsOfTheExportGrid)
{
    RenderRig rig;
    rig.SetParticles(100);
    EditorPath path;
    path.points.resize(5);
    EXPECT_EQ(rig.brush.GetStringVertexCount(0), 100);
    EXPECT_EQ(rig.brush.GetStringVertexCount(2), 99 * 4 + 1);
    EXPECT_EQ(rig.brush.GetStringVertexCount(-3), 100);
    EXPECT_EQ(rig.brush.GetPathVertexCount(path, 0), 1007);
    EXPECT_EQ(rig.brush.GetPathVertexCount(path, 1), 2011);
    // Counts too large for an int are the largest one, never a wrapped one.
    EXPECT_EQ(rig.brush.GetStringVertexCount(40), INT_MAX);
    EXPECT_EQ(rig.brush.GetPathVertexCount(path, 40), INT_MAX);
    rig.SetParticles(100, StringsMouseFollowMode::HEAD);
    int rows = 0, columns = 0;
    rig.brush.GetVertexCounts(path, 1, 0, rows, columns);
    EXPECT_EQ(rows, 99 * 2 + 1);
    EXPECT_EQ(columns, 1007);
}

TEST(TindraRender, ASingleParticleWithFillDrawsItsTrajectoryAndKeepsTheFill)
{
    RenderRig rig;
    rig.SetParticles(1);
    rig.Paint(grid_layout);
    // One chunk of the trajectory style (M 100 without a fade), in draw mode 1.
    EXPECT_EQ(rig.draws, 1);
    ASSERT_EQ(rig.drawModes.size(), 1u);
    EXPECT_EQ(rig.drawModes[0], 1);
    EXPECT_TRUE(cell_painted(rig, 0));
    // From (8, 12) to (12, 12), splatted to the right and below.
    BoundingBox<int> const box = rig.PaintedBox();
    EXPECT_GE(box.x0, 7);
    EXPECT_LE(box.x1, 13);
    EXPECT_GE(box.y0, 11);
    EXPECT_LE(box.y1, 13);
    EXPECT_TRUE(rig.brush.mDoFill);
    EXPECT_TRUE(rig.brush.mUseAntiAliasing);
    EXPECT_TRUE(rig.FrameIsClean());
}

TEST(TindraRender, WhichParticlesAreDrawn)
{
    struct Case
    {
        char const* name;
        StringsMouseFollowMode::Enum mode;
        bool fill;
        int step;
        int n;
        std::vector<int> drawn; // particles (trajectories) or segment ends (fill)
    };
    Case const cases[] = {
        {"trajectories", StringsMouseFollowMode::FREE, false, 1, 5, {0, 1, 2, 3, 4}},
        {"head mode trajectories", StringsMouseFollowMode::HEAD, false, 1, 5, {1, 2, 3, 4, 5}},
        {"STEP 3", StringsMouseFollowMode::FREE, false, 3, 10, {0, 3, 6, 9}},
        {"centroid STEP 3", StringsMouseFollowMode::CENTROID, false, 3, 7, {0, 3, 6}},
        {"fill", StringsMouseFollowMode::FREE, true, 1, 6, {1, 2, 3, 4, 5}},
        {"fill ignores STEP", StringsMouseFollowMode::FREE, true, 3, 6, {1, 2, 3, 4, 5}},
        {"head mode fill", StringsMouseFollowMode::HEAD, true, 1, 5, {2, 3, 4, 5}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        RenderRig rig;
        rig.Set(TB::DO_FILL, c.fill ? 1.0f : 0.0f);
        rig.Set(TB::STEP, float(c.step));
        rig.SetParticles(c.n, c.mode);
        rig.Paint(c.fill ? row_layout : grid_layout);
        int const last = c.n + (c.mode == StringsMouseFollowMode::HEAD ? 1 : 0);
        for (int i = c.fill ? 1 : 0; i < last + 2; ++i) {
            bool const expected = std::find(c.drawn.begin(), c.drawn.end(), i) != c.drawn.end();
            bool const painted = c.fill ? segment_painted(rig, i) : cell_painted(rig, i);
            EXPECT_EQ(painted, expected) << "particle " << i;
        }
        EXPECT_TRUE(rig.FrameIsClean());
    }
}

TEST(TindraRender, EveryStyleStaysOnItsStrip)
{
    // One segment between particles 0 and 1 sweeping down: what each style
    // paints lies on its path, nowhere else.
    struct Case
    {
        char const* name;
        bool fill;
        bool polygons;
        bool antiAliasing;
        int detail;
    };
    for (Case const& c : {Case{"line fill", true, false, true, 1}, Case{"line fill, aliased", true, false, false, 1},
                          Case{"polygons", true, true, true, 1}, Case{"polygons, detail 3", true, true, true, 3},
                          Case{"polygons, detail 5", true, true, true, 5}}) {
        SCOPED_TRACE(c.name);
        RenderRig rig;
        rig.Set(TB::DO_FILL, c.fill);
        rig.Set(TB::DO_FILL_POLYGONS, c.polygons);
        rig.Set(TB::USE_ANTI_ALIASING, c.antiAliasing);
        rig.Set(TB::FILL_POLYGONS_DETAIL, float(c.detail));
        rig.SetParticles(2);
        rig.Paint(row_layout);
        // From y 46 to 52 between x 10 and 30.
        BoundingBox<int> const box = rig.PaintedBox();
        ASSERT_FALSE(box.IsEmpty());
        EXPECT_GE(box.x0, 9);
        EXPECT_LE(box.x1, 31);
        EXPECT_GE(box.y0, 45);
        EXPECT_LE(box.y1, 53);
        // Its middle covered.
        EXPECT_GT(rig.Alpha(20, 49), 0);
        EXPECT_TRUE(rig.FrameIsClean());
    }
}

TEST(TindraRender, ThreeTickStrokeMatchesItsGoldenImageOnEveryTeam)
{
    std::vector<ColorA8> const one = paint_golden_stroke(1);
    for (int threads : {2, 3, 8}) {
        std::vector<ColorA8> const many = paint_golden_stroke(threads);
        ASSERT_EQ(one.size(), many.size());
        EXPECT_EQ(std::memcmp(one.data(), many.data(), one.size() * sizeof(ColorA8)), 0) << "on " << threads;
    }

    // The bytes as they stand (blue, green, red, alpha), not premultiplied.
    QImage const painted(reinterpret_cast<uchar const*>(one.data()), 256, 256, 256 * 4, QImage::Format_ARGB32);
    QString const path = golden_path();
    if (qEnvironmentVariableIsSet("VELLORA_WRITE_GOLDEN")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(painted.save(path, "PNG"));
        FAIL() << "golden image written to " << path.toStdString();
    }
    QImage golden(path);
    ASSERT_FALSE(golden.isNull()) << path.toStdString();
    golden = golden.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(golden.size(), painted.size());
    int differing = 0;
    for (int y = 0; y < 256; ++y)
        differing += std::memcmp(golden.constScanLine(y), painted.constScanLine(y), 256 * 4) != 0;
    EXPECT_EQ(differing, 0) << "rows differing from the golden image";
}

TEST(TindraRender, PolygonAndLineFillGiveTheSameBitsOnOneAndEightThreads)
{
    for (bool polygons : {false, true}) {
        std::vector<ColorA8> results[2];
        for (int k = 0; k < 2; ++k) {
            ScopedThreads const team(k == 0 ? 1 : 8);
            RenderRig rig;
            rig.Set(TB::DO_FILL_POLYGONS, polygons);
            rig.Set(TB::FILL_POLYGONS_DETAIL, 3);
            rig.Set(TB::USE_ANTI_ALIASING, 0);
            rig.SetParticles(120);
            rig.frame.mTiling = true;
            rig.frame.SetBBox(BoundingBox<int>(0, 0, 255, 255));
            for (int tick = 0; tick < 3; ++tick)
                rig.Paint(spiral_layout, tick + 5);
            results[k].assign(rig.image.mpPixels, rig.image.mpPixels + 256 * 256);
        }
        EXPECT_EQ(std::memcmp(results[0].data(), results[1].data(), results[0].size() * sizeof(ColorA8)), 0)
            << (polygons ? "polygons" : "line fill");
    }
}

TEST(TindraRender, TiledWrapEndsForAnyPositionAndAnEmptyBoxWrapsNothing)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        char const* name;
        float x; // where the segment between particles 0 and 1 starts
        bool tiling;
        BoundingBox<int> box;
        bool paintsAtLeftEdge;
        bool paintsAnything;
    };
    BoundingBox<int> const whole(0, 0, 255, 255);
    Case const cases[] = {
        {"across the right edge, tiled", 240, true, whole, true, true},
        {"across the right edge, not tiled", 240, false, whole, false, true},
        {"across the right edge, empty wrap box", 240, true, BoundingBox<int>(), false, true},
        {"120 tiles to the right", 240 + 256 * 120, true, whole, true, true},
        {"far to the left", -256 * 100 + 240, true, whole, true, true},
        {"1e20", 1e20f, true, whole, false, false},
        {"infinity", inf, true, whole, false, false},
        {"not a number", nan, true, whole, false, false},
    };
    for (Case const& c : cases) {
        for (bool polygons : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (polygons ? ", polygons" : ", line fill"));
            RenderRig rig;
            rig.Set(TB::DO_FILL_POLYGONS, polygons);
            rig.frame.mTiling = c.tiling;
            rig.frame.SetBBox(c.box);
            rig.SetParticles(2);
            // A 30-pixel segment from x to x + 30, moving down.
            float const x = c.x;
            rig.Paint([x](float tau, int i) { return Coord2d<float>(x + 30.0f * float(i), 100.0f + 4.0f * tau); });
            EXPECT_EQ(rig.PaintedIn(0, 95, 8, 115), c.paintsAtLeftEdge);
            EXPECT_EQ(!rig.PaintedBox().IsEmpty(), c.paintsAnything);
            EXPECT_TRUE(rig.FrameIsClean());
        }
    }
}

TEST(TindraRender, AdversarialStrokesStayInsideTheFrame)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        char const* name;
        ChainLayout layout;
    };
    Case const cases[] = {
        {"huge", [](float tau, int i) { return Coord2d<float>(1e30f * float(i % 3 - 1), 4e4f * tau - 1e5f); }},
        {"wide", [](float tau, int i) { return Coord2d<float>(-3e4f + 200.0f * float(i), 120.0f + 300.0f * tau); }},
        {"not a number", [nan](float tau, int i) {
             return i % 2 ? Coord2d<float>(nan, 10.0f) : Coord2d<float>(20.0f * tau, 3.0f * float(i));
         }},
        {"resting on one pixel", [](float, int) { return Coord2d<float>(255.5f, 255.5f); }},
        {"jumping", [](float tau, int i) {
             return Coord2d<float>(float((i * 7919) % 4000) - 2000.0f, float((i * 104729 + int(tau) * 31) % 3000) - 1500.0f);
         }},
    };
    struct Style
    {
        bool fill;
        bool polygons;
        bool antiAliasing;
        bool gradient;
        bool tiling;
    };
    Style const styles[] = {{false, false, true, false, false}, {true, false, true, false, true},
                            {true, false, false, true, false},  {true, true, true, false, true},
                            {true, true, true, true, false},    {false, true, true, false, false}};
    for (Case const& c : cases) {
        for (Style const& s : styles) {
            SCOPED_TRACE(std::string(c.name) + " fill " + std::to_string(s.fill) + " polygons "
                         + std::to_string(s.polygons) + " aa " + std::to_string(s.antiAliasing) + " gradient "
                         + std::to_string(s.gradient) + " tiling " + std::to_string(s.tiling));
            RenderRig rig;
            rig.Set(TB::DO_FILL, s.fill);
            rig.Set(TB::DO_FILL_POLYGONS, s.polygons);
            rig.Set(TB::USE_ANTI_ALIASING, s.antiAliasing);
            rig.palette.mUseGradient = s.gradient;
            rig.palette.mUseGradientTiming = false;
            rig.frame.mTiling = s.tiling;
            rig.frame.SetBBox(BoundingBox<int>(-10, 20, 300, 200));
            // 301 particles: the head mode with the most the arrays hold,
            // and a count written past the parameter's range.
            rig.SetParticles(300, StringsMouseFollowMode::HEAD);
            rig.Paint(c.layout);
            rig.SetParticles(1000);
            rig.Paint(c.layout, 1);
            BoundingBox<int> const box = rig.brush.mChangedBox;
            if (!box.IsEmpty()) {
                EXPECT_GE(box.x0, 0);
                EXPECT_GE(box.y0, 0);
                EXPECT_LT(box.x1, 256);
                EXPECT_LT(box.y1, 256);
            }
            EXPECT_LE(rig.maxListed, ImageOneFrameTindra::LIST_CAPACITY);
            EXPECT_TRUE(rig.FrameIsClean());
        }
    }
}

TEST(TindraRender, AFullTouchedPixelListDropsFurtherHitsInsteadOfOverflowing)
{
    // A chain across a frame of 2.25 million pixels whose first chunk alone
    // sweeps it from top to bottom: more pixels than the list holds, each
    // strip more than the room left when its particle is taken up.
    int const width = 2048, height = 1100;
    ChainLayout const sweep = [](float tau, int i) {
        return Coord2d<float>(1.0f + 255.0f * float(i), -50.0f + 23500.0f * (tau - 1.0f));
    };
    struct Case
    {
        char const* name;
        bool gradient;
        int threads;
    };
    // On one thread the strips come in order and the last one taken up
    // overruns the list; with more, which strips are taken up before the
    // count passes the particle limit depends on the threads' timing.
    for (Case const& c : {Case{"densities", false, 1}, Case{"colour sums", true, 1}, Case{"densities, 8 threads", false, 8}}) {
        SCOPED_TRACE(c.name);
        ScopedThreads const team(c.threads);
        RenderRig rig(width, height);
        rig.Set(TB::DO_FILL_POLYGONS, 1);
        rig.Set(TB::FILL_POLYGONS_DETAIL, 5);
        rig.palette.mUseGradient = c.gradient;
        rig.palette.mUseGradientTiming = false;
        rig.SetParticles(9);
        rig.Paint(sweep);
        EXPECT_LE(rig.maxListed, ImageOneFrameTindra::LIST_CAPACITY);
        EXPECT_GT(rig.maxListed, 2000001);
        if (c.threads == 1) {
            EXPECT_EQ(rig.maxListed, ImageOneFrameTindra::LIST_CAPACITY);
            // The list full of pixels, not of slots lost to races.
            EXPECT_EQ(rig.maxValidListed, ImageOneFrameTindra::LIST_CAPACITY - 1);
        }
        // Dropped hits left no density behind that no list entry clears.
        EXPECT_TRUE(rig.FrameIsClean());
    }
}

TEST(TindraRender, VertexWritesOutsideTheExportGridAreDropped)
{
    for (bool fill : {false, true}) {
        SCOPED_TRACE(fill ? "segments" : "particles");
        RenderRig rig;
        rig.Set(TB::DO_FILL, fill);
        rig.SetParticles(50);
        // Far too small for 50 particles and many steps.
        SvgMesh mesh(3, 5);
        rig.brush.mpVertexSink = &mesh;
        rig.brush.mSinkStringDetail = 2;
        rig.brush.mSinkPathDetail = 1;
        rig.brush.mStepCount = 1;
        rig.PlaceStates(row_layout, 0);
        rig.brush.StartDrawingInternal(AffineTransformMapper());
        for (int step = 1; step <= 4; ++step) {
            rig.brush.mStepCount = step;
            rig.Paint(row_layout, step);
        }
        rig.brush.WriteLastVertexColumn(AffineTransformMapper());
        // Nothing painted, the grid's cells written where they exist.
        EXPECT_EQ(rig.draws, 0);
        EXPECT_TRUE(rig.PaintedBox().IsEmpty());
        // Column 0 is the start state; columns 1 and 2 the first step's samples.
        EXPECT_FLOAT_EQ(mesh.At(0, 0)->x, 10.0f);
        EXPECT_FLOAT_EQ(mesh.At(0, 0)->y, 40.0f);
        EXPECT_GT(mesh.At(0, 1)->intensity, 0.0f);
        EXPECT_EQ(mesh.At(0, 1)->a, 255);
        // The stroke's end went past the grid: column 0 took column 1's colour.
        EXPECT_EQ(mesh.At(2, 0)->b, mesh.At(2, 1)->b);
        EXPECT_EQ(mesh.mColsUsed, 5);
        rig.brush.mpVertexSink = nullptr;
    }
}

TEST(TindraRender, PolygonFillWithoutFillNeverReadsAParticleBeforeTheFirst)
{
    // Particle 300 of the state before the first array (what index -1 would
    // read) sits far away; only the strip between 0 and 1 may be painted.
    for (StringsMouseFollowMode::Enum mode : {StringsMouseFollowMode::FREE, StringsMouseFollowMode::CENTROID}) {
        RenderRig rig;
        rig.Set(TB::DO_FILL, 0);
        rig.Set(TB::DO_FILL_POLYGONS, 1);
        rig.SetParticles(2, mode);
        rig.Paint([](float tau, int i) {
            if (i >= 2)
                return Coord2d<float>(200.0f, 200.0f);
            return Coord2d<float>(40.0f + 40.0f * float(i), 60.0f + 4.0f * tau);
        });
        BoundingBox<int> const box = rig.PaintedBox();
        ASSERT_FALSE(box.IsEmpty());
        EXPECT_GE(box.x0, 39);
        EXPECT_LE(box.x1, 81);
        EXPECT_GE(box.y0, 63);
        EXPECT_LE(box.y1, 69);
        EXPECT_TRUE(rig.FrameIsClean());
    }
}

TEST(TindraRender, DrawStringsStampsEveryParticleWhite)
{
    RenderRig rig;
    rig.SetParticles(4);
    rig.PlaceStates(grid_layout, 0);
    // One particle not a number (from a file): no dot, and no other harm.
    rig.brush.mStrings.mStates[1].x[3] = std::numeric_limits<float>::quiet_NaN();
    rig.brush.DrawStrings(AffineTransformMapper());
    // The second-oldest state: particle i at (8 + 24 i, 12).
    for (int i = 0; i < 3; ++i) {
        ColorA8 const p = rig.image.mpPixels[12 * 256 + 8 + 24 * i];
        EXPECT_EQ(p.a, 255) << i;
        EXPECT_EQ(p.r, 255) << i;
    }
    EXPECT_EQ(rig.PaintedBox(), BoundingBox<int>(8, 12, 56, 12));
    EXPECT_EQ(rig.image.mpPixels[12 * 256 + 9].a, 0);
    EXPECT_TRUE(rig.FrameIsClean());
}
