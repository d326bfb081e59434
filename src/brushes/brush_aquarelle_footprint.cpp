#include "brushes/brush_aquarelle_footprint.h"

#include <cstring>

#include "parameters/diagnostics.h"

void copy_footprint_map(float* target, float const* source, int type)
{
    if (target && source) {
        std::memcpy(target, source, sizeof(float) * kFootprintSize);
        return;
    }
    print_warning("Layer #" + std::to_string(type) + " is NULL");
}
