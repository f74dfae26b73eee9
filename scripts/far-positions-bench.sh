#!/usr/bin/env bash
# Time and memory of a real file whose first stem has a wrong position far
# away: for each of four places the file opens, aggregates with the file as
# it was, merges, and exports every kind, each run under /usr/bin/time -v.
# Prints one line per run (seconds, peak resident MB, the bench's own line)
# and fails when a run takes more than 5 s or 1 GB, or its stem counts
# differ from the file as it was.
# Usage: scripts/far-positions-bench.sh [BUILD_DIR]   (default: build)
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
BENCH=$BUILD/bench/stemlyx-bench
SAMPLE=$ROOT/tests/data/HPR_V0300_SampleB_020125_20210211.hpr
[[ -x $BENCH ]] || { echo "no $BENCH: build first" >&2; exit 2; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen

cp "$SAMPLE" "$WORK/AsIs.hpr"
python3 - "$SAMPLE" "$WORK" <<'PY'
import re, sys
src, work = sys.argv[1], sys.argv[2]
text = open(src, encoding='utf-8', newline='').read()
a = text.index('<Stem>'); b = text.index('</Stem>', a)
for name, lat, lon in (('S80E46', '-79.99', '46.5'), ('N30E15', '30', '15'), ('N50E15', '50', '15'), ('N64E25', '63.8', '25')):
    stem = re.sub(r'(<Latitude[^>]*>)[^<]*(</Latitude>)', lambda m: m.group(1) + lat + m.group(2), text[a:b])
    stem = re.sub(r'(<Longitude[^>]*>)[^<]*(</Longitude>)', lambda m: m.group(1) + lon + m.group(2), stem)
    open('%s/Moved_%s.hpr' % (work, name), 'w', encoding='utf-8', newline='').write(text[:a] + stem + text[b:])
PY

fail=0
# run LABEL KIND ARGS...: one timed run; its bench line of KIND (file,
# aggregate, merge, export) in $line.
run() {
  local label=$1 kind=$2; shift 2
  /usr/bin/time -v -o "$WORK/time.txt" timeout 60 "$BENCH" "$@" >"$WORK/out.txt" 2>"$WORK/err.txt"
  local rc=$?
  local secs kb
  secs=$(awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,t,":"); s=0; for(i=1;i<=n;i++) s=s*60+t[i]; print s}' "$WORK/time.txt")
  kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$WORK/time.txt")
  local mb=$(( ${kb:-0} / 1024 ))
  line=$(grep -E "^$kind[= ]" "$WORK/out.txt" | tail -1)
  printf '%-28s %6.2f s %5d MB rc=%d %s\n' "$label" "${secs:-0}" "$mb" "$rc" "$line"
  if [[ $rc -ne 0 ]] || awk -v s="${secs:-99}" 'BEGIN {exit !(s > 5)}' || (( mb > 1024 )); then
    fail=1
  fi
}

counts() { grep -oE 'stems=[0-9]+ felled=[0-9]+' <<<"$line" | tail -1; }

line=""
run "as it was" file "$WORK/AsIs.hpr"
single=$(counts)
run "as it was, aggregated" aggregate --aggregate "$WORK/AsIs.hpr" "$WORK/AsIs.hpr"
aggregated=$(counts)
for f in "$WORK"/Moved_*.hpr; do
  place=$(basename "$f" .hpr); place=${place#Moved_}
  run "$place open" file "$f"
  [[ $(counts) == "$single" ]] || { echo "  counts differ: $(counts) / $single"; fail=1; }
  run "$place aggregate" aggregate --aggregate "$f" "$WORK/AsIs.hpr"
  [[ $(counts) == "$aggregated" ]] || { echo "  counts differ: $(counts) / $aggregated"; fail=1; }
  run "$place merge" merge --merge "$WORK/merged_$place.hpr" "$f" "$WORK/AsIs.hpr"
  for kind in inv gml tracking text diam shape; do
    run "$place export $kind" export --export "$kind" "$WORK/export_$place" "$f"
  done
done
exit $fail
