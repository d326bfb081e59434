#include "fluid/fluid_engine.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <new>
#include <stdexcept>

#include "common/core/messages.h"
#include "fluid/image_access.h"
#include "fluid/fluid_params.h"
#include "fluid/fluid_resources.h"
#include "fluid/opacity_tables.h"
#include "parameters/diagnostics.h"

namespace {

// Larger paper pictures are refused before they are decoded.
constexpr qint64 kMaxPaperPixels = qint64(1) << 26;

// Whether the tile a paper picture of this size scales to passes the same
// bound; a tile that vanishes is not too large (it is refused as such).
bool paper_tile_too_large(QSize size, float scale)
{
    long const w = std::lround(float(size.width()) * scale);
    long const h = std::lround(float(size.height()) * scale);
    return w > 0 && h > 0 && double(w) * double(h) > double(kMaxPaperPixels);
}

// Why a paper is refused, with its figures, for the user.
QString paper_too_large_text(QString const& path, QSize size, bool tile, float scale)
{
    QLocale const english(QLocale::English);
    QString const bound = english.toString(kMaxPaperPixels);
    QString const file = QDir::toNativeSeparators(path);
    if (qint64(size.width()) * size.height() > kMaxPaperPixels || !tile)
        return QString("The paper \"%1\" is too large to load: %2 x %3 pixels, %4 pixels in all, where a paper may "
                       "have %5; the previous paper is kept.")
            .arg(file)
            .arg(size.width())
            .arg(size.height())
            .arg(english.toString(qint64(size.width()) * size.height()), bound);
    long const w = std::lround(float(size.width()) * scale);
    long const h = std::lround(float(size.height()) * scale);
    return QString("The paper \"%1\" (%2 x %3 pixels) tiled at scale %4 makes a tile of %5 x %6 pixels, more than "
                   "the %7 pixels a paper may have; the previous paper is kept.")
        .arg(file)
        .arg(size.width())
        .arg(size.height())
        .arg(double(scale))
        .arg(w)
        .arg(h)
        .arg(bound);
}

std::uint8_t grey_of(float v)
{
    float const g = v * 255.0f;
    if (!(std::fabs(g) < 2.0e9f))
        return 0;
    return std::uint8_t(int(g));
}

} // namespace

FluidEngine::FluidEngine(int width, int height, FluidParams* params) : mpParams(params)
{
    mProcessBBox.Clear();
    mDabBBox.Clear();
    mUpdateBBox.Clear();
    mChangedBBox.Clear();
    mUnsimulatedBBox.Clear();
    SetDimensions(width, height);
}

FluidEngine::~FluidEngine() = default;

void FluidEngine::WetAllCanvas()
{
    UpdateAll();
}

void FluidEngine::DryAllCanvas()
{
    UpdateAll();
}

void FluidEngine::DryFastAllCanvas()
{
    UpdateAll();
}

bool FluidEngine::IsDry()
{
    FluidPlaneView const mass = Layer_GetView(FluidEngine_LayerType::LayerMass, 0);
    if (!mass.IsValid())
        return true;
    for (int k = 0; k < mSize; ++k)
        if (!(mass.At<float>(k) <= 0.0f))
            return false;
    return true;
}

unsigned int FluidEngine::GetPixelColor(int, int)
{
    return 0;
}

FluidPlaneView FluidEngine::Layer_GetView(FluidEngine_LayerType::Enum type, int access)
{
    FluidPlaneView view;
    view.data = Layer_GetData(type, access);
    if (!view.data)
        return view;
    view.step = 1;
    view.element = FluidPlaneElement::Enum(Layer_GetTypeId(type));
    view.width = mWidth;
    view.height = mHeight;
    view.stride = mStride;
    view.rows = mRows;
    view.borderLeft = mBorderLeft;
    view.borderTop = mBorderTop;
    return view;
}

void FluidEngine::BeginCopyState() {}

void FluidEngine::EndCopyState() {}

void FluidEngine::ClearAll()
{
    for (int t = FluidEngine_LayerType::LayerU; t <= FluidEngine_LayerType::LayerTemp2; ++t)
        clear_plane(Layer_GetView(FluidEngine_LayerType::Enum(t), 2));
}

