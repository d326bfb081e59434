#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "common/painter/images/instruction_set.h"
#include "fluid/fluid_engine_cpp.h"
#include "fluid/fluid_params.h"
#include "parameters/parameter_bool.h"
#include "parameters/parameter_number.h"
#include "parameters/parameter_string.h"
#include "common/painter/images/image.h"

#ifdef _OPENMP
#include <omp.h>
#endif

// Pixels of the wet layer's image as (blue, green, red, alpha).
inline std::uint8_t* image_bytes_of(Image& image)
{
    return reinterpret_cast<std::uint8_t*>(image.mpPixels);
}

inline std::array<std::uint8_t, 4> pixel_bgra(Image& image, int x, int y)
{
    std::uint8_t const* p = image_bytes_of(image) + 4 * (std::size_t(y) * image.mWidth + x);
    return {p[0], p[1], p[2], p[3]};
}

// A fresh image with nothing reported yet.
inline std::unique_ptr<Image> make_image(int w, int h)
{
    auto image = std::make_unique<Image>(w, h);
    image->ResetUpdate();
    return image;
}

inline bool was_updated(Image& image)
{
    return image.mUpdated;
}

inline BoundingBox<int> updated_box(Image& image)
{
    return image.mUpdatedBBox;
}

inline void reset_update(Image& image)
{
    image.ResetUpdate();
}

inline std::vector<std::uint8_t> image_copy(Image& image)
{
    std::uint8_t const* p = image_bytes_of(image);
    return std::vector<std::uint8_t>(p, p + 4 * std::size_t(image.mCount));
}

// Sets the paper parameters as the user interface would; the members follow.
inline void set_paper(FluidParams& params, std::string const& path, bool tile = true, float scale = 1.0f)
{
    ParameterString* file = params.mParameters->GetString(FluidParameterIds::mPaperFilename);
    file->mValue = path;
    file->OnChange();
    ParameterBool* tiled = params.mParameters->GetBool(FluidParameterIds::mPaperTile);
    tiled->mValue = tile;
    tiled->OnChange();
    // Set directly: a reset may have clamped what the test wants to try.
    params.mParameters->GetFloat(FluidParameterIds::mPaperScale)->mValue = scale;
    params.mParameters->UpdateTargetVars();
}

inline void set_paused(FluidParams& params, bool paused)
{
    ParameterBool* p = params.mParameters->GetBool(FluidParameterIds::mPaused);
    p->mValue = paused;
    p->OnChange();
    params.mParameters->UpdateTargetVars();
}

// A plain engine of the given canvas size without paper, set up as the program does it.
struct PlainEngine
{
    FluidParams params;
    std::unique_ptr<FluidEngineCPP> engine;

    PlainEngine(int w, int h)
    {
        set_paper(params, "/nonexistent/paper.png");
        engine = std::make_unique<FluidEngineCPP>(w, h, &params);
        engine->Init();
    }

    FluidEngineCPP& operator*() { return *engine; }
    FluidEngineCPP* operator->() { return engine.get(); }

    FluidPlaneView View(FluidEngine_LayerType::Enum type) { return engine->Layer_GetView(type, 2); }
    float& F(FluidEngine_LayerType::Enum type, int cx, int cy) { return View(type).At<float>(cy * engine->GetStride() + cx); }
    std::uint8_t& Mark(int cx, int cy) { return View(FluidEngine_LayerType::LayerChangeMap).At<std::uint8_t>(cy * engine->GetStride() + cx); }
    std::int32_t& Flow(int cx, int cy) { return View(FluidEngine_LayerType::LayerFlow).At<std::int32_t>(cy * engine->GetStride() + cx); }
};

// Every plane of an engine as raw bytes, for comparing two runs bit for bit.
inline std::vector<std::uint8_t> plane_bytes(FluidEngine& engine, FluidEngine_LayerType::Enum type)
{
    FluidPlaneView const v = engine.Layer_GetView(type, 0);
    std::vector<std::uint8_t> out;
    int const n = v.stride * v.rows;
    std::size_t const bytes = v.element == FluidPlaneElement::Byte ? 1 : 4;
    out.resize(std::size_t(n) * bytes);
    for (int k = 0; k < n; ++k) {
        if (bytes == 1)
            out[k] = v.At<std::uint8_t>(k);
        else
            std::memcpy(&out[std::size_t(k) * 4], &v.At<std::uint32_t>(k), 4);
    }
    return out;
}

// Runs f with the given number of OpenMP threads, then puts the count back.
template <class F>
void with_threads(int threads, F f)
{
#ifdef _OPENMP
    int const saved = omp_get_max_threads();
    omp_set_num_threads(threads);
#endif
    f();
#ifdef _OPENMP
    omp_set_num_threads(saved);
#endif
}

// The instruction sets this processor offers, narrowest first.
inline std::vector<InstructionSet> supported_instruction_sets()
{
    std::vector<InstructionSet> sets;
    for (InstructionSet set : {InstructionSet::BASELINE, InstructionSet::AVX2, InstructionSet::AVX512})
        if (cpu_supports(set))
            sets.push_back(set);
    return sets;
}

inline bool same_bits(std::vector<float> const& a, std::vector<float> const& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Bit for bit, except that two not-a-numbers are the same: which of two of
// them a sum passes on depends on the order the compiler gives its operands,
// in a cell loop as in the vectors.
inline bool same_bits_or_both_nan(std::vector<float> const& a, std::vector<float> const& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0 && !(std::isnan(a[i]) && std::isnan(b[i])))
            return false;
    return true;
}

// An amount of water or pigment of the kinds the passes meet: none, tiny,
// ordinary (up to scale), past the opacity table, negative, not a number.
inline float awkward_amount(std::mt19937& rng, float scale)
{
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    switch (kind(rng)) {
    case 0:
        return 0.0f;
    case 1:
        return 1e-5f * unit(rng);
    case 2:
        return 3000.0f + 100.0f * unit(rng);
    case 3:
        return -unit(rng) * scale;
    case 4:
        return kind(rng) < 3 ? std::numeric_limits<float>::quiet_NaN() : 2999.5f;
    default:
        return unit(rng) * scale;
    }
}

// A velocity component of the kinds the passes meet: within a cell or two,
// far beyond any sheet, a negative zero, huge, infinite, not a number.
inline float awkward_velocity(std::mt19937& rng)
{
    std::uniform_int_distribution<int> kind(0, 11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    switch (kind(rng)) {
    case 0:
        return -0.0f;
    case 1: {
        int const which = kind(rng);
        return which < 4   ? std::numeric_limits<float>::quiet_NaN()
               : which < 8 ? std::numeric_limits<float>::infinity()
                           : -1e20f;
    }
    case 2:
        return (unit(rng) - 0.5f) * 120.0f;
    default:
        return (unit(rng) - 0.5f) * 3.0f;
    }
}
