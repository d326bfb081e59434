#include <gtest/gtest.h>

#include <random>

#include "fluid/opacity_tables.h"
#include "wet_artwork.h"

using L = FluidEngine_LayerType;

namespace {

void fill_planes(LayerFluid& layer, std::mt19937& rng)
{
    int const n = layer.GetWidth() * layer.GetHeight();
    for (int k = 0; k < n; ++k) {
        layer.mpFlow[k] = int(rng() % 300u) - 20;
        layer.mpMidA[k] = float(rng() % 300000u) / 100.0f;
    }
}

void set_pixel(LayerFluid& layer, int x, int y, ColorA8 c)
{
    layer.mpImage->mpPixels[y * layer.GetWidth() + x] = c;
}

ColorA8 pixel(Image* image, int x, int y)
{
    return image->mpPixels[y * image->mWidth + x];
}

} // namespace

TEST(LayerFluid, NewLayerHasZeroPlanesAndLoadsAsPlainPaper)
{
    WetArtwork art(12, 9);
    LayerFluid* layer = art.AddWetLayer();
    EXPECT_EQ(layer->GetType(), LayerType::FLUID);
    for (int k = 0; k < 12 * 9; ++k) {
        ASSERT_EQ(layer->mpFlow[k], 0);
        ASSERT_EQ(layer->mpMidA[k], 0.0f);
    }

    // Leave something in every plane the load must clear.
    for (int t = L::LayerU; t <= L::LayerTemp2; ++t)
        with_plane_element(art.View(L::Enum(t)).element, [&](auto tag) {
            using T = decltype(tag);
            art.View(L::Enum(t)).At<T>(art.Cell(3, 3)) = T(7);
        });
    art.MakeCurrent(layer);

    FluidEngineCPP& e = *art.engine;
    for (int t = L::LayerU; t <= L::LayerTemp2; ++t) {
        FluidPlaneView const v = art.View(L::Enum(t));
        for (int k = 0; k < e.GetSize(); ++k) {
            int const x = k % e.GetStride() - 4, y = k / e.GetStride() - 4;
            bool const canvas = x >= 0 && y >= 0 && x < 12 && y < 9;
            // A transparent pixel's settled colour is white.
            float const expected = t >= L::LayerMidR && t <= L::LayerMidB && canvas ? 255.0f : 0.0f;
            ASSERT_EQ(v.GetAsFloat(k), expected) << FluidEngine::Layer_GetName(L::Enum(t)) << " cell " << k;
        }
    }
}

TEST(LayerFluid, LoadStoreRoundTripKeepsFlowAndMidA)
{
    std::mt19937 rng(3);
    WetArtwork art(17, 11);
    LayerFluid* layer = art.AddWetLayer();
    fill_planes(*layer, rng);
    std::vector<std::int32_t> const flow(layer->mpFlow, layer->mpFlow + 17 * 11);
    std::vector<float> const midA(layer->mpMidA, layer->mpMidA + 17 * 11);

    art.MakeCurrent(layer);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 17; ++x) {
            ASSERT_EQ(art.Flow(x, y), flow[y * 17 + x]);
            ASSERT_EQ(art.F(L::LayerMidA, x, y), midA[y * 17 + x]);
        }

    layer->ClearFlow();
    layer->ClearMidA();
    art.engine->SetStoreNeeded(true);
    art.engine->StoreToLayerFluid(layer);
    EXPECT_FALSE(art.engine->IsStoreNeeded());
    EXPECT_EQ(std::vector<std::int32_t>(layer->mpFlow, layer->mpFlow + 17 * 11), flow);
    EXPECT_EQ(std::vector<float>(layer->mpMidA, layer->mpMidA + 17 * 11), midA);
}

