// The memory bound of the readers that hold a whole file: what the system has
// available, what the control group still allows and what the process's own
// limits leave, the least of them; not the memory installed.
#include "common/MemoryLeft.h"

#include <gtest/gtest.h>

#include <limits>

#include <sys/resource.h>
#include <unistd.h>

using namespace stemlyx;

namespace {

constexpr std::uint64_t MB = 1000000, MiB = std::uint64_t(1) << 20, GiB = std::uint64_t(1) << 30;

// A /proc/meminfo text of a machine with 25 272 MB installed and 14 616 MB available.
const QByteArray kMeminfo = "MemTotal:       24679688 kB\n"
                            "MemFree:         1032044 kB\n"
                            "MemAvailable:   14273438 kB\n"
                            "Buffers:          204808 kB\n"
                            "Cached:         12711836 kB\n";

} // namespace

TEST(MemoryAvailable, TheFiguresOfTheSystemAndTheGroupAreRead)
{
    EXPECT_EQ(MemAvailableOf(kMeminfo), std::optional<std::uint64_t>(14273438ull * 1024));
    EXPECT_EQ(MemAvailableOf("MemTotal: 1000 kB\nMemFree: 10 kB\n"), std::nullopt);
    EXPECT_EQ(MemAvailableOf("MemAvailable: lots\n"), std::nullopt);
    EXPECT_EQ(MemAvailableOf(""), std::nullopt);

    const struct Case {
        const char* what;
        QByteArray limit, used;
        std::optional<std::uint64_t> left;
    } cases[] = {
        {"v2 limit", "2147483648\n", "1073741824\n", GiB},
        {"v2 without limit", "max\n", "1073741824\n", std::nullopt},
        {"v1 without limit", "9223372036854771712\n", "13939798016\n", std::nullopt},
        {"used beyond the limit", "1048576\n", "2097152\n", 0},
        {"no use told", "1048576\n", "", MiB},
        {"no such file", "", "", std::nullopt},
        {"no number", "lots\n", "1\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GroupLeftOf(c.limit, c.used), c.left);
    }
}

TEST(MemoryAvailable, TheLeastOfTheFiguresIsTheBound)
{
    const std::uint64_t available = MemAvailableOf(kMeminfo).value();
    const struct Case {
        const char* what;
        TMemoryFigures m;
        std::uint64_t bound;
    } cases[] = {
        {"nothing known", TMemoryFigures{}, std::numeric_limits<std::uint64_t>::max()},
        {"the system's available memory", TMemoryFigures{available, {}, {}, {}, 0}, available},
        {"a tighter group", TMemoryFigures{available, 3 * GiB, {}, {}, 0}, 3 * GiB},
        {"a looser group", TMemoryFigures{available, 300 * GiB, {}, {}, 0}, available},
        {"a data limit", TMemoryFigures{available, 3 * GiB, 512 * MiB, {}, 0}, 512 * MiB},
        {"an address-space limit less what is used", TMemoryFigures{available, {}, {}, 4 * GiB, 3 * GiB}, GiB},
        {"an address space used up", TMemoryFigures{available, {}, {}, 4 * GiB, 5 * GiB}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MemoryAvailableFrom(c.m), c.bound);
    }

    // 14 616 MB available: files to half of it are read, not to half of the
    // 25 272 MB installed.
    EXPECT_EQ(available / MB, 14616u);
    EXPECT_TRUE(HoldableInMemory(7300 * MB, available));
    EXPECT_FALSE(HoldableInMemory(7400 * MB, available));
    EXPECT_FALSE(HoldableInMemory(12600 * MB, available));
}

// The reader on this machine: below the memory installed, and within a data
// limit set for the process.
TEST(MemoryAvailable, TheReaderTakesTheProcessLimits)
{
    const TMemoryFigures now = ReadMemoryFigures();
    ASSERT_TRUE(now.memAvailable.has_value());
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    ASSERT_GT(pages, 0);
    const std::uint64_t installed = std::uint64_t(pages) * std::uint64_t(pageSize);
    // One reading of the figures: the memory available moves meanwhile.
    EXPECT_LT(MemoryAvailableFrom(now), installed);
    EXPECT_LE(MemoryAvailableFrom(now), *now.memAvailable);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_DATA, &saved), 0);
    const std::uint64_t limit = 6 * GiB;
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < limit)
        GTEST_SKIP() << "the hard data limit is below the test's";
    rlimit lower = saved;
    lower.rlim_cur = limit;
    ASSERT_EQ(setrlimit(RLIMIT_DATA, &lower), 0);
    const TMemoryFigures limited = ReadMemoryFigures();
    ASSERT_EQ(setrlimit(RLIMIT_DATA, &saved), 0);
    EXPECT_EQ(limited.dataLimit, std::optional<std::uint64_t>(limit));
    EXPECT_LE(MemoryAvailableFrom(limited), limit);
}
