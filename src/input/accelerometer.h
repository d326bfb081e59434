#pragma once

#include <QObject>

#include <deque>

// The motion sensor of the device the program runs on. The desktop has none,
// so everything that would follow the device's tilt stays disabled.
inline bool accelerometer_is_available()
{
    return false;
}

// Running statistics of the last few samples of one axis.
struct AccelerometerWindow
{
    double minimum;
    double maximum;
    double sum = 0.0;
    float mean = 0.0f;
    // Samples taken while the window was filling.
    unsigned count = 0;
    unsigned size = 10;
    std::deque<double> samples;

    AccelerometerWindow();
    void Add(double v);
};

// Smooths the readings of a sensor source: each axis is averaged over its
// last ten readings, and the means go out with the tag that came with the
// reading. A source (none on the desktop) calls AddReading once per reading,
// from any thread; listeners on another thread get the signal queued.
class AccelerometerUpdateProxy : public QObject
{
    Q_OBJECT
public:
    explicit AccelerometerUpdateProxy(QObject* parent = nullptr);

    // True, doing nothing, while disabled; otherwise takes the reading,
    // emits TripleUpdated with the means and returns false. A reading with a
    // component that is not a finite number is dropped (returns false).
    bool AddReading(double x, double y, double z, int tag);
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool IsEnabled() const { return mEnabled; }

    double GetMeanX() const { return mX.mean; }
    double GetMeanY() const { return mY.mean; }
    double GetMeanZ() const { return mZ.mean; }
    // The tag of the last reading; 0 until one arrived.
    int GetTag() const { return mTag; }

signals:
    void TripleUpdated(double x, double y, double z, int tag);

private:
    AccelerometerWindow mX;
    AccelerometerWindow mY;
    AccelerometerWindow mZ;
    int mTag = 0;
    bool mEnabled = true;
};
