#pragma once

// The same angle in degrees within [-180, 180): 270 gives -90, 180 gives -180.
// Not a number stays not a number.
double normalize_angle_180(double degrees);
