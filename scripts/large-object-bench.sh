#!/usr/bin/env bash
# Time and memory of a large harvest object against a bare parse of the same
# file(s) in the same run: a generated file of MB megabytes (the stems of a
# real sample spread over tiles), a quarter of it, and its two halves as one
# aggregate. For each size it prints
#   - open: opening to a shown, refreshed window (goal <= 3 x parse);
#   - the user actions over 0.2 x parse, and how many are within it;
#   - peak memory of opening against the file (goal <= 4 x);
#   - the aggregate's actions (every one, the delimiting ones among them)
#     against the parse of both halves, its save, and the peak memory of merging the halves (goal <= 4 x
#     the sum of the halves);
#   - the merge of the whole file (goal <= 3 x parse, memory <= 4 x).
# Usage: scripts/large-object-bench.sh [BUILD_DIR] [MB]   (build, 100)
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
MB=${2:-100}
BENCH=$BUILD/bench/stemlyx-bench
[[ -x $BENCH ]] || { echo "no $BENCH: build first" >&2; exit 2; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen

# halves BIG A B: the stems of BIG split in two files at a stem boundary,
# each with BIG's head and tail.
halves() {
  python3 - "$@" <<'PY'
import sys
src, a, b = sys.argv[1:4]
data = open(src, 'rb').read()
first = data.index(b'<Stem>')
last = data.rindex(b'</Stem>') + len(b'</Stem>')
starts = []
pos = first
while True:
    pos = data.find(b'<Stem>', pos, last)
    if pos < 0:
        break
    starts.append(pos)
    pos += 6
cut = starts[len(starts) // 2]
open(a, 'wb').write(data[:cut] + data[last:])
open(b, 'wb').write(data[:first] + data[cut:])
PY
}

peak_mb() { awk -F': ' '/Maximum resident set size/ {printf "%d", $2 / 1024}' "$1"; }
size_mb() { stat -c %s "$@" | awk '{s += $1} END {printf "%.1f", s / 1048576}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }

# summary FILE: the --actions lines of FILE against its parse_ms: how many
# are within 0.2 x parse, the slowest, and each one over; the save of a
# delimited selection has a goal of its own (3 x parse).
summary() {
  awk '
    /^parse_ms=/ { split($0, a, "="); p = a[2] }
    /^open_ms=/ { split($0, a, "="); o = a[2] }
    /^action=/ {
      split($1, n, "="); split($2, t, "=")
      if (n[2] == "save") { save = sprintf("  save of the delimited selection %d ms (%.2f x parse)\n", t[2], t[2] / p); next }
      ++all
      if (t[2] + 0 > slow) { slow = t[2] + 0; slowest = n[2] }
      if (t[2] > 0.2 * p) over = over sprintf("    %s %d ms (%.2f x parse)\n", n[2], t[2], t[2] / p); else ++ok
    }
    END {
      printf "  parse %d ms, open %d ms (%.2f x)\n", p, o, (p > 0 ? o / p : 0)
      printf "  actions within 0.2 x parse: %d of %d; slowest %s %d ms (%.2f x)\n%s%s", ok, all, slowest, slow, (p > 0 ? slow / p : 0), over, save
    }' "$1"
}

measure() {
  local label=$1 big=$2
  echo "== $label: $(size_mb "$big") MB"
  "$BENCH" --actions "$big" >"$WORK/act.txt" 2>/dev/null
  summary "$WORK/act.txt"
  /usr/bin/time -v -o "$WORK/time.txt" "$BENCH" "$big" >/dev/null 2>&1
  echo "  peak memory opening: $(peak_mb "$WORK/time.txt") MB ($(ratio "$(peak_mb "$WORK/time.txt")" "$(size_mb "$big")") x the file)"
  halves "$big" "$WORK/HalfA.hpr" "$WORK/HalfB.hpr"
  echo "  aggregate of two halves:"
  "$BENCH" --actions --aggregate "$WORK/HalfA.hpr" "$WORK/HalfB.hpr" >"$WORK/agg.txt" 2>/dev/null
  awk '/^action=/ { split($1, n, "="); split($2, t, "=");
         if (n[2] ~ /^(PrepAggrSplit|confirmation)$/) printf "    %s %d ms\n", n[2], t[2] }' "$WORK/agg.txt"
  summary "$WORK/agg.txt" | sed 's/^/  /'
  /usr/bin/time -v -o "$WORK/time.txt" "$BENCH" --merge "$WORK/Merged.hpr" --aggregate "$WORK/HalfA.hpr" "$WORK/HalfB.hpr" >/dev/null 2>&1
  echo "  peak memory merging the halves: $(peak_mb "$WORK/time.txt") MB ($(ratio "$(peak_mb "$WORK/time.txt")" "$(size_mb "$WORK/HalfA.hpr" "$WORK/HalfB.hpr")") x the sources)"
  local p m
  p=$("$BENCH" --parse "$big" 2>/dev/null | sed -n 's/.*parse_ms=\([0-9]*\).*/\1/p' | head -1)
  /usr/bin/time -v -o "$WORK/time.txt" "$BENCH" --merge "$WORK/Merged.hpr" "$big" >"$WORK/merge.txt" 2>/dev/null
  m=$(sed -n 's/.* ms=\([0-9]*\).*/\1/p' "$WORK/merge.txt")
  echo "  merge of the whole file: save ${m:-?} ms ($(ratio "${m:-0}" "$p") x parse $p ms), peak $(peak_mb "$WORK/time.txt") MB ($(ratio "$(peak_mb "$WORK/time.txt")" "$(size_mb "$big")") x)"
  rm -f "$WORK/HalfA.hpr" "$WORK/HalfB.hpr" "$WORK/Merged.hpr"
}

"$BENCH" --make-big "$WORK/Big.hpr" "$MB" >/dev/null || exit 1
"$BENCH" --make-big "$WORK/Quarter.hpr" $(( (MB + 3) / 4 )) >/dev/null || exit 1
measure "the whole file" "$WORK/Big.hpr"
measure "a quarter" "$WORK/Quarter.hpr"
