#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "brushes/brush_aquarelle_paint.h"
#include "brushes/brush_aquarelle_paint_engine.h"
#include "common/painter/images/palette.h"
#include "common/painter/tools/mouse.h"

namespace {

namespace I = BrushAquarellePaintParameterIds;

// A paint engine of either family's map count that records its last dab.
class RecordingPaintEngine : public BrushAquarellePaintEngine
{
public:
    explicit RecordingPaintEngine(int maps) : BrushAquarellePaintEngine(nullptr, nullptr, maps) {}

    void Draw(int x, int y, ColorA8P color, MousePosBuffer const&, float size, bool first, float mixRatio,
              float pickRatio, float opacity, float addWater, float force, float spread,
              LoadingType::Enum loading) override
    {
        ++mDabs;
        mX = x;
        mY = y;
        mColor = color;
        mSize = size;
        mFirst = first;
        mArgs = {mixRatio, pickRatio, opacity, addWater, force, spread};
        mLoading = loading;
    }

    int mDabs = 0;
    int mX = 0, mY = 0;
    ColorA8P mColor;
    float mSize = 0;
    bool mFirst = false;
    std::vector<float> mArgs;
    LoadingType::Enum mLoading = LoadingType::EMPTY;
};

std::unique_ptr<BrushAquarellePaintInterface> make_medium(ToolId::Enum tool, Mouse* mouse, Palette* palette)
{
    switch (tool) {
    case ToolId::AQUARELLE_PAINT_WATERCOLOR:
        return std::make_unique<BrushAquarellePaintWatercolor>(mouse, 64, 48, palette);
    case ToolId::AQUARELLE_PAINT_ACRYLIC:
        return std::make_unique<BrushAquarellePaintAcrylic>(mouse, 64, 48, palette);
    case ToolId::AQUARELLE_PAINT_INK:
        return std::make_unique<BrushAquarellePaintInk>(mouse, 64, 48, palette);
    case ToolId::AQUARELLE_PAINT_PENCIL:
        return std::make_unique<BrushAquarellePaintPencil>(mouse, 64, 48, palette);
    case ToolId::AQUARELLE_PAINT_PASTEL:
        return std::make_unique<BrushAquarellePaintPastel>(mouse, 64, 48, palette);
    case ToolId::AQUARELLE_PAINT_MARKER:
        return std::make_unique<BrushAquarellePaintMarker>(mouse, 64, 48, palette);
    default:
        return std::make_unique<BrushAquarellePaintAirbrush>(mouse, 64, 48, palette);
    }
}

} // namespace

TEST(PaintMedia, DefaultTable)
{
    struct Range
    {
        float lo, hi, value;
    };
    struct Row
    {
        ToolId::Enum tool;
        Range size, pressure, opacity, addWater;
        bool loading;
    };
    Row const rows[] = {
        {ToolId::AQUARELLE_PAINT_WATERCOLOR, {2, 75, 30.5f}, {0.15f, 0.5f, 0.395f}, {0.05f, 0.5f, 0.41f}, {0, 30, 11.9f}, true},
        {ToolId::AQUARELLE_PAINT_ACRYLIC, {2, 75, 30.5f}, {0.4f, 0.8f, 0.7f}, {0.05f, 1, 0.9f}, {0, 0.5f, 0}, true},
        {ToolId::AQUARELLE_PAINT_INK, {1.5f, 10, 3.6f}, {0.15f, 0.5f, 0.5f}, {0.1f, 1, 1}, {0, 0.5f, 0.3f}, false},
        {ToolId::AQUARELLE_PAINT_PENCIL, {1.5f, 10, 2.3f}, {0.05f, 0.3f, 0.175f}, {0.01f, 1, 0.5f}, {0, 0, 0}, false},
        {ToolId::AQUARELLE_PAINT_PASTEL, {2, 75, 23.5f}, {0.1f, 0.8f, 0.375f}, {0.01f, 1, 0.39f}, {0, 0, 0}, false},
        {ToolId::AQUARELLE_PAINT_MARKER, {2, 75, 20}, {0.01f, 0.05f, 0.032f}, {0.01f, 1, 0.3f}, {0, 0, 0}, false},
        {ToolId::AQUARELLE_PAINT_AIRBRUSH, {2, 150, 75.5f}, {0.05f, 1.2f, 0.62f}, {0.01f, 1, 0.35f}, {0, 1, 0}, false},
    };
    struct Shared
    {
        I::Enum id;
        float value;
    };
    Shared const shared[] = {{I::HARDNESS, 0.5f}, {I::STEP, 1},      {I::FORCE, 0},         {I::SPREAD, 0},
                             {I::SMUDGE, 1},      {I::SMUDGE_ADD, 0}, {I::MIX_RATIO, 0.996f}, {I::MID_RATIO, 0.5f},
                             {I::PICK_RATIO, 0.001f}};
    Mouse mouse;
    Palette palette;
    for (Row const& r : rows) {
        auto m = make_medium(r.tool, &mouse, &palette);
        SCOPED_TRACE(m->GetIdName().toStdString());
        EXPECT_EQ(m->mToolId, r.tool);
        auto check = [&](I::Enum id, Range const& range, float member) {
            ParameterFloat* p = m->mParameters.GetFloat(id);
            EXPECT_FLOAT_EQ(p->mpRangeMap->mOutFrom, range.lo) << p->mName;
            EXPECT_FLOAT_EQ(p->mpRangeMap->mOutTo, range.hi) << p->mName;
            EXPECT_FLOAT_EQ(p->mValue, range.value) << p->mName;
            EXPECT_FLOAT_EQ(member, range.value) << p->mName;
        };
        check(I::SIZE, r.size, m->mSize);
        check(I::PRESSURE, r.pressure, m->mPressure);
        check(I::OPACITY, r.opacity, m->mOpacity);
        check(I::ADD_WATER, r.addWater, m->mAddWater);
        for (Shared const& s : shared)
            EXPECT_FLOAT_EQ(m->mParameters.GetFloat(s.id)->mValue, s.value) << int(s.id);
        EXPECT_EQ(m->mParameters.HasParameter(I::LOADING_TYPE), r.loading);
        EXPECT_EQ(m->mParameters.Count(), r.loading ? 15u : 14u);
        EXPECT_EQ(m->mLoadingType, LoadingType::NORMAL);
        EXPECT_EQ(m->GetHardnessParam(), m->mParameters.GetFloat(I::HARDNESS));
        EXPECT_EQ(m->GetBrushSizeParam()->mName, "BrushAquarellePaintParameterIds::SIZE");
    }
}

