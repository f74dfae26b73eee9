// Dense numbers for keys in the order they first come, through the table's
// growth, for 64-bit keys and pairs of them.
#include "common/KeyIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <utility>

using namespace stemlyx;

TEST(KeyIndex, NumbersKeysInTheOrderTheyComeThroughEveryGrowth)
{
    // Keys that collide in the low bits, with repeats, against an ordered map.
    TKeyIndex<std::uint64_t, TKeyHash> index;
    std::map<std::uint64_t, std::uint32_t> expected;
    std::mt19937_64 random(7);
    for (int k = 0; k < 20000; ++k) {
        const std::uint64_t key = (random() % 5000) << 32 | (k % 3);
        const auto [number, added] = index.insert(key);
        const auto [it, fresh] = expected.try_emplace(key, std::uint32_t(expected.size()));
        ASSERT_EQ(added, fresh) << k;
        ASSERT_EQ(number, it->second) << k;
    }
    EXPECT_EQ(index.size(), expected.size());
    for (const auto& [key, number] : expected)
        EXPECT_EQ(index.find(key), number);
    EXPECT_EQ(index.find(std::uint64_t(1) << 63), (TKeyIndex<std::uint64_t, TKeyHash>::kNone));
}

TEST(KeyIndex, TellsPairsApartThatShareAHalf)
{
    using TPair = std::pair<std::int64_t, std::int64_t>;
    TKeyIndex<TPair, TKeyHash> index(4);
    std::uint32_t n = 0;
    for (std::int64_t a : {std::int64_t(-3), std::int64_t(0), std::int64_t(1) << 40})
        for (std::int64_t b : {std::int64_t(-1), std::int64_t(0), std::int64_t(7)})
            EXPECT_EQ(index.insert({a, b}), std::make_pair(n++, true));
    EXPECT_EQ(index.insert({0, 7}), std::make_pair(std::uint32_t(5), false));
    EXPECT_EQ(index.find({7, 0}), (TKeyIndex<TPair, TKeyHash>::kNone));
    EXPECT_EQ(index.size(), 9u);
}
