#include "common/painter/layers/layer_corona.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <QObject>

#include "animation/animation_manager.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/corona_fields.h"
#include "parameters/parameter_color.h"
#include "parameters/parameter_enum.h"
#include "parameters/parameter_number.h"

namespace {

namespace CoronaIds = CoronaFieldsParameterIds;

void clear_cached_frames()
{
    AnimationManager::GetInstance()->mFrameCache.Clear(true);
}

} // namespace

LayerCorona::LayerCorona(int width, int height, int id)
    : LayerBitmap(width, height, id)
    , mpCoronaFields(std::make_unique<CoronaFields>())
{
    mpCoronaFields->Randomize(width, height);
    RegisterListeners();
    mpTintImage = std::make_unique<Image>(width, height);
}

LayerCorona::~LayerCorona()
{
    // Calls posted from other threads before this point find no layer.
    mAlive.Release();
    mpTintImage.reset();
    mpCoronaFields.reset();
}

void LayerCorona::RegisterListeners()
{
    CoronaFields* const fields = mpCoronaFields.get();
    // Listeners of the layer's parameters hear the field set's changes too.
    fields->AddOnChangeCallback(
        CALLBACKS_ANY_THREAD, [this](int, Parameter* p) { mParameterChangeCallbacks.Process("", p); }, true);

    auto const alive = mAlive.GetHandle();
    fields->AddOnChangeCallback(
        thread(),
        [alive](int index, Parameter*) {
            if (LayerCorona* const self = alive.Get(); self && index >= 0)
                self->mNeedsRedraw = true;
        },
        true);

    fields->mpParameters->AddOnChangeCallback(
        thread(),
        [alive](Parameter* p) {
            LayerCorona* const self = alive.Get();
            if (!self || !p)
                return;
            switch (p->mId) {
            case CoronaIds::COUNT:
                self->mNeedsRedraw = true;
                break;
            case CoronaIds::OPACITY:
            case CoronaIds::DO_GLOW:
            case CoronaIds::DO_BLUR:
            case CoronaIds::GLOW_STRENGTH:
            case CoronaIds::GLOW_RADIUS:
            case CoronaIds::BLUR_RADIUS:
                self->mNeedsEffects = true;
                break;
            case CoronaIds::DO_TINT:
            case CoronaIds::TINT_STRENGTH:
            case CoronaIds::TINT_DIRECTION:
            case CoronaIds::TINT_COLOR:
                self->mNeedsTint = true;
                self->mNeedsEffects = true;
                break;
            default:
                // The iteration targets only tell the timeline when to stop.
                return;
            }
            clear_cached_frames();
        },
        true);

    fields->mpBrushParameters->AddOnChangeCallback(
        thread(),
        [alive](Parameter*) {
            if (LayerCorona* const self = alive.Get()) {
                self->mNeedsRedraw = true;
                clear_cached_frames();
            }
        },
        true);
}

void LayerCorona::Update()
{
    LayerBitmap::Update();
    if (mNeedsTint.exchange(false))
        UpdateTintImage();
}

void LayerCorona::Resize(int width, int height, bool scale, int oldBorder, int newBorder)
{
    if (width < 1 || height < 1 || newBorder < 0 || oldBorder < 0)
        throw std::runtime_error(QObject::tr("Invalid size or border for resizing the layer.").toUtf8().toStdString());
    int const w = width + 2 * newBorder;
    int const h = height + 2 * newBorder;
    mpCoronaFields->Resize(mpImage->mWidth, mpImage->mHeight, w, h, scale);
    LayerBitmap::Resize(w, h);
    mpTintImage->Resize(w, h);
    mNeedsTint = true;
    mNeedsRedraw = true;
}

void LayerCorona::CopyFrom(Layer* other)
{
    LayerBitmap::CopyFrom(other);
}

LayerType::Enum LayerCorona::GetType() const
{
    return LayerType::CORONA;
}

void LayerCorona::Clear()
{
    LayerBitmap::Clear();
    mNeedsRedraw = true;
    mIterations = 0;
}

void LayerCorona::CopyFieldsFrom(LayerCorona const& other)
{
    if (&other == this)
        return;
    *mpCoronaFields = *other.mpCoronaFields;
    mpCoronaFields->mPaletteSettings = other.mpCoronaFields->mPaletteSettings;
    mNeedsRedraw = true;
    mNeedsTint = true;
    mNeedsEffects = true;
}

void LayerCorona::UpdateTintImage()
{
    CoronaFields::SetParameters const& set = *mpCoronaFields->mpParameters;
    float const strength = std::clamp(set.GetFloat(CoronaIds::TINT_STRENGTH)->mValue, 0.0f, 1.0f);
    ColorA8 const colour = set.GetColor(CoronaIds::TINT_COLOR)->mValue;
    int const direction = set.GetEnum(CoronaIds::TINT_DIRECTION)->mValue;
    int const alpha = int(strength * 255.0f);
    // Premultiplied end colour; the ramp runs from transparent black to it.
    float const end[4] = {float(colour.r) * float(alpha) / 255.0f, float(colour.g) * float(alpha) / 255.0f,
                          float(colour.b) * float(alpha) / 255.0f, float(alpha)};

    // The overlay is drawn at its own size, so the ramp reaches full colour
    // exactly at the layer's edge.
    Image& tint = *mpTintImage;
    int const w = tint.mWidth;
    int const h = tint.mHeight;
    bool const vertical = direction == ImageEffectsTintDirection::UP || direction == ImageEffectsTintDirection::DOWN;
    bool const towardStart = direction == ImageEffectsTintDirection::UP || direction == ImageEffectsTintDirection::LEFT;
    int const steps = (vertical ? h : w) - 1;
    auto const at = [&](int k) {
        float t = steps > 0 ? float(k) / float(steps) : 1.0f;
        if (towardStart)
            t = 1.0f - t;
        ColorA8 c;
        c.r = (unsigned char)std::lround(end[0] * t);
        c.g = (unsigned char)std::lround(end[1] * t);
        c.b = (unsigned char)std::lround(end[2] * t);
        c.a = (unsigned char)std::lround(end[3] * t);
        return c;
    };
    for (int y = 0; y < h; ++y) {
        ColorA8* const row = tint.mpPixels + std::ptrdiff_t(y) * w;
        if (vertical) {
            std::fill(row, row + w, at(y));
        } else {
            for (int x = 0; x < w; ++x)
                row[x] = at(x);
        }
    }
    if (w > 0 && h > 0)
        tint.Update(BoundingBox<int>(0, 0, w - 1, h - 1));
    mNeedsEffects = true;
}
