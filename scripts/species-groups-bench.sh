#!/usr/bin/env bash
# Opening a real 3.0 file with many species-group definitions added, each
# with a key of its own:
#   - distinct: each group with its own user id (a new group each), which the
#     window refuses beyond its limit of species groups;
#   - joining: each group with the user id and bark function of the file's
#     first group, so that all of them join that one (read in full).
# For 50 000 and 100 000 added groups it prints the wall time of opening the
# file to a shown window (load, reading, refresh) and the bench's own line,
# then the ratio of 100 000 to 50 000 for each kind. A refused file is timed
# to the message.
# Usage: scripts/species-groups-bench.sh [BUILD_DIR]   (default: build)
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
BENCH=$BUILD/bench/stemlyx-bench
SAMPLE=$ROOT/tests/data/HPR_V0300_SampleB_020125_20210211.hpr
[[ -x $BENCH ]] || { echo "no $BENCH: build first" >&2; exit 2; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen

python3 - "$SAMPLE" "$WORK" <<'PY'
import re, sys
src, work = sys.argv[1], sys.argv[2]
text = open(src, encoding='utf-8', newline='').read()
first = text.index('<SpeciesGroupDefinition>')
end = text.rindex('</SpeciesGroupDefinition>') + len('</SpeciesGroupDefinition>')
group = text[first:text.index('</SpeciesGroupDefinition>', first)]
user = re.search(r'<SpeciesGroupUserID[^>]*>([^<]*)<', group).group(1)
bark = re.search(r'barkFunctionCategory="([^"]*)"', group).group(1)
def groups(n, joining):
    out = []
    for i in range(n):
        uid = user if joining else 'urn:example:extra-%d' % i
        out.append('<SpeciesGroupDefinition><SpeciesGroupModificationDate>2021-01-01T00:00:00</SpeciesGroupModificationDate>'
                   '<SpeciesGroupUserID agency="Other">%s</SpeciesGroupUserID><SpeciesGroupName>Extra %d</SpeciesGroupName>'
                   '<SpeciesGroupInfo>1</SpeciesGroupInfo><DBHHeight>130</DBHHeight>'
                   '<BarkFunction barkFunctionCategory="%s"/><SpeciesGroupKey>%d</SpeciesGroupKey>'
                   '</SpeciesGroupDefinition>\n' % (uid, i, bark, 1000000 + i))
    return ''.join(out)
for n in (50000, 100000):
    for kind in ('distinct', 'joining'):
        with open('%s/%s_%d.hpr' % (work, kind, n), 'w', encoding='utf-8', newline='') as f:
            f.write(text[:end] + '\n' + groups(n, kind == 'joining') + text[end:])
PY

declare -A secs
for kind in distinct joining; do
  for n in 50000 100000; do
    file=$WORK/${kind}_$n.hpr
    t0=$(date +%s.%N)
    line=$("$BENCH" "$file" 2>&1 | grep -E '^file=' | head -1)
    t1=$(date +%s.%N)
    s=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.2f", b - a}')
    secs[$kind$n]=$s
    printf '%-8s %6d groups  %6.1f MB  %6.2f s  %s\n' "$kind" "$n" \
      "$(stat -c %s "$file" | awk '{print $1 / 1048576}')" "$s" "${line:0:200}"
  done
  awk -v a="${secs[${kind}50000]}" -v b="${secs[${kind}100000]}" -v k="$kind" \
    'BEGIN {printf "%-8s 100 000 / 50 000 = %.2f\n", k, (a > 0 ? b / a : 0)}'
done
