#include "fluid/fluid_params.h"

FluidParams::FluidParams() = default;

FluidParams::~FluidParams() = default;

bool FluidParams::IsPausedNow() const
{
    return mPaused;
}

void FluidParams::UpdateFrameSteps(float peakVelocity)
{
    // NaN counts as fast as well.
    bool const fast = !(double(peakVelocity) <= 0.2);
    dryPeriod = fast ? 1.0f : 4.0f;
    double const factor = fast ? 0.5 : 2.0;
    dryme = float(0.0005 * factor);
    wetme = float(0.00005 * factor);
}

std::string FluidParams::GetPaperFilenameNow() const
{
    return mPaperFilename;
}

bool FluidParams::GetPaperTileNow() const
{
    return mPaperTile;
}

float FluidParams::GetPaperScaleNow() const
{
    return mPaperScale;
}
