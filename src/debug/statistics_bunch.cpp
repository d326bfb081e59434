#include "debug/statistics_bunch.h"

#include <QMutexLocker>

#include <iomanip>

void StatisticsBunch::Add(std::string const& name, float value)
{
    QMutexLocker lock(&mMutex);
    Series& s = mSeries[name];
    // Written so that a NaN replaces the minimum.
    if (!(value >= s.mMin))
        s.mMin = value;
    if (value > s.mMax)
        s.mMax = value;
    s.mSum += value;
    s.mAverage = (float(s.mCount) * s.mAverage + value) / float(s.mCount + 1);
    ++s.mCount;
}

void StatisticsBunch::Add(StatisticsBunch const& other)
{
    if (&other == this)
        return;
    std::map<std::string, Series> theirs;
    {
        QMutexLocker lock(&other.mMutex);
        theirs = other.mSeries;
    }
    QMutexLocker lock(&mMutex);
    for (auto const& [name, o] : theirs) {
        auto const [it, added] = mSeries.try_emplace(name);
        Series& r = it->second;
        if (added || !(o.mMin >= r.mMin))
            r.mMin = o.mMin;
        if (added || o.mMax > r.mMax)
            r.mMax = o.mMax;
        int const a = o.mCount;
        int const b = r.mCount;
        r.mSum += o.mSum;
        r.mCount = a + b;
        if (a + b > 0)
            r.mAverage = (float(b) * r.mAverage + float(a) * o.mAverage) / float(a + b);
    }
}

StatisticsBunch::Series StatisticsBunch::Get(std::string const& name) const
{
    QMutexLocker lock(&mMutex);
    auto const it = mSeries.find(name);
    return it == mSeries.end() ? Series() : it->second;
}

void StatisticsBunch::Clear()
{
    QMutexLocker lock(&mMutex);
    mSeries.clear();
}

bool StatisticsBunch::IsEmpty() const
{
    QMutexLocker lock(&mMutex);
    return mSeries.empty();
}

std::ostream& StatisticsBunch::Print(std::ostream& os) const
{
    QMutexLocker lock(&mMutex);
    float totalAvg = 0;
    float totalMin = 0;
    float totalMax = 0;
    // The map keeps the names in ascending byte order.
    for (auto const& [name, s] : mSeries) {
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
