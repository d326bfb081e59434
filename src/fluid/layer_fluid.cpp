#include "fluid/layer_fluid.h"

#include <QObject>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "common/painter/images/image.h"
#include "common/painter/images/resample_bilinear.h"
#include "fluid/opacity_tables.h"

namespace {

std::size_t cell_count(int width, int height)
{
    return std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
}

// A raw array window seen as a plane: element [y * stride + x] is pixel (0, 0).
FluidPlaneView window_view(void const* data, FluidPlaneElement::Enum element, int width, int height, int x, int y,
                           int stride)
{
    FluidPlaneView v;
    v.data = const_cast<void*>(data);
    v.element = element;
    v.width = width;
    v.height = height;
    v.stride = stride;
    v.rows = y + height;
    v.borderLeft = x;
    v.borderTop = y;
    return v;
}

// Settled colour of a channel: 255 from 254.5 up, and for the infinite or
// undefined results of a transparent pixel; else rounded.
inline float straight_channel(unsigned char premultiplied, float u)
{
    float const v = float(premultiplied) * u;
    return !(v < 254.5f) ? 255.0f : float(int(v + 0.5f));
}

} // namespace

LayerFluid::LayerFluid(int width, int height, int id) : LayerBitmap(width, height, id)
{
    std::size_t const n = cell_count(mpImage->mWidth, mpImage->mHeight);
    std::unique_ptr<std::int32_t[]> flow(new std::int32_t[n]());
    std::unique_ptr<float[]> midA(new float[n]());
    mpFlow = flow.release();
    mpMidA = midA.release();
    mPlaneWidth = mpImage->mWidth;
    mPlaneHeight = mpImage->mHeight;
}

LayerFluid::~LayerFluid()
{
    delete[] mpFlow;
    delete[] mpMidA;
}

LayerType::Enum LayerFluid::GetType() const
{
    return LayerType::FLUID;
}

FluidPlaneView LayerFluid::FlowView() const
{
    return window_view(mpFlow, FluidPlaneElement::Int, GetWidth(), GetHeight(), 0, 0, GetWidth());
}

FluidPlaneView LayerFluid::MidAView() const
{
    return window_view(mpMidA, FluidPlaneElement::Float, GetWidth(), GetHeight(), 0, 0, GetWidth());
}

void LayerFluid::Clear()
{
    LayerBitmap::Clear();
    ClearFlow();
    ClearMidA();
}

void LayerFluid::ClearFlow()
{
    std::memset(mpFlow, 0, cell_count(GetWidth(), GetHeight()) * sizeof(std::int32_t));
}

void LayerFluid::ClearMidA()
{
    std::memset(mpMidA, 0, cell_count(GetWidth(), GetHeight()) * sizeof(float));
}

void LayerFluid::CopyFrom(Layer* other)
{
    LayerBitmap::CopyFrom(other);
    auto* const source = dynamic_cast<LayerFluid*>(other);
    // Planes of another size would not fit; the bitmap copy skips its pixels then too.
    if (source && source != this && source->GetWidth() == GetWidth() && source->GetHeight() == GetHeight()) {
        std::size_t const n = cell_count(GetWidth(), GetHeight());
        std::memcpy(mpFlow, source->mpFlow, n * sizeof(std::int32_t));
        std::memcpy(mpMidA, source->mpMidA, n * sizeof(float));
    }
    UpdateThumbnail();
}

void LayerFluid::MergeFrom(Layer* other)
{
    LayerBitmap::MergeFrom(other);
    auto* const source = dynamic_cast<LayerFluid*>(other);
    if (!source || source == this || !source->IsVisible())
        return;
    float const own = GetOpacity();
    float const theirs = source->GetOpacity();
    int const w = std::min(GetWidth(), source->GetWidth());
    int const h = std::min(GetHeight(), source->GetHeight());
    for (int y = 0; y < h; ++y) {
        std::size_t const a = std::size_t(y) * GetWidth();
        std::size_t const b = std::size_t(y) * source->GetWidth();
        for (int x = 0; x < w; ++x) {
            mpMidA[a + x] = own * mpMidA[a + x] + theirs * source->mpMidA[b + x];
            mpFlow[a + x] = std::max(mpFlow[a + x], source->mpFlow[b + x]);
        }
    }
    SetOpacity(1.0f);
}

