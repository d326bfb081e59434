// Placeholder until the transport and rendering passes land.
#include "fluid/fluid_engine_simdmp.h"

void FluidEngineSimdMP::AddVectDensity() {}
void FluidEngineSimdMP::SetBoundaryFrame(float*, float) {}
void FluidEngineSimdMP::RenderBlend(Image*) {}
void FluidEngineSimdMP::DrawPaper(Image*) {}
