#pragma once

#include <iosfwd>
#include <string>
#include <unordered_map>

#include "debug/statistics.h"

// Named statistics. It has no lock: one thread at a time uses a bunch.
class StatisticsBunch
{
public:
    // One sample under name; a new name starts from the empty record.
    void Add(std::string const& name, float value);
    // Merges every record of other into the record of the same name here.
    void Add(StatisticsBunch const& other);

    bool IsEmpty() const { return mStatistics.empty(); }

    std::unordered_map<std::string, Statistics<float>> mStatistics;
};

// A table sorted by name, one left-aligned line per record
// ("name: avg: ... min: ... max: ... sum: ... count: ..."), then a "SUM"
// line totalling the averages, minimums and maximums. Nothing at all for an
// empty bunch. Leaves the stream left-aligned with precision 6.
std::ostream& operator<<(std::ostream& os, StatisticsBunch const& bunch);
