#include "common/MemoryLeft.h"

#include <QFile>

#include <algorithm>
#include <limits>

#include <sys/resource.h>
#include <unistd.h>

namespace stemlyx {

// Bytes the program may still take: the least of the memory, the data and
// the address space it is allowed, less the address space it uses.
std::uint64_t MemoryLeft()
{
    std::uint64_t left = std::numeric_limits<std::uint64_t>::max();
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        left = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    rlimit limit{};
    if (getrlimit(RLIMIT_DATA, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        left = std::min<std::uint64_t>(left, limit.rlim_cur);
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        std::uint64_t used = 0;
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (statm.open(QIODevice::ReadOnly) && pageSize > 0)
            used = statm.readLine().split(' ').value(0).toULongLong() * static_cast<std::uint64_t>(pageSize);
        left = std::min<std::uint64_t>(left, limit.rlim_cur > used ? limit.rlim_cur - used : 0);
    }
    return left;
}

} // namespace stemlyx