TEST(PaintMedia, InkClampsItsSizeAndKeepsNormalLoading)
{
    Mouse mouse;
    Palette palette;
    BrushAquarellePaintInk ink(&mouse, 64, 48, &palette);
    ink.GetBrushSizeParam()->SetOutputValue(40);
    EXPECT_FLOAT_EQ(ink.GetBrushSizeParam()->mValue, 10);
    // "Dirty Brush" through the tool manager's lookup: the fallback takes it.
    ParameterEnum* loading = ink.GetLoadingTypeParameter();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->mName, "UNKNOWN_SAFETY_ENUM::14");
    loading->mValue = LoadingType::DIRTY;
    std::thread([&] { ink.UpdateParams(); }).join();
    EXPECT_EQ(ink.mLoadingType, LoadingType::NORMAL);
    EXPECT_FLOAT_EQ(ink.mSize, 10);

    BrushAquarellePaintWatercolor watercolor(&mouse, 64, 48, &palette);
    watercolor.GetLoadingTypeParameter()->mValue = LoadingType::DIRTY;
    std::thread([&] { watercolor.UpdateParams(); }).join();
    EXPECT_EQ(watercolor.mLoadingType, LoadingType::DIRTY);
}

TEST(PaintMedia, EngineDabGetsThePremultipliedPaletteColourAndTheMediumsValues)
{
    Mouse mouse;
    Palette palette;
    palette.mColor = ColorA8(50, 100, 200, 128); // red 200, green 100, blue 50
    BrushAquarellePaintAcrylic acrylic(&mouse, 64, 48, &palette);
    RecordingPaintEngine engine(4);
    acrylic.mpPaintEngine = &engine;
    engine.mpBrush = &acrylic;
    acrylic.mDab = Coord2d<int>(12, 34);
    acrylic.Draw();
    ASSERT_EQ(engine.mDabs, 1);
    EXPECT_EQ(engine.mColor, ColorA8P(25, 50, 100, 128));
    EXPECT_EQ(engine.mX, 12);
    EXPECT_EQ(engine.mY, 34);
    EXPECT_FLOAT_EQ(engine.mSize, 30.5f);
    EXPECT_TRUE(engine.mFirst);
    EXPECT_EQ(engine.mArgs, (std::vector<float>{0.996f, 0.001f, 0.9f, 0, 0, 0}));
    EXPECT_EQ(engine.mLoading, LoadingType::NORMAL);
}

// The GUI thread draws the cursor while the painter thread steps: a refresh
// there must not write the members the painter thread reads.
TEST(PaintMedia, ParameterRefreshOnTheGuiThreadWritesOnlyTheCursorSize)
{
    Mouse mouse;
    Palette palette;
    BrushAquarellePaintWatercolor b(&mouse, 64, 48, &palette);
    b.GetBrushSizeParam()->SetOutputValue(40);
    b.mParameters.GetFloat(I::OPACITY)->SetOutputValue(0.2f);
    b.UpdateParams();
    EXPECT_FLOAT_EQ(b.mSize, 30.5f);
    EXPECT_FLOAT_EQ(b.mOpacity, 0.41f);
    EXPECT_FLOAT_EQ(b.GetCursorRadius(1), 36);
    std::thread([&] { b.UpdateParams(); }).join();
    EXPECT_FLOAT_EQ(b.mSize, 40);
    EXPECT_FLOAT_EQ(b.mOpacity, 0.2f);
}

TEST(PaintEngine, LoadMapsSurviveASwitchToTheOtherFamilyAndBackWithoutWarnings)
{
    RecordingPaintEngine plain(4), second(3), back(4);
    for (int t = 0; t < 3; ++t) {
        float* m = plain.MapLayer(BrushAquarellePaintEngine::LayerType(t));
        for (int i = 0; i < kFootprintSize; i += 7)
            m[i] = float(i % 255) + 0.25f * float(t);
    }
    EXPECT_EQ(second.MapLayer(BrushAquarellePaintEngine::SPARE), nullptr);
    EXPECT_NE(plain.MapLayer(BrushAquarellePaintEngine::SPARE), nullptr);
    int ox = 5, oy = 6;
    plain.MapLayer(BrushAquarellePaintEngine::LOAD_R, &ox, &oy);
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oy, 0);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(second.CopyStateFrom(plain));
    EXPECT_TRUE(back.CopyStateFrom(second));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (int t = 0; t < 3; ++t) {
        auto const type = BrushAquarellePaintEngine::LayerType(t);
        EXPECT_EQ(std::memcmp(back.MapLayer(type), plain.MapLayer(type), sizeof(float) * kFootprintSize), 0) << t;
    }
}
