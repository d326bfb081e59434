#pragma once

#include <cstdint>

#include "common/painter/images/instruction_set.h"
#include "parameters/bounding_box.h"

// The region search of the second engine, one canvas row at a time. The
// planes are in that engine's layout (canvas columns 16 .. width + 15, rows
// 1 .. height).
namespace fluid_simdmp {

struct BoxPlanes
{
    float const* mass;
    float* flow;
    std::int32_t* changeMap;
    int stride;
    int width;
    int height;
};

// Cells x0 .. x1 of row y in blocks of vectors; blocks with a cell whose
// result depends on the written order (a Flow average, the marks around the
// edge of the water) are done cell by cell. x0 is a multiple of 16 and x1
// the last canvas column or one before a multiple of 16. Grows box as the
// cell loop does.
using BoxRow = void (*)(BoxPlanes const& planes, int y, int x0, int x1, BoundingBox<int>& box);

struct BoxRows
{
    BoxRow row;
};

// The table of an instruction set the processor offers.
BoxRows const& box_rows(InstructionSet set);

BoxRows make_box_rows_baseline();
BoxRows make_box_rows_avx2();
BoxRows make_box_rows_avx512();

} // namespace fluid_simdmp