void FluidEngine::SetDimensions(int width, int height)
{
    // Checked before anything changes, so a refused size leaves the engine as it was.
    std::int64_t const cells = (std::int64_t(width) + 8) * (std::int64_t(height) + 8);
    if (width < 0 || height < 0 || cells > INT32_MAX)
        throw std::bad_array_new_length();

    // Built once for the whole program; never rebuilt or freed by an engine.
    fluid_opacity_table();
    fluid_inverse_opacity_table();

    auto statistics = std::make_unique<FluidStatistics>();

    mWidth = width;
    mHeight = height;
    mBorderLeft = mBorderRight = mBorderTop = mBorderBottom = 4;
    mStride = width + 8;
    mRows = height + 8;
    mSize = int(cells);
    mInnerBBox = BoundingBox<int>(4, 4, width + 3, height + 3);
    mBoundsBBox = BoundingBox<int>(1, 1, width + 6, height + 6);
    mProcessBBox = mBoundsBBox;
    mChangedBBox.Clear();
    mUnsimulatedBBox.Clear();
    mDabBBox = InvertedBoundsBBox();
    for (int& e : mDabExtents)
        e = 0;
    mWet = false;
    mPeakVelocity = 0.0f;
    mStepCounter = 0;
    mStatistics = std::move(statistics);
}

void FluidEngine::SetChangedBBox(BoundingBox<int> box)
{
    mStoreNeeded = true;
    if (box.IsEmpty()) {
        mUpdateBBox = box;
        return;
    }
    mUpdateBBox = BoundingBox<int>(std::max(box.x0, mBoundsBBox.x0), std::max(box.y0, mBoundsBBox.y0),
                                   std::min(box.x1, mBoundsBBox.x1), std::min(box.y1, mBoundsBBox.y1));
}

void FluidEngine::UpdateAll()
{
    SetChangedBBox(mBoundsBBox);
}

BoundingBox<int> FluidEngine::ToEngineBBox(BoundingBox<int> const& b) const
{
    return BoundingBox<int>(std::max(0, b.x0 + mBorderLeft), std::max(0, b.y0 + mBorderTop),
                            std::min(mStride - 1, b.x1 + mBorderLeft), std::min(mRows - 1, b.y1 + mBorderTop));
}

BoundingBox<int> FluidEngine::ToCanvasBBox(BoundingBox<int> const& b) const
{
    return BoundingBox<int>(std::max(0, b.x0 - mBorderLeft), std::max(0, b.y0 - mBorderTop),
                            std::min(mWidth - 1, b.x1 - mBorderLeft), std::min(mHeight - 1, b.y1 - mBorderTop));
}

int FluidEngine::Update(Image* image, int mode, FluidEngine_LayerType::Enum debugPlane)
{
    mStepShownBBoxKnown = false;
    Step(mStepCounter, image, mode);
    mUpdateBBox.Clear();

    int count = 0;
    if (debugPlane != FluidEngine_LayerType::LayerNone) {
        FluidPlaneView const plane = Layer_GetView(debugPlane, 0);
        if (debugPlane == FluidEngine_LayerType::LayerChangeMap && plane.IsValid()) {
            std::uint8_t* const px = image_bytes(image);
            int const w = std::min(mStride - 1, image_width(image));
            int const h = std::min(mRows - 1, image_height(image));
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    bool const on = plane.GetAsFloat((y + 1) * mStride + x + 1) != 0.0f;
                    std::uint8_t* p = px + 4 * (std::size_t(y) * image_width(image) + x);
                    std::uint8_t const g = on ? 255 : 0;
                    p[0] = p[1] = p[2] = g;
                    p[3] = 255;
                    count += on;
                }
            }
        } else {
            count = draw_plane_to_image(image, plane);
        }
        UpdateAll();
    }

    if (mode == 2 && !mpParams->IsPausedNow()) {
        // A debug view drew over the whole picture.
        bool const known = mStepShownBBoxKnown && debugPlane == FluidEngine_LayerType::LayerNone;
        BoundingBox<int> const& b = known ? mStepShownBBox : mProcessBBox;
        if (!known || !b.IsEmpty())
            image_report_update(image,
                                BoundingBox<int>(std::max(0, b.x0 - mBorderLeft), std::max(0, b.y0 - mBorderTop),
                                                 std::min(image_width(image) - 1, b.x1 - mBorderLeft),
                                                 std::min(image_height(image) - 1, b.y1 - mBorderTop)));
    }
    mStepShownBBoxKnown = false;
    ++mStepCounter;
    if (mOverlaySnapshot->Requested() >= 0)
        PublishOverlaySnapshot();
    return count;
}

