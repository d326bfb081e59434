#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <new>
#include <stdexcept>

#include "fluid/opacity_tables.h"
#include "crafted_png.h"
#include "fluid_test_support.h"
#include "large_pages.h"
#include "message_capture.h"
#include "fluid/zero_pages.h"

using L = FluidEngine_LayerType;

namespace {

// A plain engine whose Init fails at a chosen allocation.
class FailingEngine : public FluidEngineCPP
{
public:
    using FluidEngineCPP::FluidEngineCPP;
    int failAt = -1;
    int calls = 0;

protected:
    void BeforeAllocation(std::size_t) override
    {
        if (calls++ == failAt)
            throw std::bad_alloc();
    }
};

} // namespace

TEST(FluidEngineGeometry, GeometryTable)
{
    struct Row { int w, h, stride, rows; BoundingBox<int> inner, bounds, dab; };
    Row const rows[] = {
        {1, 1, 9, 9, {4, 4, 4, 4}, {1, 1, 7, 7}, {7, 7, 1, 1}},
        {100, 50, 108, 58, {4, 4, 103, 53}, {1, 1, 106, 56}, {106, 56, 1, 1}},
        {0, 3, 8, 11, {4, 4, 3, 6}, {1, 1, 6, 9}, {6, 9, 1, 1}},
    };
    for (Row const& r : rows) {
        PlainEngine e(r.w, r.h);
        EXPECT_EQ(e->GetStride(), r.stride);
        EXPECT_EQ(e->GetRows(), r.rows);
        EXPECT_EQ(e->GetSize(), r.stride * r.rows);
        EXPECT_EQ(e->GetInnerBBox(), r.inner);
        EXPECT_EQ(e->GetBBox(), r.bounds);
        EXPECT_EQ(e->mDabBBox, r.dab);
        EXPECT_EQ(e->mProcessBBox, r.bounds);
        EXPECT_TRUE(e->GetChangedBBox().IsEmpty());
        EXPECT_EQ(e->GetBorderLeft(), 4);
        EXPECT_EQ(e->GetBorderBottom(), 4);
        EXPECT_EQ(e->GetStepCounter(), 0);
    }
}

TEST(FluidEngineGeometry, ChangedBoxIsClampedToTheBounds)
{
    PlainEngine e(20, 10);
    e->SetChangedBBox(BoundingBox<int>(-5, 3, 40, 8));
    EXPECT_EQ(e->GetUpdateBBox(), BoundingBox<int>(1, 3, 26, 8));
    e->SetChangedBBox(BoundingBox<int>());
    EXPECT_TRUE(e->GetUpdateBBox().IsEmpty());
    EXPECT_EQ(e->GetUpdateBBox(), BoundingBox<int>());
    e->UpdateAll();
    EXPECT_EQ(e->GetUpdateBBox(), e->GetBBox());
    EXPECT_TRUE(e->IsStoreNeeded());
}

TEST(FluidEngineGeometry, CanvasAndEngineBoxes)
{
    PlainEngine e(20, 10);
    EXPECT_EQ(e->ToEngineBBox(BoundingBox<int>(0, 0, 19, 9)), BoundingBox<int>(4, 4, 23, 13));
    EXPECT_EQ(e->ToEngineBBox(BoundingBox<int>(-10, -10, 100, 100)), BoundingBox<int>(0, 0, 27, 17));
    EXPECT_EQ(e->ToCanvasBBox(BoundingBox<int>(4, 4, 23, 13)), BoundingBox<int>(0, 0, 19, 9));
    EXPECT_EQ(e->ToCanvasBBox(BoundingBox<int>(0, 0, 27, 17)), BoundingBox<int>(0, 0, 19, 9));
}

TEST(FluidEngineGeometry, RefusedSizeChangesNothing)
{
    PlainEngine e(12, 7);
    EXPECT_THROW(e->SetDimensions(-20, 5), std::bad_array_new_length);
    EXPECT_THROW(e->SetDimensions(100000, 100000), std::bad_alloc);
    EXPECT_EQ(e->GetWidth(), 12);
    EXPECT_EQ(e->GetStride(), 20);
    EXPECT_EQ(e->GetSize(), 20 * 15);
}

