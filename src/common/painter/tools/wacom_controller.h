#pragma once

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "parameters/parameters.h"

class BrushTindra;
class PainterInterface;
class QTabletEvent;

// How pen pressure drives the parameters of the brush of the active tool:
// per parameter name an amount (0 or missing: pressure leaves the parameter
// alone), read from the "wacom" settings group. A driven parameter becomes
// its value at the stroke's start (the brush's pressure snapshot) plus
// amount x pressure, so calls never compound and pressure 0 puts the
// snapshot values back. The snapshot is taken before pressure first moves
// the values (a pen press may come before the stroke starts), never from
// values pressure already moved.
//
// The amounts are read by the painter thread and by a stroke-repaint worker
// while preferences may reload them, so the table has a lock.
class WacomController
{
public:
    // Has the painter load the settings before its next pass (at once on
    // the painter thread). Without a painter nothing is loaded.
    explicit WacomController(PainterInterface* painter = nullptr);

    // Re-reads "wacom/use_pressure" and the "checked_"/"val_" pair of every
    // mappable parameter of the brushes the painter has; a brush it lacks
    // is skipped and keeps its earlier amounts. Painter thread.
    void LoadSettings();

    // A tablet event: a release applies pressure 0; a press or move applies
    // its pressure unless pressure mapping is off while the brush draws.
    void ProcessTabletEvent(QTabletEvent const& event);
    // Applies the pressure (0..1) to the brush of the active tool; nothing
    // before the artwork exists. Stroke repaint reads as disabled for the
    // duration of the call.
    void ApplyPressure(float pressure);

    void SetPressureFactor(std::string const& parameterName, float factor)
    {
        QMutexLocker lock(&mMutex);
        mFactors[parameterName] = factor;
    }

    float GetPressureFactor(std::string const& parameterName) const
    {
        QMutexLocker lock(&mMutex);
        auto const it = mFactors.find(parameterName);
        return it == mFactors.end() ? 0.0f : it->second;
    }

    // Hands the pressure to the brush, then sets each listed parameter whose
    // factor is not 0 to its value before pressure drove it (the brush's
    // pressure set, taken when pressure starts to drive the values) plus
    // factor * pressure, on the input range, limited to the parameter's
    // range.
    template <class B, class Ids>
    void ApplyPressure_Brush(float pressure, B* brush, std::vector<Ids> const& ids) const
    {
        // The values as the painter set them, taken before pressure first
        // moves them; pressure 0 puts them back.
        if (!brush->mPressureOnParameters || brush->mPressureParameters.Count() == 0)
            brush->ResetPressureParameters();
        brush->mPressureOnParameters = pressure != 0.0f;
        brush->SetPressure(pressure);
        for (Ids const id : ids) {
            ParameterFloat* const own = brush->mParameters.GetFloat(id);
            float const factor = GetPressureFactor(own->mName);
            if (factor == 0.0f)
                continue;
            // Unrounded: the input range's step is whole units, which would
            // snap a 0..1 opacity to its ends.
            float const start = brush->mPressureParameters.GetFloat(id)->GetInputValueWithoutRounding();
            own->SetInputValue(start + factor * pressure);
        }
    }

    // Mirrors "wacom/use_pressure".
    std::atomic<bool> mUsePressure{true};

private:
    // The Tindra brush: OPACITY and seven strings parameters from its
    // stroke-start snapshot (taken before pressure first moves them).
    void ApplyPressure_Tindra(float pressure, BrushTindra* brush) const;
    // The target becomes the snapshot's input value plus amount x pressure;
    // nothing for an amount of 0 or a type other than a number.
    void ApplyPressureToParameter(Parameter* snapshot, Parameter* target, float pressure) const;
    template <class B, class Ids>
    void LoadBrush(B* brush, std::vector<Ids> const& ids);
    void LoadAmount(std::string const& name);

    PainterInterface* mpPainter;
    mutable QMutex mMutex;
    std::map<std::string, float> mFactors;
};