int draw_plane_to_image(Image* image, FluidPlaneView const& plane)
{
    if (!image || !plane.IsValid())
        return 0;
    // The view starts one cell inside the plane; it never reads past the last cell.
    int const w = std::min(plane.stride - 1, image_width(image));
    int const h = std::min(plane.rows - 1, image_height(image));
    std::uint8_t* const px = image_bytes(image);
    int count = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float const v = plane.GetAsFloat((y + 1) * plane.stride + x + 1);
            std::uint8_t* p = px + 4 * (std::size_t(y) * image_width(image) + x);
            std::uint8_t const g = grey_of(v);
            p[0] = p[1] = p[2] = g;
            p[3] = 255;
            count += (v < 0.0f || v > 0.0f);
        }
    }
    return count;
}

int draw_plane_to_image(Image* image, float const* plane, int stride, int rows)
{
    FluidPlaneView view;
    view.data = const_cast<float*>(plane);
    view.stride = stride;
    view.rows = rows;
    return draw_plane_to_image(image, view);
}

bool FluidEngine::PaperTooLarge(QSize declared, bool tile, float scale)
{
    return declared.isValid()
           && (qint64(declared.width()) * declared.height() > kMaxPaperPixels
               || (tile && paper_tile_too_large(declared, scale)));
}

void FluidEngine::LoadPaper()
{
    init_fluid_resources();
    QString const path = QString::fromStdString(mpParams->GetPaperFilenameNow());
    QFileInfo const info(path);
    // Devices and pipes would block the painter thread; they are no paper.
    if (!info.isFile())
        return;

    QImageReader reader(path);
    QSize const declared = reader.size();
    bool const tile = mpParams->GetPaperTileNow();
    float const s = mpParams->GetPaperScaleNow();
    // The tile is the picture scaled: its size is bounded too, before the
    // picture is even decoded.
    if (PaperTooLarge(declared, tile, s)) {
        print_warning("Paper texture too large, not loaded: " + path.toStdString());
        show_warning(paper_too_large_text(path, declared, tile, s));
        return;
    }
    QImage picture;
    if (!reader.read(&picture) || picture.isNull()) {
        // A file that is there but cannot be decoded is corrupt, not a memory shortage.
        print_warning("Paper texture could not be read: " + path.toStdString());
        show_warning(QString("The paper \"%1\" could not be read (%2); the previous paper is kept.")
                         .arg(QDir::toNativeSeparators(path), reader.errorString()));
        return;
    }

    FluidPlaneView const paper = Layer_GetView(FluidEngine_LayerType::LayerPaper, 2);
    if (!paper.IsValid())
        return;

    int sw = mStride;
    int sh = mRows;
    if (tile) {
        long const tw = std::lround(float(picture.width()) * s);
        long const th = std::lround(float(picture.height()) * s);
        if (tw <= 0 || th <= 0) {
            print_warning("Paper texture scaled to nothing, not loaded: " + path.toStdString());
            show_warning(QString("The paper \"%1\" (%2 x %3 pixels) at scale %4 shrinks to nothing; the previous "
                                 "paper is kept.")
                             .arg(QDir::toNativeSeparators(path))
                             .arg(picture.width())
                             .arg(picture.height())
                             .arg(double(s)));
            return;
        }
        if (paper_tile_too_large(picture.size(), s)) {
            print_warning("Paper texture too large, not loaded: " + path.toStdString());
            show_warning(paper_too_large_text(path, picture.size(), true, s));
            return;
        }
        sw = int(tw);
        sh = int(th);
    }
    QImage scaled = picture.scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        throw std::bad_alloc();
    scaled = scaled.convertToFormat(QImage::Format_ARGB32);
    if (scaled.isNull())
        throw std::bad_alloc();

    for (int cy = 0; cy < mRows; ++cy) {
        QRgb const* line = reinterpret_cast<QRgb const*>(scaled.constScanLine(tile ? cy % sh : cy));
        for (int cx = 0; cx < mStride; ++cx) {
            QRgb const c = line[tile ? cx % sw : cx];
            paper.At<float>(cy * mStride + cx) = float(qRed(c) + qGreen(c) + qBlue(c)) * 0.0013071897f;
        }
    }
    UpdateAll();
}

