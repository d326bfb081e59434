#include "debug/statistics_bunch.h"

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <vector>

void StatisticsBunch::Add(std::string const& name, float value)
{
    mStatistics[name].Add(value);
}

void StatisticsBunch::Add(StatisticsBunch const& other)
{
    for (auto const& [name, o] : other.mStatistics) {
        Statistics<float>& r = mStatistics[name];
        if (!(o.mMin >= r.mMin))
            r.mMin = o.mMin;
        if (o.mMax > r.mMax)
            r.mMax = o.mMax;
        float const a = float(o.mCount);
        float const b = float(r.mCount);
        r.mSum += o.mSum;
        r.mCount += o.mCount;
        if (r.mCount > 0)
            r.mAverage = (b * r.mAverage + a * o.mAverage) / (a + b);
    }
}

std::ostream& operator<<(std::ostream& os, StatisticsBunch const& bunch)
{
    if (bunch.IsEmpty())
        return os;

    std::vector<std::string> names;
    names.reserve(bunch.mStatistics.size());
    for (auto const& entry : bunch.mStatistics)
        names.push_back(entry.first);
    std::sort(names.begin(), names.end());

    float totalAvg = 0;
    float totalMin = 0;
    float totalMax = 0;
    for (std::string const& name : names) {
        Statistics<float> const& s = bunch.mStatistics.at(name);
        os << std::left << std::setw(30) << name << ": " << std::setprecision(6) << "avg: " << std::setw(12)
           << double(s.mAverage) << " min: " << std::setw(12) << double(s.mMin) << " max: " << std::setw(12)
           << double(s.mMax) << " sum: " << std::setw(12) << double(s.mSum) << " count: " << std::setw(12)
           << s.mCount << std::endl;
        totalAvg += s.mAverage;
        totalMin += s.mMin;
        totalMax += s.mMax;
    }
    os << std::setw(30) << "SUM" << ":" << " avg: " << std::setw(12) << double(totalAvg) << " min: " << std::setw(12)
       << double(totalMin) << " max: " << std::setw(12) << double(totalMax) << std::endl;
    return os;
}
