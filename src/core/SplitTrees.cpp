/*
 * Finds where one tree may run on from one read file into another, and turns those links into an
 * order of the files. SpansOf cuts the machine's stem and felling-order arrays into half-open
 * ranges per part, ContinuationsOf links stems on top of them, and SplitTreePartOrder follows the
 * links that cross files to chain whole parts. LooksLikeOneTree is a separate test on two stems,
 * and StemWriteOrder reads the order stored in the machine instead of computing one.
 */
#include "core/SplitTrees.h"

#include <algorithm>
#include <iterator>

namespace stemlyx {

TReadSpans SpansOf(const TMachine& machine)
{
    TReadSpans r;
    const auto& parts = machine.readParts;
    const int n = static_cast<int>(machine.stem.size());
    const int m = static_cast<int>(machine.stemNumArr.size());
    if (parts.size() < 2 || parts.front().firstStem != 0 || parts.front().firstEntry != 0)
        return r;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const int stemTo = k + 1 < parts.size() ? parts[k + 1].firstStem : n;
        const int entryTo = k + 1 < parts.size() ? parts[k + 1].firstEntry : m;
        // Leaving here keeps the ranges gathered so far and an empty partOf, so callers must test
        // valid before they index by stem.
        if (stemTo < parts[k].firstStem || stemTo > n || entryTo < parts[k].firstEntry || entryTo > m)
            return r;
        r.stems.emplace_back(parts[k].firstStem, stemTo);
        r.entries.emplace_back(parts[k].firstEntry, entryTo);
    }
    r.partOf.assign(static_cast<std::size_t>(n), 0);
    for (std::size_t k = 0; k < r.stems.size(); ++k)
        for (int o = r.stems[k].first; o < r.stems[k].second; ++o)
            r.partOf[static_cast<std::size_t>(o)] = static_cast<int>(k);
    r.valid = true;
    return r;
}

TContinuations ContinuationsOf(const TMachine& machine)
{
    const std::vector<TStem>& stems = machine.stem;
    const std::vector<int>& order = machine.stemNumArr;
    const int n = static_cast<int>(stems.size());
    TContinuations c;
    c.spans = SpansOf(machine);
    const TReadSpans& spans = c.spans;
    c.next.assign(static_cast<std::size_t>(n), -1);
    c.acrossFiles.assign(static_cast<std::size_t>(n), 0);
    // Without valid spans the whole array counts as one file, and each stem but the last links to
    // its neighbour.
    for (int o = 0; o + 1 < n; ++o)
        if (!spans.valid || spans.partOf[o] == spans.partOf[o + 1])
            c.next[o] = o + 1;
    if (!spans.valid)
        return c;
    std::vector<std::pair<std::int64_t, int>> byKey;
    byKey.reserve(static_cast<std::size_t>(n));
    for (int o = 0; o < n; ++o)
        byKey.emplace_back(stems[o].stemKey, o);
    std::sort(byKey.begin(), byKey.end());
    for (std::size_t k = 0; k < spans.stems.size(); ++k) {
        const auto [from, to] = spans.stems[k];
        const auto [entryFrom, entryTo] = spans.entries[k];
        if (from == to || entryFrom == entryTo || order[entryFrom] != from)
            continue;
        // The index -1 sorts before every real one, so the entry ahead of this position has a
        // strictly smaller key; stems sharing the key are skipped.
        const auto at = std::lower_bound(byKey.begin(), byKey.end(), std::pair{stems[from].stemKey, -1});
        if (at == byKey.begin())
            continue;
        const int p = std::prev(at)->second;
        const int part = spans.partOf[p];
        const auto [pFrom, pTo] = spans.stems[std::size_t(part)];
        const auto [pEntryFrom, pEntryTo] = spans.entries[std::size_t(part)];
        // The predecessor by key must close its own part both in the stem array and in the felling
        // order, or the two pieces would not end up adjacent.
        if (part == int(k) || p != pTo - 1 || pEntryTo == pEntryFrom || order[pEntryTo - 1] != p)
            continue;
        c.next[p] = from;
        c.acrossFiles[p] = 1;
    }
    return c;
}

bool LooksLikeOneTree(const TStem& butt, const TStem& upper)
{
    if (butt.log.empty() || butt.log.back().diamTopOb <= 150)
        return false;
    // For example, with a top of 220, an upper dbh of 210 and cut heights 1800 + 1900 = 3700 pass,
    // while 2000 + 1900 = 3900 fails. The sum is 64-bit so that large heights cannot overflow.
    const int top = butt.log.back().diamTopOb;
    return upper.dbh < top && upper.spGrKey == butt.spGrKey && !butt.mth && !upper.mth &&
           upper.objKey == butt.objKey && std::int64_t(butt.heightLastCut) + upper.heightLastCut <= 3800;
}

std::vector<int> SplitTreePartOrder(const TContinuations& c)
{
    const TReadSpans& spans = c.spans;
    const int parts = static_cast<int>(spans.stems.size());
    std::vector<int> after(static_cast<std::size_t>(parts), -1), before(static_cast<std::size_t>(parts), -1);
    for (int k = 0; k < parts; ++k) {
        const auto [from, to] = spans.stems[std::size_t(k)];
        // The empty test comes first because to - 1 would be -1 for an empty part at the start.
        if (from == to || !c.acrossFiles[std::size_t(to - 1)])
            continue;
        const int q = spans.partOf[std::size_t(c.next[std::size_t(to - 1)])];
        after[std::size_t(k)] = q;
        before[std::size_t(q)] = k;
    }
    std::vector<int> out;
    out.reserve(static_cast<std::size_t>(parts));
    std::vector<char> taken(static_cast<std::size_t>(parts), 0);
    auto chain = [&](int k) {
        // The taken test also ends a chain whose links run in a circle.
        for (; k >= 0 && !taken[std::size_t(k)]; k = after[std::size_t(k)]) {
            taken[std::size_t(k)] = 1;
            out.push_back(k);
        }
    };
    // With three parts where part 2 runs on into part 0, part 0 is passed over here, and the
    // result is 1, 2, 0.
    for (int k = 0; k < parts; ++k)
        if (before[std::size_t(k)] < 0)
            chain(k);
    // Chains without a first part (keys running against the files).
    for (int k = 0; k < parts; ++k)
        chain(k);
    return out;
}

std::vector<int> StemWriteOrder(const TMachine& machine)
{
    const int parts = static_cast<int>(machine.readParts.size());
    std::vector<int> order = machine.partWriteOrder;
    std::vector<char> taken(static_cast<std::size_t>(parts), 0);
    std::vector<int> out;
    // Indices out of range and repeats are dropped, and parts not named follow in reading order:
    // 2, 7, 2 with three parts gives 2, 0, 1.
    for (int k : order)
        if (k >= 0 && k < parts && !taken[std::size_t(k)]) {
            taken[std::size_t(k)] = 1;
            out.push_back(k);
        }
    for (int k = 0; k < parts; ++k)
        if (!taken[std::size_t(k)])
            out.push_back(k);
    return out;
}

} // namespace stemlyx
