#pragma once
// What an analysis shows of its stems: the processed and felled stems, their
// volumes and which stem took which continuation.
#include "core/TypeDefs.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace stemlyx::testing {

struct TJoinedFigures {
    std::size_t processed = 0, felled = 0;
    double m3sob = 0, m3sub = 0;
    std::map<std::int64_t, std::vector<std::int64_t>> joined;
    bool operator==(const TJoinedFigures& o) const
    {
        return processed == o.processed && felled == o.felled && std::abs(m3sob - o.m3sob) < 1e-9 &&
               std::abs(m3sub - o.m3sub) < 1e-9 && joined == o.joined;
    }
};

inline TJoinedFigures JoinedFigures(const TMachine& m)
{
    TJoinedFigures f;
    f.processed = m.stem.size();
    f.felled = m.felledStem.size();
    for (const TStem& s : m.stem) {
        f.m3sob += s.m3sob;
        f.m3sub += s.m3sub;
        if (!s.joinedKeys.empty())
            f.joined[s.stemKey] = s.joinedKeys;
    }
    return f;
}

} // namespace stemlyx::testing
