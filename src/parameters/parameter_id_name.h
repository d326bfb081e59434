#pragma once

#include <string>

#include "parameters/parameter_ids.h"

// The id's name as the id table gives it ("BrushAquarelleBlowParameterIds::STRENGTH"),
// empty for a value the table does not hold.
template <class Ids>
std::string parameter_id_name(Ids id)
{
    for (ParameterIdInfo const& row : parameter_id_table(Ids()))
        if (row.mValue == int(id))
            return row.mName;
    return std::string();
}
