#pragma once
// The cells of a raster that hold something, keyed by column and row. Memory
// and work grow with the occupied cells, never with the raster's extent: one
// position far off adds one cell, not the cells between.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace stemlyx {

template <class T>
class TCellTable {
public:
    struct TEntry {
        int column = 0;
        int row = 0;
        T value{};
    };

    // The value of a cell, made on first use.
    T& at(int column, int row)
    {
        const auto [it, added] = index_.try_emplace(key(column, row), entries_.size());
        if (added)
            entries_.push_back({column, row, T{}});
        return entries_[it->second].value;
    }

    // The value of a cell; null when the cell holds nothing.
    const T* find(int column, int row) const
    {
        const auto it = index_.find(key(column, row));
        return it == index_.end() ? nullptr : &entries_[it->second].value;
    }

    bool empty() const noexcept { return entries_.empty(); }
    std::size_t size() const noexcept { return entries_.size(); }
    void clear()
    {
        entries_.clear();
        index_.clear();
    }

    // The cells row by row, each row from the first column (the order of a
    // dense raster stored row after row).
    void sortByRow()
    {
        sortBy([](const TEntry& a, const TEntry& b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
    }
    // The cells column by column, each column from the first row.
    void sortByColumn()
    {
        sortBy([](const TEntry& a, const TEntry& b) {
            return a.column != b.column ? a.column < b.column : a.row < b.row;
        });
    }

    const std::vector<TEntry>& entries() const noexcept { return entries_; }
    typename std::vector<TEntry>::const_iterator begin() const noexcept { return entries_.begin(); }
    typename std::vector<TEntry>::const_iterator end() const noexcept { return entries_.end(); }

    bool operator==(const TCellTable& other) const
    {
        if (size() != other.size())
            return false;
        for (const TEntry& e : entries_) {
            const T* v = other.find(e.column, e.row);
            if (!v || !(*v == e.value))
                return false;
        }
        return true;
    }

private:
    static std::uint64_t key(int column, int row) noexcept
    {
        return (std::uint64_t(std::uint32_t(column)) << 32) | std::uint32_t(row);
    }

    template <class Less>
    void sortBy(Less less)
    {
        std::sort(entries_.begin(), entries_.end(), less);
        for (std::size_t i = 0; i < entries_.size(); ++i)
            index_[key(entries_[i].column, entries_[i].row)] = i;
    }

    std::vector<TEntry> entries_;
    std::unordered_map<std::uint64_t, std::size_t> index_;
};

} // namespace stemlyx