TEST(LayerFluid, RawWindowsCopyIntoAndOutOfAStridedArray)
{
    LayerFluid layer(3, 2, 0);
    std::int32_t const src[] = {
        0, 0, 0, 0, 0, //
        0, 1, 2, 3, 0, //
        0, 4, 5, 6, 0, //
    };
    layer.SetFlowFrom(src, 1, 1, 5);
    EXPECT_EQ(std::vector<std::int32_t>(layer.mpFlow, layer.mpFlow + 6), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    std::int32_t dst[15] = {};
    layer.CopyFlowTo(dst, 2, 0, 5);
    EXPECT_EQ(std::vector<std::int32_t>(dst, dst + 15),
              (std::vector<std::int32_t>{0, 0, 1, 2, 3, 0, 0, 4, 5, 6, 0, 0, 0, 0, 0}));
}

TEST(LayerFluid, CopyColorToUnpremultipliesWithTheRoundingThreshold)
{
    struct Row
    {
        ColorA8 pixel; // premultiplied, memory order b, g, r, a
        float r, g, b;
    };
    Row const rows[] = {
        {ColorA8(0, 0, 0, 0), 255.0f, 255.0f, 255.0f},       // transparent: white
        {ColorA8(0, 50, 100, 200), 128.0f, 64.0f, 0.0f},     // 127.5 -> 128, 63.75 -> 64
        {ColorA8(255, 254, 0, 255), 0.0f, 254.0f, 255.0f},   // 254 stays, 255 is 255
        {ColorA8(0, 0, 127, 128), 253.0f, 0.0f, 0.0f},       // 253.0078
        {ColorA8(128, 0, 0, 128), 0.0f, 0.0f, 255.0f},       // 255 from 254.5 up
    };
    int const n = int(std::size(rows));
    LayerFluid layer(n, 1, 0);
    for (int i = 0; i < n; ++i)
        set_pixel(layer, i, 0, rows[i].pixel);
    std::vector<float> r(n), g(n), b(n);
    layer.CopyColorTo(r.data(), g.data(), b.data(), 0, 0, n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(r[i], rows[i].r) << "row " << i;
        EXPECT_EQ(g[i], rows[i].g) << "row " << i;
        EXPECT_EQ(b[i], rows[i].b) << "row " << i;
    }
}

TEST(LayerFluid, MidAFromImageAlphaIsTheAmountOfThatOpacity)
{
    struct Row
    {
        unsigned char alpha;
        float midA;
    };
    Row const rows[] = {{255, 2999.0f}, {128, 348.0f}, {1, 2.0f}, {0, 0.0f}, {2, 4.0f}};
    int const n = int(std::size(rows));
    LayerFluid layer(n, 1, 0);
    for (int i = 0; i < n; ++i)
        set_pixel(layer, i, 0, ColorA8(0, 0, 0, rows[i].alpha));
    layer.SetMidAFromImageAlpha();
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(layer.mpMidA[i], rows[i].midA) << "alpha " << int(rows[i].alpha);
    // Checked against the inverse table, not only the values above.
    EXPECT_EQ(layer.mpMidA[1], fluid_inverse_opacity_table()[1505]);
}

TEST(LayerFluid, OtherWetLayersAddTheirPigmentByVisibilityAndOpacity)
{
    WetArtwork art(6, 4);
    LayerFluid* current = art.AddWetLayer();
    LayerFluid* half = art.AddWetLayer();
    LayerFluid* full = art.AddWetLayer();
    LayerFluid* hidden = art.AddWetLayer();
    LayerFluid* clear = art.AddWetLayer();
    art.manager->AddNewLayerBitmap(ColorA8());
    for (LayerFluid* l : {current, half, full, hidden, clear})
        for (int k = 0; k < 24; ++k)
            l->mpMidA[k] = float(100 * (l->GetId() + 1) + k);
    half->SetOpacity(0.5f);
    hidden->SetVisible(false);
    clear->SetOpacity(0.0f);

    art.MakeCurrent(current);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            int const k = y * 6 + x;
            EXPECT_EQ(art.F(L::LayerMidAWholeCanvas, x, y), 0.5f * half->mpMidA[k] + full->mpMidA[k]);
        }
    // The border holds nothing.
    EXPECT_EQ(art.View(L::LayerMidAWholeCanvas).At<float>(0), 0.0f);
}