TEST(FluidEnginePlanes, NamesAndTypes)
{
    char const* const names[] = {"LayerU", "LayerV", "LayerFlow", "LayerMass", "LayerDensR", "LayerDensG",
                                 "LayerDensB", "LayerDensA", "LayerMidR", "LayerMidG", "LayerMidB", "LayerMidA",
                                 "LayerChangeMap", "LayerTemp1", "LayerNone", "LayerMidAWholeCanvas", "LayerPaper"};
    for (int t = 0; t <= 16; ++t) {
        EXPECT_EQ(FluidEngine::Layer_GetName(L::Enum(t)), names[t]);
        int const expected = t == 2 ? 1 : (t == 12 ? 2 : 0);
        EXPECT_EQ(FluidEngine::Layer_GetTypeId(L::Enum(t)), expected) << t;
    }
    EXPECT_EQ(FluidEngine::Layer_GetName(L::LayerNone), "LayerNone");
    EXPECT_EQ(FluidEngine::Layer_GetName(L::Enum(99)), "LayerNone");
    EXPECT_EQ(FluidEngine::Layer_GetName(L::Enum(-1)), "LayerNone");
    for (int bad : {17, -1, 40}) {
        try {
            FluidEngine::Layer_GetTypeId(L::Enum(bad));
            ADD_FAILURE() << "no throw for " << bad;
        } catch (std::runtime_error const& e) {
            EXPECT_EQ(std::string(e.what()), "FluidEngine::Layer_GetTypeId(): invalid fluid layer type:" + std::to_string(bad));
        }
    }
}

TEST(FluidEnginePlanes, PlainLayoutOfThePlanes)
{
    PlainEngine e(10, 6);
    EXPECT_EQ(e->Layer_GetData(L::LayerDensR, 0), e->Layer_GetData(L::LayerDensG, 0));
    EXPECT_EQ(e->Layer_GetData(L::LayerDensR, 0), e->Layer_GetData(L::LayerDensB, 2));
    EXPECT_EQ(e->Layer_GetData(L::LayerU, 0), e->Layer_GetData(L::LayerV, 1));
    EXPECT_EQ(e->Layer_GetData(L::LayerMidR, 0), e->Layer_GetData(L::LayerMidB, 0));
    EXPECT_EQ(e->Layer_GetData(L::LayerNone, 0), nullptr);
    EXPECT_EQ(e->Layer_GetData(L::Enum(-1), 0), nullptr);
    for (int t = 0; t <= 16; ++t)
        EXPECT_EQ(e->Layer_GetData(L::Enum(t), 0), e->Layer_GetData(L::Enum(t), 2)) << t;
    EXPECT_EQ(e->Layer_GetData(L::LayerMass, 0), e->GetMassBuffer().Current());

    // Views address members of an interleaved group by their place in it.
    float* uv = static_cast<float*>(e->Layer_GetData(L::LayerU, 0));
    float* rgb = static_cast<float*>(e->Layer_GetData(L::LayerDensR, 0));
    int const k = 5 * e->GetStride() + 7;
    e.View(L::LayerV).At<float>(k) = 3.0f;
    e.View(L::LayerDensG).At<float>(k) = 4.0f;
    EXPECT_EQ(uv[2 * k + 1], 3.0f);
    EXPECT_EQ(rgb[3 * k + 1], 4.0f);
    EXPECT_EQ(e.View(L::LayerU).step, 2);
    EXPECT_EQ(e.View(L::LayerMidB).step, 3);
    EXPECT_EQ(e.View(L::LayerFlow).element, FluidPlaneElement::Int);
    EXPECT_EQ(e.View(L::LayerChangeMap).element, FluidPlaneElement::Byte);
    EXPECT_FALSE(e.View(L::LayerNone).IsValid());
}

