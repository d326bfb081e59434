#include "brushes/brush_aquarelle_prerend_engine.h"

#include <QImage>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/core/image_file.h"
#include "parameters/diagnostics.h"

static_assert(RAND_MAX == 2147483647, "the texture offsets and dab jitter expect rand() in 0 .. 2^31 - 1");

// A resource compiled into a static library is linked in only when named.
static void register_brush_resources()
{
    Q_INIT_RESOURCE(brush_resources);
}

void init_brush_resources()
{
    static std::once_flag once;
    std::call_once(once, register_brush_resources);
}

int aquarelle_rand()
{
    return std::rand();
}

namespace {

float clamp01(float v)
{
    // A value that is not a number gives 0.
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

// Calls f(row pointer offset, dx) ... for every offset of the square of reach n.
template <class Fn>
void for_each_footprint_row(int n, Fn&& f)
{
    for (int dy = -n; dy <= n; ++dy)
        f(footprint_index(0, dy), dy);
}

// Four footprint cells at a time, which the compiler does not do on its own
// at our optimisation level: the same operations in the same order as one
// cell at a time, so the maps get the same bits either way.
typedef float F4 __attribute__((vector_size(16)));
typedef std::int32_t I4 __attribute__((vector_size(16)));

F4 to_float(I4 v)
{
    return __builtin_convertvector(v, F4);
}

F4 sqrt4(F4 v)
{
#if defined(__SSE2__)
    return reinterpret_cast<F4>(_mm_sqrt_ps(reinterpret_cast<__m128>(v)));
#else
    for (int i = 0; i < 4; ++i)
        v[i] = std::sqrt(v[i]);
    return v;
#endif
}

F4 splat4(float x)
{
    return F4{x, x, x, x};
}

F4 load4(float const* p)
{
    F4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store4(float* p, F4 v)
{
    std::memcpy(p, &v, sizeof v);
}

F4 clamp01(F4 v)
{
    F4 const one = splat4(1.0f);
    return v > 0.0f ? (v < one ? v : one) : splat4(0.0f);
}

// Calls four(dx) for the offsets dx .. dx + 3, four at a time from -n on,
// then one(dx) for each of the last few up to n.
template <class Four, class One>
void for_each_footprint_column(int n, Four&& four, One&& one)
{
    int dx = -n;
    for (; dx + 3 <= n; dx += 4)
        four(dx);
    for (; dx <= n; ++dx)
        one(dx);
}

} // namespace

BrushAquarellePrerendEngine::~BrushAquarellePrerendEngine() = default;

bool BrushAquarellePrerendEngine::Reset()
{
    mTextureOffsetX = 0;
    mTextureOffsetY = 0;
    return true;
}

void BrushAquarellePrerendEngine::ComputeMask(float radius, float hardness)
{
    float* const mask = MapBrushMask();
    if (!mask)
        return;
    float const c = radius;
    float const h = std::min(0.5f * c, std::max(hardness, 1.0f));
    float const e = h * h / c;
    float const f = std::min(c, 1.0f);
    float const limit = std::trunc(c * c);
    int const n = footprint_reach(c);
    F4 const cv = splat4(c), ev = splat4(e), fv = splat4(f), limitv = splat4(limit);
    for_each_footprint_row(n, [&](int row, int dy) {
        float* const out = mask + row;
        for_each_footprint_column(
            n,
            [&](int dx) {
                I4 const d = I4{dx, dx + 1, dx + 2, dx + 3};
                F4 const q = to_float(d * d + dy * dy);
                F4 const t = (cv - sqrt4(q)) * ev;
                F4 const value = t < 1.0f ? (3.0f - 2.0f * t) * t * t : fv;
                store4(out + dx, q > limitv ? splat4(0.0f) : value);
            },
            [&](int dx) {
                float const q = float(dx * dx + dy * dy);
                float value = 0.0f;
                if (!(q > limit)) {
                    float const t = (c - std::sqrt(q)) * e;
                    value = t < 1.0f ? (3.0f - 2.0f * t) * t * t : f;
                }
                out[dx] = value;
            });
    });
    UnmapBrushMask(mask);
}

void BrushAquarellePrerendEngine::LoadBrushTexture(QString const& path)
{
    QImage picture;
    load_image_file(picture, path);
    // Smooth scaling works premultiplied; the channels are read straight.
    QImage const scaled = picture.convertToFormat(QImage::Format_ARGB32)
                              .scaled(512, 512, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    if (scaled.isNull())
        throw std::bad_alloc();
    float* const texture = MapBrushTexture();
    if (!texture)
        return;
    int const w = scaled.width();
    int const h = scaled.height();
    for (int y = 0; y < 512; ++y) {
        QRgb const* line = reinterpret_cast<QRgb const*>(scaled.constScanLine(y % h));
        for (int x = 0; x < 512; ++x) {
            QRgb const p = line[x % w];
            int const g = (11 * qRed(p) + 16 * qGreen(p) + 5 * qBlue(p)) >> 5;
            texture[x + 512 * y] = float(g) * (float(qAlpha(p)) * (1.0f / 65025.0f));
        }
    }
    UnmapBrushTexture(texture);
}

bool BrushAquarellePrerendEngine::CopyStateFrom(BrushAquarellePrerendEngine& source)
{
    using Map = float* (BrushAquarellePrerendEngine::*)();
    using Unmap = void (BrushAquarellePrerendEngine::*)(float*);
    struct Pair
    {
        Map map;
        Unmap unmap;
    };
    Pair const pairs[] = {
        {&BrushAquarellePrerendEngine::MapPrerend, &BrushAquarellePrerendEngine::UnmapPrerend},
        {&BrushAquarellePrerendEngine::MapBrushTexture, &BrushAquarellePrerendEngine::UnmapBrushTexture},
        {&BrushAquarellePrerendEngine::MapBrushMask, &BrushAquarellePrerendEngine::UnmapBrushMask},
        {&BrushAquarellePrerendEngine::MapBrushLook, &BrushAquarellePrerendEngine::UnmapBrushLook},
    };
    for (Pair const& p : pairs) {
        float* const to = (this->*p.map)();
        float* const from = (source.*p.map)();
        if (to && from)
            std::memcpy(to, from, sizeof(float) * kFootprintSize);
        (this->*p.unmap)(to);
        (source.*p.unmap)(from);
    }
    return true;
}

// -- plain family

bool BrushAquarellePrerendEngineCPP::Reset()
{
    BrushAquarellePrerendEngine::Reset();
    // Made aside first, so a shortage keeps the maps there are.
    FootprintMap fresh[6] = {make_footprint_map(), make_footprint_map(), make_footprint_map(),
                             make_footprint_map(), make_footprint_map(), make_footprint_map()};
    mPrerend = std::move(fresh[0]);
    mPrerend2 = std::move(fresh[1]);
    mBrushTexture = std::move(fresh[2]);
    mBrushMask = std::move(fresh[3]);
    mBrushLook = std::move(fresh[4]);
    mBrushOne = std::move(fresh[5]);
    init_brush_resources();
    try {
        LoadBrushTexture(":/images/vellora/brush_texture_01.png");
    } catch (std::runtime_error const& e) {
        print_warning(e.what());
    }
    return true;
}

void BrushAquarellePrerendEngineCPP::ComputeLook(ToolId::Enum tool, float radius, float opacity)
{
    float* const one = MapBrushOne();
    float* const mask = MapBrushMask();
    float* const texture = MapBrushTexture();
    if (one && mask && texture) {
        int ox = mTextureOffsetX;
        int oy = mTextureOffsetY;
        if (tool == ToolId::AQUARELLE_PAINT_AIRBRUSH) {
            ox = int(float(aquarelle_rand()) * 4.656613e-8f - 50.0f);
            oy = int(float(aquarelle_rand()) * 4.656613e-8f - 50.0f);
        }
        // The offsets are public; keep every read inside the texture map.
        ox = std::clamp(ox, -50, 50);
        oy = std::clamp(oy, -50, 50);
        int const shift = kFootprintStride * oy + ox;
        int const n = footprint_reach(radius, kTexturedFootprintMaxReach);
        F4 const o = splat4(opacity);
        for_each_footprint_row(n, [&](int row, int) {
            float* const out = one + row;
            float const* const m = mask + row;
            float const* const t = texture + row + shift;
            for_each_footprint_column(
                n, [&](int dx) { store4(out + dx, clamp01(load4(m + dx) * load4(t + dx) * o)); },
                [&](int dx) { out[dx] = clamp01(m[dx] * t[dx] * opacity); });
        });
    }
    UnmapBrushOne(one);
    UnmapBrushMask(mask);
    UnmapBrushTexture(texture);
}

void BrushAquarellePrerendEngineCPP::ComputeLookSimple(float radius, float opacity)
{
    float* const one = MapBrushOne();
    float* const mask = MapBrushMask();
    if (one && mask) {
        int const n = footprint_reach(std::max(radius, 0.0f));
        for_each_footprint_row(n, [&](int row, int) {
            for (int dx = -n; dx <= n; ++dx)
                one[row + dx] = clamp01(mask[row + dx] * opacity);
        });
    }
    UnmapBrushOne(one);
    UnmapBrushMask(mask);
}

void BrushAquarellePrerendEngineCPP::ClearPrerend()
{
    for (FootprintMap* map : {&mPrerend, &mPrerend2, &mBrushOne})
        if (*map)
            std::memset(map->get(), 0, sizeof(float) * kFootprintSize);
}

// -- second family

namespace {

// The red channel over 255 of a picture tiled over the 512 x 512 map; false
// when the picture cannot be read.
bool fill_from_red_channel(float* map, char const* resource)
{
    QImage const picture(QString::fromLatin1(resource));
    if (picture.isNull()) {
        print_warning(std::string("Unable to read the built-in picture ") + resource);
        return false;
    }
    int const w = picture.width();
    int const h = picture.height();
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            map[x + 512 * y] = float(qRed(picture.pixel(x % w, y % h))) * 0.003921569f;
    return true;
}

} // namespace

bool BrushAquarellePrerendEngineSimdMP::Reset()
{
    BrushAquarellePrerendEngine::Reset();
    FootprintMap fresh[4] = {make_footprint_map(), make_footprint_map(), make_footprint_map(), make_footprint_map()};
    mPrerend = std::move(fresh[0]);
    mBrushTexture = std::move(fresh[1]);
    mBrushMask = std::move(fresh[2]);
    mBrushLook = std::move(fresh[3]);
    mPrerend2.reset();
    mBrushOne.reset();
    init_brush_resources();
    fill_from_red_channel(mBrushTexture.get(), ":/images/vellora/brush_texture_05.png");
    fill_from_red_channel(mBrushMask.get(), ":/images/vellora/brush_mask_01.png");
    return true;
}

void BrushAquarellePrerendEngineSimdMP::ComputeLook(ToolId::Enum, float radius, float opacity)
{
    float* const prerend = MapPrerend();
    float* const mask = MapBrushMask();
    float* const texture = MapBrushTexture();
    if (prerend && mask && texture) {
        int const n = footprint_reach(radius);
        F4 const o = splat4(opacity);
        for_each_footprint_row(n, [&](int row, int) {
            float* const out = prerend + row;
            float const* const m = mask + row;
            float const* const t = texture + row;
            for_each_footprint_column(
                n, [&](int dx) { store4(out + dx, load4(m + dx) * load4(t + dx) * o); },
                [&](int dx) { out[dx] = m[dx] * t[dx] * opacity; });
        });
    }
    UnmapPrerend(prerend);
    UnmapBrushMask(mask);
    UnmapBrushTexture(texture);
}

void BrushAquarellePrerendEngineSimdMP::ComputeLookSimple(float radius, float opacity)
{
    float* const prerend = MapPrerend();
    float* const mask = MapBrushMask();
    if (prerend && mask) {
        int const n = footprint_reach(std::max(radius, 0.0f));
        for_each_footprint_row(n, [&](int row, int) {
            for (int dx = -n; dx <= n; ++dx)
                prerend[row + dx] = clamp01(mask[row + dx] * opacity);
        });
    }
    UnmapPrerend(prerend);
    UnmapBrushMask(mask);
}

void BrushAquarellePrerendEngineSimdMP::ClearPrerend()
{
    if (mPrerend)
        std::memset(mPrerend.get(), 0, sizeof(float) * kFootprintSize);
}
