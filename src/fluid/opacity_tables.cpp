#include "fluid/opacity_tables.h"

#include <algorithm>

namespace {

struct OpacityTables
{
    float opacity[kFluidOpacityTableSize];
    float inverse[kFluidOpacityTableSize];

    OpacityTables()
    {
        opacity[0] = 0.0f;
        for (int i = 1; i < kFluidOpacityTableSize; ++i)
            opacity[i] = float(double(opacity[i - 1]) * 0.998 + 0.002);

        inverse[0] = 0.0f;
        for (int k = 1; k < kFluidOpacityTableSize; ++k)
            inverse[k] = -1.0f;
        for (int i = 1; i < kFluidOpacityTableSize; ++i) {
            int k = int(std::min(opacity[i] * 3000.0f, 3000.0f));
            // An opacity of exactly 1 would index one past the end.
            k = std::min(k, kFluidOpacityTableSize - 1);
            inverse[k] = float(i);
        }
        for (int k = 1; k < kFluidOpacityTableSize; ++k)
            if (inverse[k] == -1.0f)
                inverse[k] = inverse[k - 1];

        opacity[kFluidOpacityTableSize - 1] = 1.0f;
    }
};

OpacityTables const& tables()
{
    static OpacityTables const instance;
    return instance;
}

} // namespace

float const* fluid_opacity_table()
{
    return tables().opacity;
}

float const* fluid_inverse_opacity_table()
{
    return tables().inverse;
}
