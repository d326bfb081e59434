#pragma once

#include <QObject>

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <random>
#include <unordered_set>

#include "common/core/gradient.h"
#include "common/painter/layers/palette_settings.h"
#include "parameters/callbacks.h"
#include "parameters/color_a.h"
#include "parameters/coord2d.h"
#include "parameters/parameters.h"

// The words are what the Corona artwork writes.
namespace ImageEffectsTintDirection {
enum Enum : int
{
    UP = 0,
    DOWN = 1,
    LEFT = 2,
    RIGHT = 3,
};
}

namespace CoronaBrushVariationsType {
enum Enum : int
{
    RANDOM = 0,
    UNIFORM = 1,
};
}

namespace CoronaBrushWaveType {
enum Enum : int
{
    NONE = 0,
    CIRCLE1 = 1,
    SQUARE = 2,
    VERTICAL = 3,
    HORIZONTAL = 4,
};
}

// The field set's own random source, range 0 .. 2^31 - 1: a layout drawn
// from one seed comes out the same whatever else the program draws.
using CoronaRandom = std::mt19937;

// One Corona field: a point on the canvas with a signed mass and two
// distances. The parameters hold the values; UpdateTargetVars brings them
// into the members, which the rendering reads.
class CoronaField
{
public:
    using FieldParameters = Parameters<CoronaFieldsParameterIds::Enum>;

    CoronaField();
    CoronaField(CoronaField const& other);
    CoronaField& operator=(CoronaField const& other);
    // Forgets the keyframes of its parameters.
    ~CoronaField();

    // A new registry with the four parameters at 0; the old one goes.
    void Init();
    // Takes other's values without bringing them into the members.
    void CopyParametersFrom(CoronaField const& other);
    bool HasSameValuesAs(CoronaField const& other) const;
    bool HasSameValueAs(CoronaField const& other, CoronaFieldsParameterIds::Enum id) const;
    void SetValueFrom(CoronaField const& other, CoronaFieldsParameterIds::Enum id);
    void UpdateTargetVars();
    // Draws a new position, mass and distances for slot index of a layout
    // variant; returns the mass.
    float Randomize(int width, int height, int variant, int index, float scale, CoronaRandom& random);

    Coord2d<float> mPos;
    float mMass = 0;
    float mDistZ = 0;
    float mDistLength = 0;
    std::unique_ptr<FieldParameters> mpParameters;
};

// "[x:.. y:.. m:.. z:.. l:..]", the members.
std::ostream& operator<<(std::ostream& os, CoronaField const& field);

// The Corona field set: 12 field slots, of which the first mCount entries of
// the slot order are the active fields, the set-wide rendering settings, the
// brush variation and wave settings, a seed, the canvas size the positions
// refer to and the layer's palette settings. Listeners hear (slot, parameter)
// for a field parameter and (-1, parameter) for a set parameter; brush
// parameters are not reported.
//
// Parameters may be set from any thread; the members follow at
// UpdateTargetVars on the thread that renders.
class CoronaFields : public QObject
{
public:
    static constexpr int FIELD_COUNT = 12;
    using SetParameters = Parameters<CoronaFieldsParameterIds::Enum>;
    using BrushParameters = Parameters<CoronaBrushParameterIds::Enum>;
    using ChangeCallbacks = Callbacks_Impl<CallbacksMode::THREAD_TARGETED, int, Parameter*>;

    CoronaFields();
    // Values, order, seed, count and size; not the palette settings nor the listeners.
    CoronaFields(CoronaFields const& other);
    CoronaFields& operator=(CoronaFields const& other);
    ~CoronaFields() override;

    void Init();
    // The order and every slot's values.
    void CopyFieldsFrom(CoronaFields const& other);
    bool HasSameValuesAs(CoronaFields const& other) const;
    bool operator==(CoronaFields const& other) const;
    bool operator!=(CoronaFields const& other) const { return !(*this == other); }
    void UpdateTargetVars();
    // With callNow the listener hears every set parameter with -1, then the
    // fields' parameters with their order position.
    void AddOnChangeCallback(QThread* thread, std::function<void(int, Parameter*)> const& function, bool callNow);

    // A new layout for the canvas size, from the time of day or from a seed.
    void Randomize(int width, int height);
    void Randomize(int width, int height, std::uint32_t seed);
    // The length scale of a layout: sqrt(width x height x 0.0000025).
    static float GetRandomizeScale(int width, int height);
    // Scales the layout (positions, masses, distances and their keyframes)
    // to the new size, or with scale off centres it on the new canvas.
    void Resize(int oldWidth, int oldHeight, int newWidth, int newHeight, bool scale);
    // Takes the active positions out of the active part.
    void RemoveFields(std::unordered_set<int> const& positions);
    void RemoveField(int position);
    bool SwapFields(int a, int b);
    void MoveFieldToEnd(int position);
    // The mean position of the active fields; the canvas centre when none is active.
    Coord2d<float> GetFieldsCentre() const;

    CoronaField& FieldAt(int position) { return mpFields[mpFieldOrder[position]]; }

    std::unique_ptr<CoronaField[]> mpFields;
    std::unique_ptr<int[]> mpFieldOrder;
    int mSeed = 0;
    int mWidth = 0;
    int mHeight = 0;
    int mCount = 4;
    float mOpacity = 0.4f;
    int mTargetIterations = 5000;
    bool mTargetIterationsOverride = false;
    bool mDoTint = false;
    bool mDoGlow = false;
    bool mDoBlur = false;
    float mTintStrength = 0.2f;
    ImageEffectsTintDirection::Enum mTintDirection = ImageEffectsTintDirection::DOWN;
    float mGlowStrength = 0.15f;
    float mGlowRadius = 6;
    float mBlurRadius = 6;
    ColorA8 mTintColor = ColorA8(255, 0, 95, 255);
    std::unique_ptr<SetParameters> mpParameters;
    PaletteSettings mPaletteSettings;
    ChangeCallbacks mCallbacks;
    CoronaBrushVariationsType::Enum mVariationsType = CoronaBrushVariationsType::RANDOM;
    int mVariationsNumber = 50;
    float mVariationsScale = 1;
    CoronaBrushWaveType::Enum mWaveType = CoronaBrushWaveType::NONE;
    float mWaveLength = 0.08f;
    float mWaveAmplitude = 0.04f;
    std::unique_ptr<BrushParameters> mpBrushParameters;
    CoronaRandom mRandom;
};

// "field#k: " and the field, for every active position.
std::ostream& operator<<(std::ostream& os, CoronaFields const& fields);