TEST(LayerFluid, MergeWeighsPigmentKeepsLargerFlowAndMakesTargetOpaque)
{
    LayerFluid target(2, 1, 0);
    LayerFluid source(2, 1, 1);
    target.mpMidA[0] = 100.0f;
    target.mpMidA[1] = 10.0f;
    target.mpFlow[0] = 5;
    target.mpFlow[1] = 50;
    source.mpMidA[0] = 200.0f;
    source.mpMidA[1] = 20.0f;
    source.mpFlow[0] = 9;
    source.mpFlow[1] = 1;
    target.SetOpacity(0.5f);
    source.SetOpacity(0.25f);

    target.MergeFrom(&source);
    EXPECT_EQ(target.mpMidA[0], 0.5f * 100.0f + 0.25f * 200.0f);
    EXPECT_EQ(target.mpMidA[1], 0.5f * 10.0f + 0.25f * 20.0f);
    EXPECT_EQ(target.mpFlow[0], 9);
    EXPECT_EQ(target.mpFlow[1], 50);
    EXPECT_EQ(target.GetOpacity(), 1.0f);
}

TEST(LayerFluid, MergingAHiddenWetLayerLeavesPlanesAndOpacity)
{
    LayerFluid target(1, 1, 0);
    LayerFluid source(1, 1, 1);
    target.mpMidA[0] = 100.0f;
    target.mpFlow[0] = 3;
    source.mpMidA[0] = 200.0f;
    source.mpFlow[0] = 9;
    target.SetOpacity(0.5f);
    source.SetVisible(false);
    target.MergeFrom(&source);
    EXPECT_EQ(target.mpMidA[0], 100.0f);
    EXPECT_EQ(target.mpFlow[0], 3);
    EXPECT_EQ(target.GetOpacity(), 0.5f);
}

TEST(LayerFluid, CopyClearAndResize)
{
    std::mt19937 rng(11);
    LayerFluid a(9, 7, 0);
    fill_planes(a, rng);
    for (int k = 0; k < 63; ++k)
        a.mpImage->mpPixels[k] = ColorA8(k, k, k, 255);

    // Copy takes both planes.
    LayerFluid b(9, 7, 1);
    b.CopyFrom(&a);
    EXPECT_EQ(std::vector<float>(b.mpMidA, b.mpMidA + 63), std::vector<float>(a.mpMidA, a.mpMidA + 63));
    EXPECT_EQ(std::vector<std::int32_t>(b.mpFlow, b.mpFlow + 63), std::vector<std::int32_t>(a.mpFlow, a.mpFlow + 63));

    // Same size, no margins: every value stays.
    std::vector<float> const midA(a.mpMidA, a.mpMidA + 63);
    std::vector<std::int32_t> const flow(a.mpFlow, a.mpFlow + 63);
    a.Resize(9, 7, false, 0, 0);
    ASSERT_EQ(a.GetWidth(), 9);
    EXPECT_EQ(std::vector<float>(a.mpMidA, a.mpMidA + 63), midA);
    EXPECT_EQ(std::vector<std::int32_t>(a.mpFlow, a.mpFlow + 63), flow);
    EXPECT_EQ(pixel(a.mpImage, 4, 3), ColorA8(31, 31, 31, 255));

    // Doubling with a new margin of 2: a uniform layer stays uniform inside, zero in the margin.
    LayerFluid u(4, 3, 2);
    for (int k = 0; k < 12; ++k) {
        u.mpMidA[k] = 40.0f;
        u.mpFlow[k] = 8;
    }
    u.Resize(8, 6, false, 0, 2);
    ASSERT_EQ(u.GetWidth(), 12);
    ASSERT_EQ(u.GetHeight(), 10);
    EXPECT_EQ(u.mpMidA[0], 0.0f);
    EXPECT_EQ(u.mpMidA[2 * 12 + 2], 40.0f);
    EXPECT_EQ(u.mpMidA[7 * 12 + 9], 40.0f);
    EXPECT_EQ(u.mpFlow[5 * 12 + 5], 8);
    EXPECT_EQ(u.mpFlow[9 * 12 + 11], 0);

    b.Clear();
    for (int k = 0; k < 63; ++k) {
        ASSERT_EQ(b.mpFlow[k], 0);
        ASSERT_EQ(b.mpMidA[k], 0.0f);
    }
}

// ---- The paper colour and the shading drawn around the layers ----

namespace {

struct ShadingCase : WetArtwork
{
    LayerFluid* layer;
    Canvas canvas{"shading", 8.0f, 6.0f};