TEST(FluidEnginePlanes, InitZeroesEveryPlaneAndClearAllKeepsPaperAndOtherLayers)
{
    PlainEngine e(9, 5);
    for (int t = 0; t <= 16; ++t) {
        FluidPlaneView const v = e.View(L::Enum(t));
        for (int k = 0; k < e->GetSize(); ++k)
            ASSERT_EQ(v.GetAsFloat(k), 0.0f) << t << " " << k;
    }
    for (int t = 0; t <= 16; ++t) {
        FluidPlaneView const v = e.View(L::Enum(t));
        for (int k = 0; k < e->GetSize(); ++k) {
            if (v.element == FluidPlaneElement::Byte)
                v.At<std::uint8_t>(k) = 7;
            else if (v.element == FluidPlaneElement::Int)
                v.At<std::int32_t>(k) = 7;
            else
                v.At<float>(k) = 7.0f;
        }
    }
    e->ClearAll();
    for (int t = 0; t <= 16; ++t) {
        FluidPlaneView const v = e.View(L::Enum(t));
        float const expected = (t == 15 || t == 16) ? 7.0f : 0.0f;
        for (int k = 0; k < e->GetSize(); ++k)
            ASSERT_EQ(v.GetAsFloat(k), expected) << t << " " << k;
    }
    // Both sides of the double-buffered planes are cleared.
    for (int side = 0; side < 2; ++side)
        EXPECT_EQ(e->GetMassBuffer().Side(side)[3], 0.0f);
}

namespace {

// The planes of water, carried pigment and the step's scratch work: all
// zero on a dry sheet, and their pages are not backed until needed.
struct Plane
{
    char const* name;
    float* data;
    std::size_t floats;
};

std::vector<Plane> lazy_planes(FluidEngineCPP& engine)
{
    FluidEngineCPP* const e = &engine;
    std::size_t const n = std::size_t(e->GetSize());
    return {
        {"velocity", e->GetVelocity(), 2 * n},
        {"diffused velocity", e->GetDiffusedVelocity(), 2 * n},
        {"split U", e->GetSplitU(), n},
        {"split V", e->GetSplitV(), n},
        {"ratio", e->GetRatio(), n},
        {"temp 1", e->GetTemp1(), n},
        {"temp 2", e->GetTemp2(), n},
        {"mass 0", e->GetMassBuffer().Side(0), n},
        {"mass 1", e->GetMassBuffer().Side(1), n},
        {"dens A 0", e->GetDensABuffer().Side(0), n},
        {"dens A 1", e->GetDensABuffer().Side(1), n},
        {"dens RGB 0", e->GetDensRGBBuffer().Side(0), 3 * n},
        {"dens RGB 1", e->GetDensRGBBuffer().Side(1), 3 * n},
    };
}

// The system's pages [p, p + bytes) lies on.
std::size_t pages_of(void const* p, std::size_t bytes)
{
    std::uintptr_t const page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    std::uintptr_t const at = reinterpret_cast<std::uintptr_t>(p);
    return (at + bytes - 1) / page - at / page + 1;
}

} // namespace

TEST(FluidEnginePlanes, TheWaterAndStepPlanesOfADrySheetTakeNoPagesUntilWrittenAndClearAllKeepsThemSo)
{
    // Planes of 8 MB and more: whole large pages fit in each.
    PlainEngine e(2048, 1024);
    std::vector<Plane> const planes = lazy_planes(*e);
    // An allocator may write its first bytes; a plane zeroed by writing
    // would hold thousands of pages.
    std::size_t const slack = 2;
    // The planes ask for large pages, so that a step writing one for the
    // first time takes a fault each 2 MB, not each page: water backs the
    // 2 MB around it.
    bool const large = large_pages_supported();
    std::size_t const piece = large ? (std::size_t(2) << 20) / std::size_t(sysconf(_SC_PAGESIZE)) : 1;
    for (Plane const& p : planes) {
        EXPECT_LE(resident_pages(p.data, p.floats * 4), slack) << p.name;
        if (large)
            EXPECT_TRUE(asks_for_large_pages(p.data + p.floats / 2)) << p.name;
    }

    // A little water in the middle of each: ClearAll zeroes it (every byte)
    // and leaves the rest of the plane unbacked.
    for (Plane const& p : planes)
        p.data[p.floats / 2] = 7.0f;
    e->ClearAll();
    for (Plane const& p : planes) {
        EXPECT_EQ(p.data[p.floats / 2], 0.0f) << p.name;
        EXPECT_LE(resident_pages(p.data, p.floats * 4), slack + piece) << p.name;
    }
}

