#pragma once

// A docked panel's arrangement, chosen from its width.
namespace LayoutOrientation {
enum Enum : int
{
    HORIZONTAL = 0,
    VERTICAL = 1,
    TWO_ROWS = 2,
};
}