void LayerFluid::Resize(int width, int height, bool, int oldMargin, int newMargin)
{
    int const w0 = GetWidth();
    int const h0 = GetHeight();
    if (w0 - 2 * oldMargin < 1 || h0 - 2 * oldMargin < 1 || oldMargin < 0 || newMargin < 0 || width < 1
        || height < 1)
        throw std::runtime_error(QObject::tr("Invalid size or border for resizing the layer.").toUtf8().toStdString());

    int const W = width + 2 * newMargin;
    int const H = height + 2 * newMargin;
    float const sx = float(width) / float(w0 - 2 * oldMargin);
    float const sy = float(height) / float(h0 - 2 * oldMargin);
    Coord2d<int> const scaled(int(float(w0) * sx), int(float(h0) * sy));
    Coord2d<int> const offset((W - scaled.x) / 2, (H - scaled.y) / 2);
    Coord2d<int> const source(w0, h0);
    Coord2d<int> const target(W, H);

    // Everything new is made before anything changes, so a failure leaves the layer as it was.
    std::size_t const n = cell_count(W, H);
    std::unique_ptr<std::int32_t[]> flow(new std::int32_t[n]());
    std::unique_ptr<float[]> midA(new float[n]());
    Coord2d<int> const picture(mpImage->mWidth, mpImage->mHeight);
    std::unique_ptr<ColorA8[]> pixels(new ColorA8[cell_count(picture.x, picture.y)]);
    std::memcpy(pixels.get(), mpImage->mpPixels, cell_count(picture.x, picture.y) * sizeof(ColorA8));
    resample_bilinear_int(mpFlow, flow.get(), source, scaled, offset, target, false, false);
    resample_bilinear_float(mpMidA, midA.get(), source, scaled, offset, target, false, false);

    LayerBitmap::Resize(W, H);
    if (picture.x > 0 && picture.y > 0)
        resample_bilinear_rgba(pixels.get(), mpImage->mpPixels, picture, scaled, offset, target, false, false);
    delete[] mpFlow;
    delete[] mpMidA;
    mpFlow = flow.release();
    mpMidA = midA.release();
    mPlaneWidth = W;
    mPlaneHeight = H;
    UpdateAll();
}

void LayerFluid::SetFlowFrom(std::int32_t const* src, int x, int y, int stride)
{
    SetFlowFrom(window_view(src, FluidPlaneElement::Int, GetWidth(), GetHeight(), x, y, stride));
}

void LayerFluid::SetMidAFrom(float const* src, int x, int y, int stride)
{
    SetMidAFrom(window_view(src, FluidPlaneElement::Float, GetWidth(), GetHeight(), x, y, stride));
}

void LayerFluid::CopyFlowTo(std::int32_t* dst, int x, int y, int stride) const
{
    CopyFlowTo(window_view(dst, FluidPlaneElement::Int, GetWidth(), GetHeight(), x, y, stride));
}

void LayerFluid::CopyMidATo(float* dst, int x, int y, int stride) const
{
    CopyMidATo(window_view(dst, FluidPlaneElement::Float, GetWidth(), GetHeight(), x, y, stride));
}

void LayerFluid::CopyColorTo(float* r, float* g, float* b, int x, int y, int stride) const
{
    int const w = GetWidth();
    int const h = GetHeight();
    CopyColorTo(window_view(r, FluidPlaneElement::Float, w, h, x, y, stride),
                window_view(g, FluidPlaneElement::Float, w, h, x, y, stride),
                window_view(b, FluidPlaneElement::Float, w, h, x, y, stride));
}

