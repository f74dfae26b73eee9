#pragma once

#include <cstdint>

namespace stemlyx {

// Bytes the program may still take: the least of the memory, the data and
// the address space it is allowed, less the address space it uses.
std::uint64_t MemoryLeft();

} // namespace stemlyx
