#include "debug/debug_log.h"
#include "debug/events_buffer.h"
#include "debug/statistics_bunch.h"
#include "parameters/bounding_box.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QString>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace {

std::string left(std::string const& text, std::size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string row(std::string const& name, char const* avg, char const* min, char const* max, char const* sum,
                char const* count)
{
    return left(name, 30) + ": avg: " + left(avg, 12) + " min: " + left(min, 12) + " max: " + left(max, 12)
           + " sum: " + left(sum, 12) + " count: " + left(count, 12) + "\n";
}

TEST(StatisticsBunch, SeriesKeepMinMaxSumAverageAndCount)
{
    StatisticsBunch bunch;
    EXPECT_TRUE(bunch.IsEmpty());
    for (float v : {2.0f, 8.0f, 5.0f})
        bunch.Add("timer_x", v);
    bunch.Add("other", -1.0f);
    EXPECT_FALSE(bunch.IsEmpty());
    StatisticsBunch::Series const s = bunch.Get("timer_x");
    EXPECT_FLOAT_EQ(s.mMin, 2.0f);
    EXPECT_FLOAT_EQ(s.mMax, 8.0f);
    EXPECT_FLOAT_EQ(s.mSum, 15.0f);
    EXPECT_FLOAT_EQ(s.mAverage, 5.0f);
    EXPECT_EQ(s.mCount, 3);
    EXPECT_EQ(bunch.Get("missing").mCount, 0);

    bunch.Add("nan", 1.0f);
    bunch.Add("nan", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(bunch.Get("nan").mMin));
}

TEST(StatisticsBunch, PrintsASortedAlignedTableWithATotalLine)
{
    StatisticsBunch bunch;
    for (float v : {1.f, 2.f, 6.f})
        bunch.Add("b_timer", v);
    bunch.Add("a", 0.5f);
    bunch.Add("a_name_longer_than_thirty_characters", 0.125f);

    std::ostringstream os;
    os << bunch;
    std::string const expected = row("a", "0.5", "0.5", "0.5", "0.5", "1")
                                 + row("a_name_longer_than_thirty_characters", "0.125", "0.125", "0.125", "0.125", "1")
                                 + row("b_timer", "3", "1", "6", "9", "3") + left("SUM", 30) + ": avg: "
                                 + left("3.625", 12) + " min: " + left("1.625", 12) + " max: " + left("6.625", 12)
                                 + "\n";
    EXPECT_EQ(os.str(), expected);
}

TEST(StatisticsBunch, EmptyBunchPrintsOnlyTheSumLine)
{
    std::ostringstream os;
    os << StatisticsBunch();
    EXPECT_EQ(os.str(), std::string(27, ' ') + "SUM: avg: " + std::string(11, ' ') + "0 min: " + std::string(11, ' ')
                            + "0 max: " + std::string(11, ' ') + "0\n")
        << "the stream's own (right) alignment";
}

TEST(StatisticsBunch, ReportExamples)
{
    StatisticsBunch bunch;
    for (float v : {1.f, 2.f, 3.f})
        bunch.Add("b", v);
    bunch.Add("a", 4.f);
    bunch.Add("B", 5.f);
    StatisticsBunch::Series const s = bunch.Get("b");
    EXPECT_EQ(s.mAverage, 2.f);
    EXPECT_EQ(s.mMin, 1.f);
    EXPECT_EQ(s.mMax, 3.f);
    EXPECT_EQ(s.mSum, 6.f);
    EXPECT_EQ(s.mCount, 3);
    StatisticsBunch::Series const first = bunch.Get("a");
    EXPECT_EQ(first.mMin, 4.f) << "the first value is min, max, sum and average";
    EXPECT_EQ(first.mMax, 4.f);
    EXPECT_EQ(first.mAverage, 4.f);

    std::ostringstream os;
    os << bunch;
    std::string const text = os.str();
    EXPECT_LT(text.find("B "), text.find("a "));
    EXPECT_LT(text.find("a "), text.find("b "));
    EXPECT_EQ(text.find("B "), 0u) << "byte order: capitals first";
}

TEST(StatisticsBunch, BoxText)
{
    struct Case
    {
        BoundingBox<int> box;
        char const* text;
    };
    for (Case const& c : {Case{BoundingBox<int>(10, 20, 29, 59), "(10,20 29,59 +20+40)"},
                          Case{BoundingBox<int>(0, 0, 0, 0), "(0,0 0,0 +1+1)"}, Case{BoundingBox<int>(), "(empty_box)"},
                          Case{BoundingBox<int>(5, 0, 4, 9), "(empty_box)"}, Case{BoundingBox<int>(0, 5, 9, 4), "(empty_box)"},
                          Case{BoundingBox<int>(-3, -2, -1, -1), "(-3,-2 -1,-1 +3+2)"}}) {
        std::ostringstream os;
        os << c.box;
        EXPECT_EQ(os.str(), c.text);
    }
}

TEST(DebugLog, LinePrefixHasTimeThreadFileAndLine)
{
    std::ostringstream os;
    os.precision(3);
    debug_log_line_to(os, "viewport", 42, "hello");
    QString const line = QString::fromStdString(os.str());
    QRegularExpression const form("^\\[ {3,4}\\d+\\.\\d{2}\\] thr#\\d+ viewport {32}: {3}42> hello\n$");
    EXPECT_TRUE(form.match(line).hasMatch()) << os.str();
    EXPECT_EQ(os.precision(), 3) << "the stream's precision is given back";
}

// Each kind of note has its own logging category, "-disable-debug" silences
// them all, and a line names its file within the repository.
TEST(DebugLog, LinesAndReportsFollowTheSwitchAndTheirCategories)
{
    struct Row
    {
        bool notes;
        char const* rules;
        bool line;
        bool report;
    };
    Row const rows[] = {
        {true, "", true, true},
        {false, "", false, false},
        {true, "vellora.debug.debug=false", false, true},
        {true, "vellora.statistics.debug=false", true, false},
        {true, "vellora.*=false", false, false},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.rules);
        set_developer_notes_enabled(r.notes);
        QLoggingCategory::setFilterRules(QString::fromLatin1(r.rules));
        testing::internal::CaptureStderr();
        DBG_LINE("a debug line");
        std::string const line = testing::internal::GetCapturedStderr();
        testing::internal::CaptureStderr();
        DBG_STATISTICS("a report");
        {
            EventsBuffer buffer;
            buffer.Push(EventsBuffer::Event(1, [] {}));
            EventsBuffer::Event out;
            buffer.Pop(out);
        }
        std::string const report = testing::internal::GetCapturedStderr();
        EXPECT_EQ(line.find("a debug line") != std::string::npos, r.line) << line;
        EXPECT_EQ(report.find("a report") != std::string::npos, r.report) << report;
        EXPECT_EQ(report.find("waiting_seconds") != std::string::npos, r.report) << report;
        if (r.line)
            EXPECT_TRUE(QRegularExpression("\\] thr#\\d+ tests/debug/statistics_bunch_test\\.cpp +: *\\d+> a debug line")
                            .match(QString::fromStdString(line))
                            .hasMatch())
                << line;
    }
    set_developer_notes_enabled(true);
    QLoggingCategory::setFilterRules(QString());
}

} // namespace