void LayerFluid::AddMidATo(float* dst, int x, int y, int stride) const
{
    AddMidATo(window_view(dst, FluidPlaneElement::Float, GetWidth(), GetHeight(), x, y, stride));
}

// A window never reaches past the smaller of the layer and the engine canvas.
void LayerFluid::SetFlowFrom(FluidPlaneView const& src)
{
    copy_plane_canvas_cells(FlowView(), src, std::min(GetWidth(), src.width), std::min(GetHeight(), src.height));
}

void LayerFluid::SetMidAFrom(FluidPlaneView const& src)
{
    copy_plane_canvas_cells(MidAView(), src, std::min(GetWidth(), src.width), std::min(GetHeight(), src.height));
}

void LayerFluid::CopyFlowTo(FluidPlaneView const& dst) const
{
    copy_plane_canvas_cells(dst, FlowView(), std::min(GetWidth(), dst.width), std::min(GetHeight(), dst.height));
}

void LayerFluid::CopyMidATo(FluidPlaneView const& dst) const
{
    copy_plane_canvas_cells(dst, MidAView(), std::min(GetWidth(), dst.width), std::min(GetHeight(), dst.height));
}

void LayerFluid::CopyColorTo(FluidPlaneView const& r, FluidPlaneView const& g, FluidPlaneView const& b) const
{
    if (!r.IsValid() || !g.IsValid() || !b.IsValid())
        return;
    int const w = std::min({GetWidth(), mpImage->mWidth, r.width, g.width, b.width});
    int const h = std::min({GetHeight(), mpImage->mHeight, r.height, g.height, b.height});
    ColorA8 const* const pixels = mpImage->mpPixels;
    int const iw = mpImage->mWidth;
    with_plane_element(r.element, [&](auto tag) {
        using T = decltype(tag);
        for (int y = 0; y < h; ++y) {
            ColorA8 const* row = pixels + std::size_t(y) * iw;
            int const rc = r.CanvasCellIndex(0, y);
            int const gc = g.CanvasCellIndex(0, y);
            int const bc = b.CanvasCellIndex(0, y);
            for (int x = 0; x < w; ++x) {
                ColorA8 const p = row[x];
                float const u = 255.0f / float(p.a);
                r.At<T>(rc + x) = T(straight_channel(p.r, u));
                g.At<T>(gc + x) = T(straight_channel(p.g, u));
                b.At<T>(bc + x) = T(straight_channel(p.b, u));
            }
        }
    });
}

float LayerFluid::GetPigmentWeight() const
{
    return (IsVisible() ? 1.0f : 0.0f) * GetOpacity();
}

void LayerFluid::AddMidATo(FluidPlaneView const& dst) const
{
    float const weight = GetPigmentWeight();
    if (weight == 0.0f || !dst.IsValid())
        return;
    int const w = std::min(GetWidth(), dst.width);
    int const h = std::min(GetHeight(), dst.height);
    int const iw = GetWidth();
    with_plane_element(dst.element, [&](auto tag) {
        using T = decltype(tag);
        for (int y = 0; y < h; ++y) {
            float const* mid = mpMidA + std::size_t(y) * iw;
            int const row = dst.CanvasCellIndex(0, y);
            for (int x = 0; x < w; ++x) {
                T& out = dst.At<T>(row + x);
                out = T(out + mid[x] * weight);
            }
        }
    });
}

void LayerFluid::SetMidAFromImageAlpha()
{
    float const* const inverse = fluid_inverse_opacity_table();
    int const w = std::min(GetWidth(), mpImage->mWidth);
    int const h = std::min(GetHeight(), mpImage->mHeight);
    for (int y = 0; y < h; ++y) {
        ColorA8 const* pixels = mpImage->mpPixels + std::size_t(y) * mpImage->mWidth;
        float* midA = mpMidA + std::size_t(y) * GetWidth();
        for (int x = 0; x < w; ++x)
            midA[x] = inverse[std::min(int(float(pixels[x].a) * 11.764707f), kFluidOpacityTableSize - 1)];
    }
}
