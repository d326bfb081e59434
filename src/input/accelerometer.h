#pragma once

// The motion sensor of the device the program runs on. The desktop has none,
// so everything that would follow the device's tilt stays disabled.
inline bool accelerometer_is_available()
{
    return false;
}
