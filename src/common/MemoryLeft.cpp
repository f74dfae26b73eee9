/*
 * Gathers what Linux tells of the memory still open to the process and reduces it to one number.
 * ReadMemoryFigures reads small text files under /proc and /sys/fs/cgroup and asks getrlimit; the
 * parsers turn a text into a byte count or leave it unset. An unset figure means no known
 * constraint, not zero, and MemoryAvailableFrom takes the smallest of those that are set. Nothing
 * is cached, so a result holds only for the moment of its reading.
 */
#include "common/MemoryLeft.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <limits>

#include <sys/resource.h>
#include <unistd.h>

namespace stemlyx {

namespace {

std::optional<std::uint64_t> Number(const QByteArray& text)
{
    bool ok = false;
    const std::uint64_t v = text.trimmed().toULongLong(&ok);
    return ok ? std::optional<std::uint64_t>(v) : std::nullopt;
}

// A file that will not open gives an empty array, on which Number fails, so callers need no test
// of their own. At most 64 KiB is read.
QByteArray ReadSmallFile(const QString& path)
{
    QFile f(path);
    // Files of /proc and /sys tell no size: read what comes.
    return f.open(QIODevice::ReadOnly) ? f.read(1 << 16) : QByteArray();
}

std::optional<std::uint64_t> Least(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return std::min(*a, *b);
}

// The tightest of a control group and those above it; `dir` the group's
// folder, `root` the hierarchy's.
std::optional<std::uint64_t> GroupLeftUpFrom(QString dir, const QString& root, const char* limitName,
                                             const char* usedName)
{
    std::optional<std::uint64_t> left;
    for (;;) {
        // A parent's limit binds its children too, so each level counts: from /sys/fs/cgroup/a/b
        // the files of a/b, of a and of the root are read in turn. dir must be root or lie below
        // it, since the walk ends by comparing lengths.
        left = Least(left, GroupLeftOf(ReadSmallFile(dir + u'/' + QLatin1String(limitName)),
                                       ReadSmallFile(dir + u'/' + QLatin1String(usedName))));
        if (dir.size() <= root.size())
            return left;
        dir = dir.left(dir.lastIndexOf(u'/'));
    }
}

} // namespace

std::optional<std::uint64_t> MemAvailableOf(const QByteArray& meminfo)
{
    for (const QByteArray& line : meminfo.split('\n')) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        // 13 is the length of the label. "2000 kB" gives 2000 x 1024 = 2048000; the blank left
        // after chop is trimmed by Number.
        QByteArray value = line.mid(13).trimmed();
        std::uint64_t unit = 1;
        if (value.endsWith("kB")) {
            unit = 1024;
            value.chop(2);
        }
        const std::optional<std::uint64_t> n = Number(value);
        return n ? std::optional<std::uint64_t>(*n * unit) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> GroupLeftOf(const QByteArray& limit, const QByteArray& used)
{
    if (limit.trimmed().isEmpty() || limit.trimmed() == "max")
        return std::nullopt;
    const std::optional<std::uint64_t> max = Number(limit);
    // cgroup v1 writes "no limit" as the largest page-aligned value.
    if (!max || *max >= (std::uint64_t(1) << 62))
        return std::nullopt;
    // A use that cannot be read counts as 0 and leaves the full limit. A use above the limit gives
    // 0, where the unsigned difference would wrap to a huge number.
    const std::uint64_t inUse = Number(used).value_or(0);
    return *max > inUse ? *max - inUse : 0;
}

std::uint64_t MemoryAvailableFrom(const TMemoryFigures& m)
{
    std::uint64_t left = std::numeric_limits<std::uint64_t>::max();
    for (const std::optional<std::uint64_t>& v : {m.memAvailable, m.groupLeft, m.dataLimit})
        if (v)
            left = std::min(left, *v);
    if (m.addressLimit)
        left = std::min(left, *m.addressLimit > m.addressUsed ? *m.addressLimit - m.addressUsed : 0);
    return left;
}

TMemoryFigures ReadMemoryFigures()
{
    TMemoryFigures m;
    m.memAvailable = MemAvailableOf(ReadSmallFile(QStringLiteral("/proc/meminfo")));

    // The process's groups: "0::/path" (v2), "N:memory:/path" (v1).
    const QString base = QStringLiteral("/sys/fs/cgroup");
    for (const QByteArray& line : ReadSmallFile(QStringLiteral("/proc/self/cgroup")).split('\n')) {
        // "0::/a:b" splits into four parts, and joining from the third on restores the path
        // "/a:b". The empty piece after the last newline has fewer than three parts and is
        // skipped.
        const QList<QByteArray> parts = line.split(':');
        if (parts.size() < 3)
            continue;
        const QString path = QString::fromUtf8(parts.mid(2).join(':')).trimmed();
        if (parts[0] == "0" && parts[1].isEmpty()) {
            // A pure v2 system mounts its hierarchy at the base, a mixed one under unified;
            // cgroup.controllers marks a v2 hierarchy.
            for (const QString& root : {base, base + QStringLiteral("/unified")})
                if (QFile::exists(root + QStringLiteral("/cgroup.controllers"))) {
                    QString dir = QString(root + path);
                    // The root group's path is "/"; left in place, the slash would make the walk
                    // visit the root twice.
                    while (dir.endsWith(u'/') && dir.size() > root.size())
                        dir.chop(1);
                    if (!QFile::exists(dir))
                        dir = root;
                    m.groupLeft = Least(m.groupLeft, GroupLeftUpFrom(dir, root, "memory.max", "memory.current"));
                }
        } else if (parts[1].split(',').contains("memory")) {
            const QString root = base + QStringLiteral("/memory");
            QString dir = root + path;
            while (dir.endsWith(u'/') && dir.size() > root.size())
                dir.chop(1);
            // Inside a container the group's own folder is the mount's root.
            if (!QFile::exists(dir + QStringLiteral("/memory.limit_in_bytes")))
                dir = root;
            m.groupLeft = Least(m.groupLeft,
                                GroupLeftUpFrom(dir, root, "memory.limit_in_bytes", "memory.usage_in_bytes"));
        }
    }

    rlimit limit{};
    if (getrlimit(RLIMIT_DATA, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        m.dataLimit = limit.rlim_cur;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        m.addressLimit = limit.rlim_cur;
        const long pageSize = sysconf(_SC_PAGESIZE);
        // The first field of statm is the program's total size in pages: 5000 pages of 4096 bytes
        // make 20480000. It is read only under an address limit, as MemoryAvailableFrom ignores
        // addressUsed without one.
        const QList<QByteArray> statm = ReadSmallFile(QStringLiteral("/proc/self/statm")).split(' ');
        if (pageSize > 0)
            m.addressUsed = Number(statm.value(0)).value_or(0) * static_cast<std::uint64_t>(pageSize);
    }
    return m;
}

} // namespace stemlyx