// Brought in, every page of those planes is backed and every value stays;
// asked to stop, it stops within a piece and takes up where it stopped; a
// sheet made anew starts unbacked again.
TEST(FluidEnginePlanes, ADrySheetsPlanesComeInOnlyWhenAskedAPieceAtATimeAndKeepEveryValue)
{
    std::size_t const slack = 2;
    std::size_t const piece = (std::size_t(2) << 20) / std::size_t(sysconf(_SC_PAGESIZE));
    PlainEngine e(2048, 1024);
    auto backed = [&] {
        std::size_t pages = 0;
        for (Plane const& p : lazy_planes(*e))
            pages += resident_pages(p.data, p.floats * 4);
        return pages;
    };
    std::vector<Plane> planes = lazy_planes(*e);
    ASSERT_LE(backed(), slack * planes.size());
    // Values the step left, past where the first pieces reach: bringing the
    // pages in keeps them.
    for (Plane const& p : planes)
        p.data[p.floats - 1] = 5.0f;
    std::size_t const written = backed();

    int asked = 0;
    EXPECT_FALSE(e->BringPlanesIn([&asked] { return ++asked <= 3; }));
    EXPECT_EQ(asked, 4);
    std::size_t const partly = backed() - written;
    // The first piece may end at the first 2 MB boundary; the other two
    // are whole, and a large page backs no more than its piece.
    EXPECT_GE(partly, 2 * piece);
    EXPECT_LE(partly, 3 * piece + slack * planes.size());

    asked = 0;
    EXPECT_TRUE(e->BringPlanesIn([&asked] { return ++asked, true; }));
    EXPECT_GT(asked, 0);
    for (Plane const& p : planes) {
        EXPECT_EQ(resident_pages(p.data, p.floats * 4), pages_of(p.data, p.floats * 4)) << p.name;
        EXPECT_EQ(p.data[p.floats - 1], 5.0f) << p.name;
        p.data[p.floats - 1] = 0.0f;
        EXPECT_TRUE(bytes_all_zero(p.data, p.floats * 4)) << p.name;
    }
    // Nothing left: more() is not even asked.
    asked = 0;
    EXPECT_TRUE(e->BringPlanesIn([&asked] { return ++asked, true; }));
    EXPECT_EQ(asked, 0);

    // A new sheet (a new artwork, an open) has planes of its own.
    e->Init();
    planes = lazy_planes(*e);
    EXPECT_LE(backed(), slack * planes.size());
    EXPECT_TRUE(e->BringPlanesIn([] { return true; }));
    for (Plane const& p : planes)
        EXPECT_EQ(resident_pages(p.data, p.floats * 4), pages_of(p.data, p.floats * 4)) << p.name;
}

// Water painted while the planes come in, a few pieces between the steps:
// the same bits as on a sheet whose planes came in before the paint and on
// one whose planes were never brought in.
TEST(FluidEnginePlanes, PaintWhileThePlanesComeInStepsToTheSameBits)
{
    using L = FluidEngine_LayerType;
    enum Form
    {
        kNever,
        kBefore,
        kBetweenSteps
    };
    std::vector<std::vector<std::uint8_t>> results[3];
    std::vector<std::uint8_t> pictures[3];
    for (Form form : {kNever, kBefore, kBetweenSteps}) {
        SCOPED_TRACE(form);
        // Planes of 2 MB: each comes in over more than one piece.
        PlainEngine e(1024, 512);
        Image image(e->GetWidth(), e->GetHeight());
        e->Update(&image, 0, L::LayerNone);
        if (form == kBefore)
            ASSERT_TRUE(e->BringPlanesIn([] { return true; }));
        int const stride = e->GetStride();
        for (int step = 0; step < 12; ++step) {
            // A dab of water and pigment, moving across the sheet.
            int const cx = 200 + 40 * step, cy = 180 + 10 * step, r = 24;
            for (int y = cy - r; y <= cy + r; ++y)
                for (int x = cx - r; x <= cx + r; ++x) {
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r)
                        continue;
                    e.F(L::LayerMass, x, y) += 1.5f;
                    e.F(L::LayerDensA, x, y) += 40.0f;
                    float* const rgb = e->GetDensRGBBuffer().Current() + 3 * (std::size_t(y) * stride + x);
                    rgb[0] = 200.0f;
                    rgb[1] = 90.0f;
                    rgb[2] = 30.0f;
                }
            BoundingBox<int> const dab(cx - r, cy - r, cx + r, cy + r);
            e->SetChangedBBox(dab);
            e->mProcessBBox.Add(dab);
            if (form == kBetweenSteps) {
                int pieces = 0;
                e->BringPlanesIn([&pieces] { return ++pieces <= 4; });
            }
            e->Update(&image, 2, L::LayerNone);
        }
        if (form == kBetweenSteps)
            EXPECT_TRUE(e->BringPlanesIn([] { return false; })) << "all in by the last step";
        for (int t = 0; t <= L::LayerPaper; ++t)
            results[form].push_back(plane_bytes(*e, L::Enum(t)));
        pictures[form] = image_copy(image);
    }
    for (Form form : {kBefore, kBetweenSteps}) {
        for (int t = 0; t <= L::LayerPaper; ++t)
            EXPECT_TRUE(results[form][std::size_t(t)] == results[kNever][std::size_t(t)]) << form << " plane " << t;
        EXPECT_TRUE(pictures[form] == pictures[kNever]) << form;
    }
}

