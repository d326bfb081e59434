#pragma once

#include <QObject>

class QPainter;

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/core/gradient.h"
#include "parameters/color_a.h"
#include "parameters/delayed_events.h"
#include "parameters/parameters.h"


// The basic colour last asked for, from any thread. It outlives the palette
// for whoever shows it later (the colour swatch, on the GUI thread).
class BasicColorRequest
{
public:
    void Set(ColorA8 colour);
    ColorA8 Get() const;
    // True once after each Set: there is a colour to land.
    bool Take();

private:
    std::atomic<std::uint32_t> mColour{0};
    std::atomic<bool> mPending{false};
};

// A straight colour read and written as one 32-bit word, so a reader on
// any thread sees a whole colour, never one half written.
class AtomicColorA8
{
public:
    AtomicColorA8(ColorA8 colour = ColorA8()) : mWord(Pack(colour)) {}
    AtomicColorA8(AtomicColorA8 const&) = delete;
    AtomicColorA8& operator=(AtomicColorA8 const&) = delete;

    AtomicColorA8& operator=(ColorA8 colour)
    {
        mWord.store(Pack(colour), std::memory_order_release);
        return *this;
    }
    operator ColorA8() const { return Get(); }
    ColorA8 Get() const { return Unpack(mWord.load(std::memory_order_acquire)); }
    bool operator==(ColorA8 colour) const { return Get() == colour; }
    bool operator!=(ColorA8 colour) const { return !(Get() == colour); }

    static std::uint32_t Pack(ColorA8 c)
    {
        return std::uint32_t(c.b) | std::uint32_t(c.g) << 8 | std::uint32_t(c.r) << 16 | std::uint32_t(c.a) << 24;
    }
    static ColorA8 Unpack(std::uint32_t w)
    {
        return ColorA8((unsigned char)(w & 255), (unsigned char)(w >> 8 & 255), (unsigned char)(w >> 16 & 255),
                       (unsigned char)(w >> 24));
    }

private:
    std::atomic<std::uint32_t> mWord;
};

// The painter's stroke colours: one basic colour, or a table of COLOR_COUNT
// colours sampled from the user's gradient that a brush walks over time or
// indexes per particle, with the switches and the Corona curve settings.
//
// The palette belongs to the painter thread. Parameter values set from other
// threads reach the members only at Update, which the painter calls at the
// start of every brush step; ParameterChanged is emitted on the palette's
// thread. The basic colour follows the same rule through SetBasicColor, so a
// brush step never sees it change under it and never a colour half written.
class Palette : public QObject
{
    Q_OBJECT

public:
    static constexpr int COLOR_COUNT = 3200;

    Palette();
    ~Palette() override;

    // Takes the parameter values set since the last call into the members,
    // then runs the queued delayed work in order.
    void Update();

    // The whole table with the gradient on, else the basic colour alone.
    std::vector<ColorA8> GetGradientOrBasicColorAsVector() const;

    // Asks for a new basic colour: on the palette's own thread it is mColor
    // at once, from any other at the next Update. The latest request wins.
    void SetBasicColor(ColorA8 colour);
    // The latest basic colour asked for, safe from any thread: mColor once
    // the requests made so far have landed.
    ColorA8 GetRequestedBasicColor() const { return mpBasicColorRequest->Get(); }
    std::shared_ptr<BasicColorRequest const> GetBasicColorRequest() const { return mpBasicColorRequest; }

    // Reshapes a table of COLOR_COUNT colours in place along the Corona
    // curve: first pulled toward the target colour along its length, then
    // resampled so that entry i takes the colour the curve puts there.
    // Reads only mTargetColor, mExpCoeff1 and mExpCoeff2. A table of another
    // length is left as it is.
    std::vector<ColorA8>& ApplyNonlinearity(std::vector<ColorA8>& colors) const;
    // The curve at table position h (0 .. COLOR_COUNT - 1), 0 at the start
    // and 1 at the end for any coefficients; not clamped.
    float NonlinearityCurve(float h) const;
    // The table: shades of the basic colour from dark to white.
    void FillFromBasicColor();
    // The curve in a 100 x 100 box whose lower left corner is (20, 120),
    // with a white pen one pixel wide.
    void DrawNonlinearity(QPainter* painter) const;

    // Queues work for the next Update.
    void AddDelayedEvent(std::function<void()> const& function, bool runNow);

    // Exactly COLOR_COUNT straight colours, opaque white until filled.
    std::vector<ColorA8> mColors = std::vector<ColorA8>(COLOR_COUNT, ColorA8(255, 255, 255, 255));
    // The basic colour, the stroke colour while the gradient is off;
    // transparent black until the painter sets it. One word: brushes on
    // other threads read it whole; writers other than the palette's thread
    // go through SetBasicColor.
    AtomicColorA8 mColor{ColorA8(0, 0, 0, 0)};
    int mSize = COLOR_COUNT;
    // Mirrors of the parameters, current as of the last Update.
    bool mUseGradient = false;
    bool mUseGradientTiming = true;
    float mGradientSpeed = 17;
    // The timed walk's time scale and elapsed time, driven by the brush.
    float mGradientStep = 2;
    float mGradientTime = 0;
    float mExpCoeff1 = 0.75f;
    float mExpCoeff2 = 4.1f;
    float mNormMax = 0.34f;
    PaletteGradientTargetColor::Enum mTargetColor = PaletteGradientTargetColor::NONE;

    DelayedEvents mDelayedEvents;
    // Set from any thread under the registry's lock.
    Parameters<PaletteParameterIds::Enum> mParameters;

signals:
    void ParameterChanged(Parameter* parameter);

private:
    std::shared_ptr<BasicColorRequest> const mpBasicColorRequest = std::make_shared<BasicColorRequest>();
};
