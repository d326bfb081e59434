// Placeholder until the drying and velocity passes land.
#include "fluid/fluid_engine_simdmp.h"

void FluidEngineSimdMP::DryDensity() {}
void FluidEngineSimdMP::AddVectVelocity() {}
void FluidEngineSimdMP::CopyVelocity() {}
void FluidEngineSimdMP::AdvectVelocity() {}
void FluidEngineSimdMP::ProjectVelocity() {}