TEST(FluidEnginePlanes, DryTest)
{
    PlainEngine e(6, 4);
    EXPECT_TRUE(e->IsDry());
    e.F(L::LayerMass, 0, 0) = -1.0f;
    EXPECT_TRUE(e->IsDry());
    e.F(L::LayerMass, e->GetStride() - 1, e->GetRows() - 1) = 1e-30f;
    EXPECT_FALSE(e->IsDry());
    e.F(L::LayerMass, e->GetStride() - 1, e->GetRows() - 1) = 0.0f;
    e.F(L::LayerMass, 3, 3) = std::nanf("");
    EXPECT_FALSE(e->IsDry());
}

TEST(FluidEngineInit, InitOfOneEngineNeverFreesOrZeroesTheTablesAnotherUses)
{
    PlainEngine a(8, 8);
    float const* table = fluid_opacity_table();
    float const* inverse = fluid_inverse_opacity_table();
    float const before1 = table[1];
    float const before2999 = table[2999];
    PlainEngine b(30, 20);
    b->SetDimensions(31, 21);
    b->Init();
    FailingEngine c(10, 10, &a.params);
    c.failAt = 0;
    EXPECT_THROW(c.Init(), std::bad_alloc);
    EXPECT_EQ(fluid_opacity_table(), table);
    EXPECT_EQ(fluid_inverse_opacity_table(), inverse);
    EXPECT_EQ(table[1], before1);
    EXPECT_EQ(table[2999], before2999);
    EXPECT_EQ(inverse[1500], 346.0f);
}

TEST(FluidEngineInit, AFailedInitLeavesTheOldGeometryAndArrays)
{
    FluidParams params;
    set_paper(params, "/nonexistent/paper.png");
    for (int failAt : {0, 5, 13, 19}) {
        FailingEngine e(12, 7, &params);
        e.Init();
        FluidPlaneView const mass = e.Layer_GetView(L::LayerMass, 2);
        mass.At<float>(mass.CanvasCellIndex(3, 2)) = 0.75f;
        void* const massArray = e.Layer_GetData(L::LayerMass, 0);

        e.failAt = failAt;
        e.calls = 0;
        e.SetDimensions(50, 40);
        EXPECT_THROW(e.Init(), std::bad_alloc) << failAt;
        EXPECT_EQ(e.GetWidth(), 12);
        EXPECT_EQ(e.GetHeight(), 7);
        EXPECT_EQ(e.GetStride(), 20);
        EXPECT_EQ(e.GetRows(), 15);
        EXPECT_EQ(e.GetBBox(), BoundingBox<int>(1, 1, 18, 13));
        EXPECT_EQ(e.Layer_GetData(L::LayerMass, 0), massArray);
        FluidPlaneView const after = e.Layer_GetView(L::LayerMass, 0);
        EXPECT_EQ(after.At<float>(after.CanvasCellIndex(3, 2)), 0.75f);
    }
}

TEST(FluidEngineInit, AFailedResizeOfAStateCopyKeepsTheEngineUsable)
{
    FluidParams params;
    set_paper(params, "/nonexistent/paper.png");
    FailingEngine target(12, 7, &params);
    target.Init();
    FluidEngineCPP source(30, 20, &params);
    source.Init();
    target.failAt = 3;
    target.calls = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(target.CopyStateFrom(source));
    std::string const err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ERROR: Failed to copy state from other engine because of inequal dimensions and because this "
                       "engine failed to reset"),
              std::string::npos);
    EXPECT_EQ(target.GetWidth(), 12);
    EXPECT_EQ(target.GetSize(), 20 * 15);
}

