#include "debug/statistics_bunch.h"

#include <QMutexLocker>

void StatisticsBunch::Add(std::string const& name, float value)
{
    QMutexLocker lock(&mMutex);
    auto const [it, added] = mSeries.try_emplace(name);
    Series& s = it->second;
    if (added || !(value >= s.mMin))
        s.mMin = value;
    if (added || value > s.mMax)
        s.mMax = value;
    s.mSum += value;
    s.mAverage = (float(s.mCount) * s.mAverage + value) / float(s.mCount + 1);
    ++s.mCount;
}

StatisticsBunch::Series StatisticsBunch::Get(std::string const& name) const
{
    QMutexLocker lock(&mMutex);
    auto const it = mSeries.find(name);
    return it == mSeries.end() ? Series() : it->second;
}

std::ostream& StatisticsBunch::Print(std::ostream& os) const
{
    QMutexLocker lock(&mMutex);
    for (auto const& [name, s] : mSeries)
        os << name << " avg: " << s.mAverage << " min: " << s.mMin << " max: " << s.mMax << " sum: " << s.mSum
           << " count: " << s.mCount << "\n";
    return os;
}
