/*
 * Hashes bytes fed in pieces and uses that hash to decide whether a file on disk is still the one
 * a stamp was taken from. TContentHash passes whole 32-byte blocks to stripe and keeps the
 * remainder in tail_; value then folds accumulators, length and remainder into one number.
 * CheckAgainstStamp goes from cheap to dear: it looks at the path, opens it, compares size and
 * time, and reads the bytes only when the size still matches but the time does not.
 */
#include "common/FileStamp.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stemlyx {

namespace {

constexpr std::uint64_t P1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t P2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t P3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t P4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t P5 = 0x27D4EB2F165667C5ull;

// r must lie in 1 to 63: at 0 the right shift would be by 64, which is undefined.
inline std::uint64_t Rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

inline std::uint64_t Read64(const unsigned char* p) { return qFromLittleEndian<quint64>(p); }

inline std::uint32_t Read32(const unsigned char* p) { return qFromLittleEndian<quint32>(p); }

inline std::uint64_t Round(std::uint64_t acc, std::uint64_t input)
{
    acc += input * P2;
    acc = Rotl(acc, 31);
    return acc * P1;
}

inline std::uint64_t MergeRound(std::uint64_t acc, std::uint64_t val)
{
    acc ^= Round(0, val);
    return acc * P1 + P4;
}

} // namespace

TContentHash::TContentHash() : acc_{P1 + P2, P2, 0, 0 - P1} {}

void TContentHash::stripe(const unsigned char* p)
{
    acc_[0] = Round(acc_[0], Read64(p));
    acc_[1] = Round(acc_[1], Read64(p + 8));
    acc_[2] = Round(acc_[2], Read64(p + 16));
    acc_[3] = Round(acc_[3], Read64(p + 24));
}

// Pieces of 20 and 50 bytes: the first waits in tail_; the second gives 12 to complete a block,
// then fills one more block, and leaves 6 in tail_. On return tailSize_ is below 32, which the
// next call and value rely on.
void TContentHash::add(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    total_ += n;
    if (tailSize_ > 0) {
        const std::size_t take = std::min(n, sizeof tail_ - tailSize_);
        std::memcpy(tail_ + tailSize_, p, take);
        tailSize_ += take;
        p += take;
        n -= take;
        if (tailSize_ < sizeof tail_)
            return;
        stripe(tail_);
        tailSize_ = 0;
    }
    for (; n >= 32; p += 32, n -= 32)
        stripe(p);
    std::memcpy(tail_, p, n);
    tailSize_ = n;
}

std::uint64_t TContentHash::value() const
{
    std::uint64_t h;
    // Below 32 bytes no stripe has run, so the accumulators hold nothing of the input.
    if (total_ >= 32) {
        h = Rotl(acc_[0], 1) + Rotl(acc_[1], 7) + Rotl(acc_[2], 12) + Rotl(acc_[3], 18);
        for (std::uint64_t a : acc_)
            h = MergeRound(h, a);
    } else {
        h = P5;
    }
    h += total_;
    // 45 bytes leave 13 in the tail, taken as one group of 8, one of 4 and a single byte. Only
    // locals change, so add may go on after value.
    const unsigned char* p = tail_;
    std::size_t n = tailSize_;
    for (; n >= 8; p += 8, n -= 8)
        h = Rotl(h ^ Round(0, Read64(p)), 27) * P1 + P4;
    if (n >= 4) {
        h = Rotl(h ^ (std::uint64_t(Read32(p)) * P1), 23) * P2 + P3;
        p += 4;
        n -= 4;
    }
    for (; n > 0; ++p, --n)
        h = Rotl(h ^ (*p * P5), 11) * P1;
    h ^= h >> 33;
    h *= P2;
    h ^= h >> 29;
    h *= P3;
    h ^= h >> 32;
    return h;
}

TFileStamp FileSizeAndTime(const QString& path)
{
    TFileStamp s;
    const QFileInfo info(path);
    // Returning the untouched stamp leaves size at -1, so isValid is false.
    if (!info.exists() || !info.isFile())
        return s;
    s.size = info.size();
    s.modified = info.lastModified();
    return s;
}

TStampCheck CheckAgainstStamp(const QString& path, const TFileStamp& stamp)
{
    using State = TStampCheck::State;
    auto unreadable = [](int error) { return TStampCheck{State::Unreadable, error}; };
    const QByteArray name = QFile::encodeName(path);
    struct stat link {};
    // lstat looks at a link itself, so a link whose target is gone passes here and fails at open:
    // Unreadable with ENOENT, not Missing.
    if (::lstat(name.constData(), &link) != 0)
        return errno == ENOENT || errno == ENOTDIR ? TStampCheck{State::Missing, 0} : unreadable(errno);
    // Not blocking on a pipe put in the file's place.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return unreadable(errno);
    struct TClose {
        int fd;
        ~TClose() { ::close(fd); }
    } close{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return unreadable(errno);
    if (S_ISDIR(st.st_mode))
        return unreadable(EISDIR);
    if (!S_ISREG(st.st_mode))
        return unreadable(0);
    const TFileStamp now = FileSizeAndTime(path);
    if (now.sameSizeAndTime(stamp))
        return {};
    // Another size already proves a change, so the bytes need no reading.
    if (static_cast<qint64>(st.st_size) != stamp.size)
        return {State::Changed, 0};
    TContentHash hash;
    qint64 total = 0;
    std::string piece(std::size_t(4) << 20, '\0');
    for (;;) {
        const ssize_t got = ::read(fd, piece.data(), piece.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return unreadable(errno);
        }
        if (got == 0)
            break;
        hash.add(std::string_view(piece.data(), static_cast<std::size_t>(got)));
        total += got;
    }
    // The file may grow or shrink while it is read, so the count of bytes is checked beside the
    // hash.
    return total == stamp.size && hash.value() == stamp.hash ? TStampCheck{} : TStampCheck{State::Changed, 0};
}

} // namespace stemlyx