TEST(FluidEngineCopy, CopyFromItselfWarnsAndChangesNothing)
{
    PlainEngine e(5, 5);
    e.F(L::LayerMass, 5, 5) = 2.0f;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(e->CopyStateFrom(*e));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: Cannot copy Fluid layers from itself\n");
    EXPECT_EQ(e.F(L::LayerMass, 5, 5), 2.0f);
}

TEST(FluidEngineCopy, CopyFromAnotherSizeResizesAndTakesEveryCanvasCell)
{
    PlainEngine src(11, 6);
    PlainEngine dst(4, 4);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, 100.0f);
    for (int t = 0; t <= 16; ++t) {
        FluidPlaneView const v = src.View(L::Enum(t));
        for (int k = 0; k < src->GetSize(); ++k) {
            if (v.element == FluidPlaneElement::Byte)
                v.At<std::uint8_t>(k) = std::uint8_t(k % 3);
            else if (v.element == FluidPlaneElement::Int)
                v.At<std::int32_t>(k) = k % 300;
            else
                v.At<float>(k) = u(rng);
        }
    }
    EXPECT_TRUE(dst->CopyStateFrom(*src));
    EXPECT_EQ(dst->GetWidth(), 11);
    EXPECT_EQ(dst->GetHeight(), 6);
    for (int t = 0; t <= 16; ++t) {
        FluidPlaneView const a = src.View(L::Enum(t));
        FluidPlaneView const b = dst.View(L::Enum(t));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 11; ++x) {
                float const expected = t == 15 ? 0.0f : a.GetAsFloat(a.CanvasCellIndex(x, y));
                ASSERT_EQ(b.GetAsFloat(b.CanvasCellIndex(x, y)), expected) << t << " " << x << "," << y;
            }
        // The border is not part of the state.
        EXPECT_EQ(b.GetAsFloat(0), 0.0f) << t;
    }
}

namespace {

struct PaperFiles
{
    QTemporaryDir dir;
    QString Write(QString const& name, QImage const& image)
    {
        QString const path = dir.filePath(name);
        image.save(path);
        return path;
    }
};

QImage two_by_two()
{
    QImage img(2, 2, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgb(255, 255, 255));
    img.setPixel(1, 0, qRgb(0, 0, 0));
    img.setPixel(0, 1, qRgb(30, 60, 90));
    img.setPixel(1, 1, qRgb(255, 0, 0));
    return img;
}

} // namespace

TEST(FluidEnginePaper, TiledPaperRepeatsThePictureOverTheWholePlane)
{
    PaperFiles files;
    PlainEngine e(5, 3);
    set_paper(e.params, files.Write("p.png", two_by_two()).toStdString(), true, 1.0f);
    e->SetChangedBBox(BoundingBox<int>());
    e->LoadPaper();
    float const expected[2][2] = {{765 * 0.0013071897f, 0.0f}, {180 * 0.0013071897f, 255 * 0.0013071897f}};
    for (int cy = 0; cy < e->GetRows(); ++cy)
        for (int cx = 0; cx < e->GetStride(); ++cx)
            ASSERT_EQ(e.F(L::LayerPaper, cx, cy), expected[cy % 2][cx % 2]) << cx << "," << cy;
    EXPECT_EQ(e->GetUpdateBBox(), e->GetBBox());
}

TEST(FluidEnginePaper, StretchedPaperCoversThePlaneOnce)
{
    PaperFiles files;
    QImage grey(3, 3, QImage::Format_ARGB32);
    grey.fill(qRgb(100, 100, 100));
    PlainEngine e(7, 4);
    set_paper(e.params, files.Write("grey.png", grey).toStdString(), false);
    e->LoadPaper();
    for (int k = 0; k < e->GetSize(); ++k)
        ASSERT_EQ(e.View(L::LayerPaper).At<float>(k), 300 * 0.0013071897f) << k;
}

TEST(FluidEnginePaper, ACorruptPaperFileIsReportedAsSuchAndLeavesThePlane)
{
    PaperFiles files;
    QString const path = files.dir.filePath("broken.png");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG\r\n\x1a\nthis is not a picture");
    }
    PlainEngine e(5, 3);
    e.F(L::LayerPaper, 2, 2) = 0.5f;
    set_paper(e.params, path.toStdString());
    e->SetChangedBBox(BoundingBox<int>());
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(e->LoadPaper());
    std::string const err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("WARNING: Paper texture could not be read"), std::string::npos) << err;
    EXPECT_EQ(err.find("memory"), std::string::npos);
    EXPECT_EQ(e.F(L::LayerPaper, 2, 2), 0.5f);
    EXPECT_TRUE(e->GetUpdateBBox().IsEmpty());
}

