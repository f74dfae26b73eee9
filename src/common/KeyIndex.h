#pragma once
// Dense numbers 0, 1, 2, ... for keys, in the order the keys first come: an
// open-addressing table with linear probing, for loops over every stem or
// pair where a node-based map costs more than the work it serves.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace stemlyx {

template <class Key, class Hash>
class TKeyIndex {
public:
    static constexpr std::uint32_t kNone = ~0u;

    TKeyIndex() : TKeyIndex(0) {}
    explicit TKeyIndex(std::size_t expected)
    {
        std::size_t capacity = 16;
        while (capacity < 2 * expected)
            capacity *= 2;
        resize(capacity);
    }

    // The key's number, and whether it came now.
    std::pair<std::uint32_t, bool> insert(const Key& key)
    {
        std::size_t at = slotOf(key);
        while (numbers_[at] != kNone) {
            if (keys_[at] == key)
                return {numbers_[at], false};
            at = (at + 1) & mask_;
        }
        const std::uint32_t number = std::uint32_t(size_);
        keys_[at] = key;
        numbers_[at] = number;
        if (++size_ * 2 > numbers_.size())
            resize(numbers_.size() * 2);
        return {number, true};
    }

    // The key's number; kNone when it never came.
    std::uint32_t find(const Key& key) const
    {
        for (std::size_t at = slotOf(key);; at = (at + 1) & mask_) {
            if (numbers_[at] == kNone)
                return kNone;
            if (keys_[at] == key)
                return numbers_[at];
        }
    }

    std::size_t size() const noexcept { return size_; }

private:
    std::size_t slotOf(const Key& key) const
    {
        // The hash's high bits spread over the table.
        return std::size_t((std::uint64_t(Hash()(key)) * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
    }

    void resize(std::size_t capacity)
    {
        std::vector<Key> keys(capacity);
        std::vector<std::uint32_t> numbers(capacity, kNone);
        mask_ = capacity - 1;
        shift_ = 64;
        for (std::size_t s = capacity; s > 1; s /= 2)
            --shift_;
        for (std::size_t k = 0; k < numbers_.size(); ++k) {
            if (numbers_[k] == kNone)
                continue;
            std::size_t at = std::size_t((std::uint64_t(Hash()(keys_[k])) * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
            while (numbers[at] != kNone)
                at = (at + 1) & mask_;
            keys[at] = keys_[k];
            numbers[at] = numbers_[k];
        }
        keys_ = std::move(keys);
        numbers_ = std::move(numbers);
    }

    std::vector<Key> keys_;
    std::vector<std::uint32_t> numbers_;
    std::size_t mask_ = 0, size_ = 0;
    int shift_ = 64;
};

// Hashes for TKeyIndex: a 64-bit key as it is, a pair of them mixed.
struct TKeyHash {
    std::uint64_t operator()(std::uint64_t k) const noexcept { return k ^ (k >> 29); }
    std::uint64_t operator()(const std::pair<std::int64_t, std::int64_t>& k) const noexcept
    {
        const std::uint64_t a = std::uint64_t(k.first) * 0xC2B2AE3D27D4EB4Full;
        return a ^ (a >> 31) ^ std::uint64_t(k.second);
    }
};

} // namespace stemlyx