    ShadingCase() : WetArtwork(8, 6)
    {
        layer = AddWetLayer();
        MakeCurrent(layer);
        FluidParams& p = fluid->mParams;
        p.renderPaperContrast = 30.0f;
        p.renderPaperMultiplier = 1.0f;
        p.renderPaperLightness = 30.0f;
        p.plasterLimit = 1000.0f;
        p.plasterBlendSpeed = 0.0005f;
        p.plasterShiness = 0.02f;
        p.plasterContrastLimit = 40.0f;
        p.mPaperVisible = true;
        canvas.GetImage()->Fill(ColorA8(100, 100, 100, 255));
    }

    void Shade(BoundingBox<int> box = BoundingBox<int>(0, 0, 7, 5))
    {
        int const count = manager->GetLayersCount();
        engine->DrawLayerOnCanvasCallbackSync(&canvas, count - 1, count, box, nullptr);
    }

    ColorA8 At(int x, int y) { return pixel(canvas.GetImage(), x, y); }
};

} // namespace

TEST(WetLayerShading, PaperAndReliefAtChosenPixels)
{
    ShadingCase s;
    // Paper 0.5 everywhere: 0.5 * 30 - 30 = -15.
    FluidPlaneView const paper = s.View(L::LayerPaper);
    for (int k = 0; k < s.engine->GetSize(); ++k)
        paper.At<float>(k) = 0.5f;
    // Thick paint at (3, 2): T = 3000 fades the paper out completely.
    s.F(L::LayerMidA, 3, 2) = 2000.0f;
    s.F(L::LayerDensA, 3, 2) = 1000.0f;
    s.F(L::LayerMidA, 4, 2) = 2000.0f; // right
    s.F(L::LayerMidA, 2, 2) = 1000.0f; // left
    s.F(L::LayerMidA, 3, 3) = 1500.0f; // down
    s.F(L::LayerMidA, 3, 1) = 1000.0f; // up
    // (6, 4): just above the limit, lit from the other side, blended with the paper.
    s.F(L::LayerMidA, 6, 4) = 1200.0f;
    s.F(L::LayerMidA, 5, 4) = 1100.0f; // left, so dx = -1100 with nothing right
    s.canvas.GetImage()->mpPixels[4 * 8 + 6] = ColorA8(250, 10, 1, 255);

    s.Shade();
    // No paint: paper only.
    EXPECT_EQ(s.At(0, 0), ColorA8(85, 85, 85, 255));
    // dx = 1000, dy = 500: relief -400 + 750 + 0 = 350, shade 0.02 * 350 = 7.
    EXPECT_EQ(s.At(3, 2), ColorA8(107, 107, 107, 255));
    // T 1200: blend 0.1; dx = -1100, dy = 0: relief 0 - 550 + 0 = -550, shade
    // -11 + 0.9 * -15 = -24.5: 250 -> 225, 10 -> trunc(-14.5) -> 0, 1 -> 0.
    EXPECT_EQ(s.At(6, 4), ColorA8(225, 0, 0, 255));
}

// Paint reaching the sheet's edge was lit against the empty frame around the
// sheet: the outermost pixels of a saved picture came out up to 40 levels off.
TEST(WetLayerShading, ThickPaintReachingTheEdgeHasNoReliefRim)
{
    for (auto const plane : {L::LayerMidA, L::LayerMidAWholeCanvas}) {
        SCOPED_TRACE(int(plane));
        ShadingCase s;
        s.fluid->mParams.mPaperVisible = false;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                s.F(plane, x, y) = 2000.0f;
        s.Shade();
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(s.At(x, y), ColorA8(100, 100, 100, 255)) << x << "," << y;

        // An edge inside the sheet still shows: the left half thinner.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 4; ++x)
                s.F(plane, x, y) = 1000.0f;
        s.canvas.GetImage()->Fill(ColorA8(100, 100, 100, 255));
        s.Shade();
        // dx = 2000 - 1000 at (4, y): relief -400 + 500 = 100, shade 2;
        // at the right edge nothing changes.
        EXPECT_EQ(s.At(4, 2), ColorA8(102, 102, 102, 255));
        EXPECT_EQ(s.At(7, 2), ColorA8(100, 100, 100, 255));
        EXPECT_EQ(s.At(0, 2), ColorA8(100, 100, 100, 255));
    }
}

