#pragma once
// What a file was when it was read: its size, its modification time and a
// hash of its bytes, so that a later use of the file can tell whether it is
// still the file that was read.
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <string_view>

namespace stemlyx {

// A 64-bit hash of a byte sequence, fed in pieces of any size: the value
// depends on the bytes alone, not on how they were cut. Not for security;
// it tells a changed file from an unchanged one.
class TContentHash {
public:
    TContentHash();
    void add(std::string_view bytes);
    std::uint64_t value() const;

private:
    void stripe(const unsigned char* p);

    std::uint64_t acc_[4];
    unsigned char tail_[32];
    std::size_t tailSize_ = 0;
    std::uint64_t total_ = 0;
};

struct TFileStamp {
    qint64 size = -1; // -1: no stamp (the file was not read from disk)
    QDateTime modified;
    std::uint64_t hash = 0;

    bool isValid() const { return size >= 0; }
    // Size and time as the file system tells them, without reading.
    bool sameSizeAndTime(const TFileStamp& other) const { return size == other.size && modified == other.modified; }
    friend bool operator==(const TFileStamp& a, const TFileStamp& b)
    {
        return a.sameSizeAndTime(b) && a.hash == b.hash;
    }
};

// The file's size and modification time now; hash 0. Invalid when the
// file does not exist or is no file.
TFileStamp FileSizeAndTime(const QString& path);

// A file now against its stamp from when it was read.
struct TStampCheck {
    enum class State { Unchanged, Changed, Missing, Unreadable };
    State state = State::Unchanged;
    // Unreadable: the system's error number; 0 when the path names no
    // regular file (a folder gives EISDIR).
    int error = 0;
};

// Size and time first: where both are as stamped the file is unchanged;
// where either moved, its bytes are read and their hash decides. A file
// that cannot be opened is unreadable, whatever its size and time; a path
// that names nothing is missing.
TStampCheck CheckAgainstStamp(const QString& path, const TFileStamp& stamp);

} // namespace stemlyx
