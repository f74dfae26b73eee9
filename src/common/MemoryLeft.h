#pragma once

#include <cstdint>

namespace stemlyx {

// Bytes the program may still take: the least of the memory, the data and
// the address space it is allowed, less the address space it uses.
std::uint64_t MemoryLeft();

// Whether a file of `size` bytes can be read whole: its text, its decoded
// copy and its document take up to about twice its size.
inline bool HoldableInMemory(std::uint64_t size, std::uint64_t left = MemoryLeft()) { return size <= left / 2; }

} // namespace stemlyx