TEST(FluidEnginePaper, MissingFileOrFolderOrNothingToTileLeavesThePlane)
{
    PaperFiles files;
    QString const pic = files.Write("tiny.png", two_by_two());
    struct Row { QString path; float scale; };
    Row const rows[] = {{files.dir.filePath("nope.png"), 1.0f}, {files.dir.path(), 1.0f}, {pic, 0.2f}};
    for (Row const& r : rows) {
        PlainEngine e(5, 3);
        e.F(L::LayerPaper, 1, 1) = 0.25f;
        set_paper(e.params, r.path.toStdString(), true, r.scale);
        e->SetChangedBBox(BoundingBox<int>());
        testing::internal::CaptureStderr();
        EXPECT_NO_THROW(e->LoadPaper());
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(e.F(L::LayerPaper, 1, 1), 0.25f) << r.path.toStdString();
        EXPECT_TRUE(e->GetUpdateBBox().IsEmpty());
    }
}

// A 4096 x 4096 paper tiled at scale 4 asked QImage::scaled for 268 million
// pixels (2.4 GB, seconds of work); the tile is bounded like the picture,
// from the declared size, before the picture is decoded.
TEST(FluidEnginePaper, PaperTileScaledPastThePixelBoundIsRefusedBeforeDecoding)
{
    PaperFiles files;
    QImage big(4096, 4096, QImage::Format_Grayscale8);
    big.fill(128);
    QString const path = files.Write("big.png", big);
    struct Row
    {
        float scale;
        bool tile;
        bool refused;
    };
    // Stretched, the scale is unused.
    Row const rows[] = {{4.0f, true, true}, {2.5f, true, true}, {4.0f, false, false}, {0.5f, true, false}};
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.scale << (row.tile ? " tiled" : " stretched"));
        PlainEngine e(5, 3);
        e.F(L::LayerPaper, 1, 1) = 0.25f;
        set_paper(e.params, path.toStdString(), row.tile, row.scale);
        e->SetChangedBBox(BoundingBox<int>());
        testing::internal::CaptureStderr();
        auto const start = std::chrono::steady_clock::now();
        EXPECT_NO_THROW(e->LoadPaper());
        auto const took = std::chrono::steady_clock::now() - start;
        std::string const err = testing::internal::GetCapturedStderr();
        if (row.refused) {
            EXPECT_NE(err.find("WARNING: Paper texture too large"), std::string::npos) << err;
            EXPECT_EQ(e.F(L::LayerPaper, 1, 1), 0.25f);
            EXPECT_TRUE(e->GetUpdateBBox().IsEmpty());
            EXPECT_LT(took, std::chrono::seconds(1));
        } else {
            EXPECT_EQ(err.find("too large"), std::string::npos) << err;
            EXPECT_EQ(e.F(L::LayerPaper, 1, 1), 384 * 0.0013071897f);
        }
    }
}