bool FluidEngine::CopyStateFrom(FluidEngine& other)
{
    if (&other == this) {
        print_warning("Cannot copy Fluid layers from itself");
        return true;
    }
    if (other.mWidth != mWidth || other.mHeight != mHeight) {
        Geometry const before = SaveGeometry();
        bool ok = false;
        try {
            SetDimensions(other.mWidth, other.mHeight);
            ok = Init();
        } catch (std::exception const&) {
            ok = false;
        }
        if (!ok) {
            RestoreGeometry(before);
            print_error("Failed to copy state from other engine because of inequal dimensions and "
                                 "because this engine failed to reset");
            return false;
        }
    }

    BeginCopyState();
    for (int t = FluidEngine_LayerType::LayerU; t <= FluidEngine_LayerType::LayerPaper; ++t) {
        if (t == FluidEngine_LayerType::LayerMidAWholeCanvas)
            continue;
        auto const type = FluidEngine_LayerType::Enum(t);
        copy_plane_canvas_cells(Layer_GetView(type, 1), other.Layer_GetView(type, 0), mWidth, mHeight);
    }
    EndCopyState();
    return true;
}

std::string FluidEngine::Layer_GetName(FluidEngine_LayerType::Enum type)
{
    static char const* const names[] = {
        "LayerU", "LayerV", "LayerFlow", "LayerMass", "LayerDensR", "LayerDensG", "LayerDensB", "LayerDensA",
        "LayerMidR", "LayerMidG", "LayerMidB", "LayerMidA", "LayerChangeMap", "LayerTemp1", "LayerNone",
        "LayerMidAWholeCanvas", "LayerPaper",
    };
    if (type < 0 || type > FluidEngine_LayerType::LayerPaper)
        return "LayerNone";
    return names[type];
}

int FluidEngine::Layer_GetTypeId(FluidEngine_LayerType::Enum type)
{
    if (type < 0 || type > FluidEngine_LayerType::LayerPaper)
        throw std::runtime_error("FluidEngine::Layer_GetTypeId(): invalid fluid layer type:" + std::to_string(int(type)));
    if (type == FluidEngine_LayerType::LayerFlow)
        return FluidPlaneElement::Int;
    if (type == FluidEngine_LayerType::LayerChangeMap)
        return FluidPlaneElement::Byte;
    return FluidPlaneElement::Float;
}

FluidEngine::Geometry FluidEngine::SaveGeometry() const
{
    Geometry g;
    g.width = mWidth;
    g.height = mHeight;
    g.stride = mStride;
    g.rows = mRows;
    g.size = mSize;
    g.borderLeft = mBorderLeft;
    g.borderRight = mBorderRight;
    g.borderTop = mBorderTop;
    g.borderBottom = mBorderBottom;
    g.inner = mInnerBBox;
    g.bounds = mBoundsBBox;
    g.process = mProcessBBox;
    g.dab = mDabBBox;
    g.changed = mChangedBBox;
    g.update = mUpdateBBox;
    g.unsimulated = mUnsimulatedBBox;
    g.stepCounter = mStepCounter;
    return g;
}

void FluidEngine::RestoreGeometry(Geometry const& g)
{
    mWidth = g.width;
    mHeight = g.height;
    mStride = g.stride;
    mRows = g.rows;
    mSize = g.size;
    mBorderLeft = g.borderLeft;
    mBorderRight = g.borderRight;
    mBorderTop = g.borderTop;
    mBorderBottom = g.borderBottom;
    mInnerBBox = g.inner;
    mBoundsBBox = g.bounds;
    mProcessBBox = g.process;
    mDabBBox = g.dab;
    mChangedBBox = g.changed;
    mUpdateBBox = g.update;
    mUnsimulatedBBox = g.unsimulated;
    mStepCounter = g.stepCounter;
}

void FluidEngine::AddTiming(char const* label, float milliseconds)
{
    (*mStatistics)[label].Add(milliseconds);
}

FluidPhaseTimer::FluidPhaseTimer()
    : mStartNs(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count())
{
}

float FluidPhaseTimer::ElapsedMilliseconds() const
{
    long long const now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    return float((now - mStartNs) / 1000000);
}
