#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/sysinfo.h>

#include "common/painter/images/system_memory.h"

namespace {

// MemAvailable as the kernel states it, read the plain way.
std::uint64_t kernel_available_bytes()
{
    std::ifstream in("/proc/meminfo");
    std::string key;
    std::uint64_t value = 0;
    std::string unit;
    while (in >> key >> value >> unit) {
        if (key == "MemAvailable:")
            return value * 1024;
    }
    return 0;
}

TEST(SystemMemory, FiguresAgreeWithTheKernel)
{
    struct sysinfo info {};
    ASSERT_EQ(sysinfo(&info), 0);
    double const kernel_total = double(info.totalram) * double(info.mem_unit);

    std::uint64_t const total = get_total_memory();
    ASSERT_NE(total, kUnknownTotalMemory);
    EXPECT_NEAR(double(total), kernel_total, kernel_total * 0.01);

    std::uint64_t const available = kernel_available_bytes();
    ASSERT_GT(available, 0u);
    std::uint64_t const free = get_free_memory();
    ASSERT_NE(free, kUnknownFreeMemory);
    EXPECT_GT(free, 0u);
    EXPECT_LE(free, total);
    EXPECT_NEAR(double(free), double(available), double(available) * 0.01);
}

class SystemMemoryFile : public ::testing::Test
{
protected:
    std::string Write(char const* name, std::string const& text)
    {
        QString const path = mDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), qint64(text.size()));
        return path.toStdString();
    }

    QTemporaryDir mDir;
};

TEST_F(SystemMemoryFile, ReadsTheFiguresFromTheTable)
{
    struct Row
    {
        char const* name;
        std::string text;
        std::uint64_t total;
        std::uint64_t free;
    };
    Row const rows[] = {
        {"plain",
         "MemTotal:       16314892 kB\nMemFree:         1000000 kB\nMemAvailable:    9000000 kB\n"
         "Buffers:          100000 kB\nInactive:        2000000 kB\n",
         16314892ull * 1024, 9000000ull * 1024},
        // An old kernel without its own estimate: free plus inactive pages,
        // and the anonymous and file halves of Inactive are not Inactive.
        {"old_kernel",
         "MemTotal:        8000000 kB\nMemFree:         1000000 kB\nInactive(anon):   300000 kB\n"
         "Inactive(file):   400000 kB\nInactive:         700000 kB\n",
         8000000ull * 1024, 1700000ull * 1024},
        {"one_space_and_none", "MemTotal: 1 kB\nMemAvailable:0 kB\n", 1024, 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        std::string const path = Write(row.name, row.text);
        EXPECT_EQ(get_total_memory_from(path.c_str()), row.total);
        EXPECT_EQ(get_free_memory_from(path.c_str()), row.free);
    }
}

TEST_F(SystemMemoryFile, AFailedQueryGivesUnknown)
{
    struct Row
    {
        char const* name;
        std::string text;
        std::uint64_t total;
    };
    std::uint64_t const unknown = kUnknownTotalMemory;
    Row const rows[] = {
        {"empty", "", unknown},
        {"no_figures", "SwapTotal:       1000 kB\nSwapFree:        1000 kB\n", unknown},
        {"not_a_number", "MemTotal:       abc kB\nMemAvailable:    x kB\n", unknown},
        {"no_unit", "MemTotal:       1000\nMemAvailable:    1000\n", unknown},
        {"other_unit", "MemTotal:       1000 MB\nMemAvailable:    1000 MB\n", unknown},
        {"too_large", "MemTotal:       99999999999999999999 kB\nMemAvailable:    18014398509481984 kB\n", unknown},
        {"cut_off_line", "MemTotal:       1000 kB\nMemAvailable:    1000", 1024000},
        {"old_kernel_without_inactive", "MemTotal:       1000 kB\nMemFree:    1000 kB\n", 1024000},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        std::string const path = Write(row.name, row.text);
        EXPECT_EQ(get_total_memory_from(path.c_str()), row.total);
        EXPECT_EQ(get_free_memory_from(path.c_str()), kUnknownFreeMemory);
    }

    std::string const missing = mDir.filePath("missing").toStdString();
    EXPECT_EQ(get_total_memory_from(missing.c_str()), kUnknownTotalMemory);
    EXPECT_EQ(get_free_memory_from(missing.c_str()), kUnknownFreeMemory);

    std::string const directory = mDir.path().toStdString();
    EXPECT_EQ(get_total_memory_from(directory.c_str()), kUnknownTotalMemory);
    EXPECT_EQ(get_free_memory_from(directory.c_str()), kUnknownFreeMemory);
}

// The undo history stops trimming when the total is 0 and whenever the free
// figure, as a float, reaches its reserve, which is at most 0.7 GB. An
// unknown figure must stop it on either test, also for a caller that does not
// look for "unknown" itself.
TEST_F(SystemMemoryFile, UnknownMemoryNeverTrimsTheUndoHistory)
{
    std::string const missing = mDir.filePath("missing").toStdString();
    EXPECT_EQ(get_total_memory_from(missing.c_str()), 0u);
    float const largest_reserve = 0.7f * 1e9f;
    EXPECT_GE(float(get_free_memory_from(missing.c_str())), largest_reserve);
}

} // namespace