TEST(WetLayerShading, WeightOfTheCurrentLayerAndOtherLayers)
{
    ShadingCase s;
    s.fluid->mParams.mPaperVisible = false;
    s.F(L::LayerMidA, 3, 2) = 2500.0f;
    s.F(L::LayerMidA, 4, 2) = 3000.0f;
    // At opacity 0.5 the centre is 1250 and dx = 1500 - 0: relief -600 + 750 = 150, shade 3.
    s.layer->SetOpacity(0.5f);
    s.Shade();
    EXPECT_EQ(s.At(3, 2), ColorA8(103, 103, 103, 255));
    // Paper off: a pixel without paint keeps its colour.
    EXPECT_EQ(s.At(0, 0), ColorA8(100, 100, 100, 255));

    // Hidden, the layer weighs nothing and only the other layers' sum counts.
    s.canvas.GetImage()->Fill(ColorA8(100, 100, 100, 255));
    s.layer->SetVisible(false);
    s.F(L::LayerMidAWholeCanvas, 1, 1) = 2000.0f;
    s.F(L::LayerMidAWholeCanvas, 2, 1) = 2000.0f;
    s.Shade();
    EXPECT_EQ(s.At(3, 2), ColorA8(100, 100, 100, 255));
    // dx = 2000 - 0: relief -800 + 1000 = 200, shade 4.
    EXPECT_EQ(s.At(1, 1), ColorA8(104, 104, 104, 255));
}

TEST(WetLayerShading, PaperColourUnderTheLayersAndNothingForABitmapLayer)
{
    ShadingCase s;
    s.fluid->mParams.mPaperColor = ColorA8(10, 20, 200, 128);
    s.engine->DrawLayerOnCanvasCallbackSync(&s.canvas, -1, 1, BoundingBox<int>(1, 1, 2, 2), nullptr);
    EXPECT_EQ(s.At(1, 1), ColorA8(5, 10, 100, 255));
    EXPECT_EQ(s.At(2, 2), ColorA8(5, 10, 100, 255));
    EXPECT_EQ(s.At(3, 2), ColorA8(100, 100, 100, 255));

    // With a bitmap layer current neither the colour nor the shading is drawn.
    LayerBitmap* bitmap = s.manager->AddNewLayerBitmap(ColorA8());
    s.manager->SelectLayer(bitmap->GetId(), true);
    FluidPlaneView const paper = s.View(L::LayerPaper);
    for (int k = 0; k < s.engine->GetSize(); ++k)
        paper.At<float>(k) = 0.0f;
    s.engine->DrawLayerOnCanvasCallbackSync(&s.canvas, -1, 2, BoundingBox<int>(0, 0, 7, 5), nullptr);
    s.Shade();
    EXPECT_EQ(s.At(0, 0), ColorA8(100, 100, 100, 255));
}

TEST(WetLayerShading, CompositingShadesAfterTheTopLayerAsTheStackIsNow)
{
    WetArtwork art(8, 6);
    LayerFluid* layer = art.AddWetLayer();
    art.MakeCurrent(layer);
    art.fluid->mParams.mPaperVisible = true;
    art.fluid->mParams.mPaperColor = ColorA8(200, 200, 200, 255);
    FluidPlaneView const paper = art.View(L::LayerPaper);
    for (int k = 0; k < art.engine->GetSize(); ++k)
        paper.At<float>(k) = 0.5f;
    art.manager->AddDrawnOnCanvasCallback(
        [&art](Canvas* c, int position, BoundingBox<int> const& box, ImageOneFrame_PixelsIndicesIterator const* px) {
            art.fluid->DrawLayerOnCanvas(c, position, box, px);
        });

    // A layer added after the listener: the shading still comes after the top one.
    LayerBitmap* top = art.manager->AddNewLayerBitmap(ColorA8(0, 0, 255, 255));
    top->mpImage->mpPixels[0] = ColorA8(0, 0, 0, 0);
    art.manager->SelectLayer(layer->GetId(), true);
    art.manager->DrawLayersOnCanvas(BoundingBox<int>(0, 0, 7, 5), nullptr);
    Image* canvas = art.host.mCanvas.GetImage();
    // Paper colour 200 shaded by -15 where the top layer is clear, red 255 -> 240 elsewhere.
    EXPECT_EQ(pixel(canvas, 0, 0), ColorA8(185, 185, 185, 255));
    EXPECT_EQ(pixel(canvas, 1, 0), ColorA8(0, 0, 240, 255));
}