// A refused paper was said only on standard error: the user who chose it
// saw the old paper stay and no reason.
TEST(FluidEnginePaper, ARefusedPaperTellsTheUserWhyWithItsFigures)
{
    PaperFiles files;
    QString const declared = files.dir.filePath("huge.png");
    write_file(declared, png_declaring(100000, 100000));
    QString const corrupt = files.dir.filePath("corrupt.png");
    write_file(corrupt, "\x89PNG\r\n\x1a\nthis is not a picture");
    QImage big(4096, 4096, QImage::Format_Grayscale8);
    big.fill(128);
    QString const tiled = files.Write("tiled.png", big);
    struct Row
    {
        QString path;
        bool tile;
        float scale;
        QStringList words;
    };
    Row const rows[] = {
        {declared, false, 1.0f, {"huge.png", "100000 x 100000 pixels", "10,000,000,000", "67,108,864"}},
        {tiled, true, 4.0f, {"tiled.png", "4096 x 4096 pixels", "16384 x 16384", "67,108,864"}},
        {corrupt, false, 1.0f, {"corrupt.png", "could not be read"}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        PlainEngine e(5, 3);
        set_paper(e.params, row.path.toStdString(), row.tile, row.scale);
        MessageCapture messages;
        testing::internal::CaptureStderr();
        e->LoadPaper();
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(messages.WaitFor(1));
        EXPECT_EQ(messages.Messages()[0].kind, MessageKind::Warning);
        for (QString const& word : row.words)
            EXPECT_TRUE(messages.Messages()[0].text.contains(word)) << messages.Messages()[0].text.toStdString();
    }
}

TEST(FluidEngineUpdate, DebugViewsAndReportOfTheProcessedBox)
{
    PlainEngine e(6, 4);
    auto image = make_image(6, 4);
    // No debug view: nothing but the step's own rendering.
    EXPECT_EQ(e->Update(image.get(), 0, L::LayerNone), 0);
    EXPECT_EQ(e->GetStepCounter(), 1);
    EXPECT_TRUE(e->GetUpdateBBox().IsEmpty());

    // The change map drawn as white where marked, black elsewhere, from cell (1, 1).
    reset_update(*image);
    std::memset(e.View(L::LayerChangeMap).data, 0, std::size_t(e->GetSize()));
    e.Mark(1, 1) = 1;
    e.Mark(3, 2) = 2;
    int const count = e->Update(image.get(), 0, L::LayerChangeMap);
    EXPECT_EQ(count, 2);
    EXPECT_EQ((pixel_bgra(*image, 0, 0)), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ((pixel_bgra(*image, 2, 1)), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ((pixel_bgra(*image, 1, 0)), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(e->GetUpdateBBox(), e->GetBBox());
    EXPECT_EQ(e->GetStepCounter(), 2);

    // A float plane as grey trunc(v * 255), NaN not counted.
    e.F(L::LayerTemp1, 1, 1) = 0.5f;
    e.F(L::LayerTemp1, 2, 1) = std::nanf("");
    e.F(L::LayerTemp1, 3, 1) = -1.0f;
    EXPECT_EQ(e->Update(image.get(), 0, L::LayerTemp1), 2);
    EXPECT_EQ((pixel_bgra(*image, 0, 0)), (std::array<std::uint8_t, 4>{127, 127, 127, 255}));
    EXPECT_EQ((pixel_bgra(*image, 2, 0)), (std::array<std::uint8_t, 4>{1, 1, 1, 255}));
}

TEST(FluidEngineUpdate, OnlyARunningFullStepReportsTheProcessedBox)
{
    struct Row { int mode; bool paused; bool reported; };
    Row const rows[] = {{0, false, false}, {1, false, false}, {2, true, false}, {2, false, true}};
    for (Row const& r : rows) {
        PlainEngine e(30, 20);
        auto image = make_image(30, 20);
        e->Update(image.get(), 0, L::LayerNone);
        set_paused(e.params, r.paused);
        e.F(L::LayerMass, 15, 12) = 0.5f;
        reset_update(*image);
        e->Update(image.get(), r.mode, L::LayerNone);
        EXPECT_EQ(was_updated(*image), r.reported) << r.mode << r.paused;
        if (r.reported) {
            EXPECT_EQ(updated_box(*image), e->ToCanvasBBox(e->mProcessBBox));
        }
    }
}

TEST(FluidEnginePaper, InitWithTheDefaultPaperLoadsOnlyThePaper)
{
    FluidParams params;
    set_paper(params, ":images/vellora/paper_1.png");
    FluidEngineCPP e(40, 25, &params);
    e.Init();
    EXPECT_EQ(e.GetUpdateBBox(), e.GetBBox());
    FluidPlaneView const paper = e.Layer_GetView(L::LayerPaper, 0);
    float lo = 1.0f, hi = 0.0f;
    for (int k = 0; k < e.GetSize(); ++k) {
        lo = std::min(lo, paper.At<float>(k));
        hi = std::max(hi, paper.At<float>(k));
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_LT(lo, hi) << "the paper texture has relief";
    for (int t = 0; t <= 15; ++t) {
        FluidPlaneView const v = e.Layer_GetView(L::Enum(t), 0);
        for (int k = 0; k < e.GetSize(); ++k)
            ASSERT_EQ(v.GetAsFloat(k), 0.0f) << t;
    }
}
