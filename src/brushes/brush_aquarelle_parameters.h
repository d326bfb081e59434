#pragma once

#include <string>

#include "parameters/parameter_id_name.h"
#include "parameters/parameters.h"

// What the watercolour tools' parameter registries share. Every tool's ids
// start with SIZE 0, OPACITY 1, HARDNESS 2, PRESSURE 3 and STEP 4.

// A float parameter whose input range is its stored range, with the default
// already in its target.
template <class Ids>
void add_float_parameter(Parameters<Ids>& registry, Ids id, float* target, float min, float max, float value)
{
    *target = value;
    registry.AddParameter(id, new ParameterFloat(target, id, parameter_id_name(id), min, max, value));
}

// Applies every changed parameter to its target. True when SIZE, OPACITY,
// PRESSURE or HARDNESS had changed, which calls for a fresh footprint.
template <class Ids>
bool apply_brush_parameters(Parameters<Ids>& registry)
{
    bool footprint = false;
    for (int id : {0, 1, 3, 2}) {
        if (registry.GetFloat(Ids(id))->Changed()) {
            footprint = true;
            break;
        }
    }
    registry.UpdateTargetVars();
    return footprint;
}

// The stroke snapshot: listener-free clones of the registry's parameters.
template <class Ids>
void snapshot_brush_parameters(Parameters<Ids>& snapshot, Parameters<Ids>& registry)
{
    snapshot.Clear();
    snapshot.SetValuesFrom(&registry);
}
