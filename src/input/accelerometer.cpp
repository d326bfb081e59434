#include "input/accelerometer.h"

#include <algorithm>
#include <cmath>
#include <limits>

AccelerometerWindow::AccelerometerWindow()
    : minimum(std::numeric_limits<double>::max())
    , maximum(-std::numeric_limits<double>::max())
{
}

void AccelerometerWindow::Add(double v)
{
    samples.push_back(v);
    if (samples.size() <= size) {
        if (!(v >= minimum))
            minimum = v;
        if (v > maximum)
            maximum = v;
        sum += v;
        mean = float((v + double(float(count) * mean)) / double(count + 1));
        ++count;
        return;
    }
    sum = sum - samples.front() + v;
    mean = float(sum / double(size));
    samples.pop_front();
    auto const [lo, hi] = std::minmax_element(samples.begin(), samples.end());
    minimum = *lo;
    maximum = *hi;
}

AccelerometerUpdateProxy::AccelerometerUpdateProxy(QObject* parent)
    : QObject(parent)
{
}

bool AccelerometerUpdateProxy::AddReading(double x, double y, double z, int tag)
{
    if (!mEnabled)
        return true;
    // One bad sample would stay in the sums for good.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return false;
    mX.Add(x);
    mY.Add(y);
    mZ.Add(z);
    mTag = tag;
    emit TripleUpdated(mX.mean, mY.mean, mZ.mean, tag);
    return false;
}
