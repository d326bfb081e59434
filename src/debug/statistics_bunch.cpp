#include "debug/statistics_bunch.h"

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <vector>

void StatisticsBunch::Add(std::string const& name, float value)
{
    Statistics<float>& s = mStatistics[name];
    // Written so that a NaN sample becomes the minimum.
    if (!(value >= s.min))
        s.min = value;
    if (value > s.max)
        s.max = value;
    float const n = float(s.count);
    s.count += 1;
    s.sum += value;
    s.avg = (n * s.avg + value) / (n + 1);
}

void StatisticsBunch::Add(StatisticsBunch const& other)
{
    for (auto const& [name, o] : other.mStatistics) {
        Statistics<float>& r = mStatistics[name];
        if (!(o.min >= r.min))
            r.min = o.min;
        if (o.max > r.max)
            r.max = o.max;
        float const a = float(o.count);
        float const b = float(r.count);
        r.sum += o.sum;
        r.count += o.count;
        if (r.count > 0)
            r.avg = (b * r.avg + a * o.avg) / (a + b);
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
           << double(s.avg) << " min: " << std::setw(12) << double(s.min) << " max: " << std::setw(12)
           << double(s.max) << " sum: " << std::setw(12) << double(s.sum) << " count: " << std::setw(12) << s.count
           << std::endl;
        totalAvg += s.avg;
        totalMin += s.min;
        totalMax += s.max;
    }
    os << std::setw(30) << "SUM" << ":" << " avg: " << std::setw(12) << double(totalAvg) << " min: " << std::setw(12)
       << double(totalMin) << " max: " << std::setw(12) << double(totalMax) << std::endl;
    return os;
}
