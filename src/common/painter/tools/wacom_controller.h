#pragma once

#include <QMutex>
#include <QMutexLocker>

#include <map>
#include <string>
#include <vector>

#include "parameters/parameters.h"

// How pen pressure drives the raster brushes' parameters: per parameter
// name a factor (0 or missing: pressure leaves the parameter alone). The
// tablet subsystem owns the factors and their settings; this is the part
// the brushes rely on.
class WacomController
{
public:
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
    // factor is not 0 to its value at the stroke's start (the brush's
    // pressure set, filled first when empty) plus factor * pressure, on the
    // input range, limited to the parameter's range.
    template <class B, class Ids>
    void ApplyPressure_Brush(float pressure, B* brush, std::vector<Ids> const& ids) const
    {
        if (brush->mPressureParameters.Count() == 0)
            brush->ResetPressureParameters();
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

private:
    mutable QMutex mMutex;
    std::map<std::string, float> mFactors;
};
