#include "common/core/angles.h"

#include <cmath>

double normalize_angle_180(double degrees)
{
    double a = std::fmod(degrees, 360.0);
    if (a >= 180.0)
        a -= 360.0;
    else if (a < -180.0)
        a += 360.0;
    return a;
}
