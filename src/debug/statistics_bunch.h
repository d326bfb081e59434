#pragma once

#include <QMutex>

#include <limits>
#include <map>
#include <ostream>
#include <string>

// Named float series (timings, counters): each keeps its minimum, maximum,
// sum, running average and count. An owner prints its bunch when it goes.
class StatisticsBunch
{
public:
    struct Series
    {
        float mMin = std::numeric_limits<float>::max();
        float mMax = -std::numeric_limits<float>::max();
        float mSum = 0.0f;
        float mAverage = 0.0f;
        int mCount = 0;
    };

    // Finds or creates the named series and adds the value to it.
    void Add(std::string const& name, float value);
    // Merges every series of other into the series of the same name here.
    void Add(StatisticsBunch const& other);
    // A copy of the named series; an empty one when there is none.
    Series Get(std::string const& name) const;
    bool IsEmpty() const;
    // Drops every series.
    void Clear();

    // A table sorted by name, one left-aligned line per series: the name 30
    // wide, ": avg: ", then the average, " min: ", " max: ", " sum: " and
    // " count: " with their figures 12 wide; then, always, a "SUM" line
    // totalling the averages, minimums and maximums (for an empty bunch in
    // the stream's own alignment, with three zeros). Leaves the stream
    // left-aligned with precision 6 when it wrote a series.
    std::ostream& Print(std::ostream& os) const;

private:
    mutable QMutex mMutex;
    std::map<std::string, Series> mSeries;
};

inline std::ostream& operator<<(std::ostream& os, StatisticsBunch const& bunch)
{
    return bunch.Print(os);
}
