#pragma once
// How much memory the program can still take, for the readers that hold a
// whole file: the least of what the system has available, what its control
// group still allows and what its own limits leave.
#include <QByteArray>

#include <cstdint>
#include <optional>

namespace stemlyx {

// What the system tells of the memory the process may take; unset: no
// such figure or no such limit.
struct TMemoryFigures {
    std::optional<std::uint64_t> memAvailable; // /proc/meminfo MemAvailable, bytes
    // The control group's limit and use (memory.max and memory.current,
    // or memory.limit_in_bytes and memory.usage_in_bytes); the tightest of
    // the group and the groups above it.
    std::optional<std::uint64_t> groupLeft;
    std::optional<std::uint64_t> dataLimit;    // RLIMIT_DATA
    std::optional<std::uint64_t> addressLimit; // RLIMIT_AS
    std::uint64_t addressUsed = 0;             // address space in use
};

// The MemAvailable of a /proc/meminfo text, in bytes; unset when absent.
std::optional<std::uint64_t> MemAvailableOf(const QByteArray& meminfo);

// What a control group leaves from its limit text ("max" or a number of
// bytes; a number near 2^63 is the v1 way of saying none) and its use;
// unset when it sets none or a text is no number.
std::optional<std::uint64_t> GroupLeftOf(const QByteArray& limit, const QByteArray& used);

// Bytes available to the program by the figures: the least of them, the
// address-space limit less what is used; the largest value when none is
// known.
std::uint64_t MemoryAvailableFrom(const TMemoryFigures& m);

// The figures of this process now.
TMemoryFigures ReadMemoryFigures();

// Bytes available to the program now.
inline std::uint64_t MemoryAvailable() { return MemoryAvailableFrom(ReadMemoryFigures()); }

// Whether a file of `size` bytes can be read whole: its text, its decoded
// copy and its document take up to about twice its size.
inline bool HoldableInMemory(std::uint64_t size, std::uint64_t available = MemoryAvailable())
{
    return size <= available / 2;
}

} // namespace stemlyx
