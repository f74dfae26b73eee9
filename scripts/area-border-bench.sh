#!/usr/bin/env bash
# The harvested area of a large generated object (MB megabytes, the stems of
# a real sample spread over tiles) and of a quarter of it, as each way of
# counting gives it and how long each takes; then a border of four rings
# (an outer ring with two holes and an island in one of them) chosen on the
# delimiting tab of the whole file, against a bare parse of it (goal:
# the choice within 0.2 x parse).
# Needs ogr2ogr (gdal-bin) to write the border shapefile.
# Usage: scripts/area-border-bench.sh [BUILD_DIR] [MB]   (build, 100)
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
MB=${2:-100}
BENCH=$BUILD/bench/stemlyx-bench
[[ -x $BENCH ]] || { echo "no $BENCH: build first" >&2; exit 2; }
command -v ogr2ogr >/dev/null || { echo "no ogr2ogr (gdal-bin)" >&2; exit 2; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen

"$BENCH" --make-big "$WORK/Big.hpr" "$MB" >/dev/null || exit 1
"$BENCH" --make-big "$WORK/Quarter.hpr" $(( (MB + 3) / 4 )) >/dev/null || exit 1

for f in Big Quarter; do
  echo "== $f.hpr: $(stat -c %s "$WORK/$f.hpr" | awk '{printf "%.1f", $1 / 1048576}') MB"
  "$BENCH" --area "$WORK/$f.hpr" 2>/dev/null | sed 's/^/  /'
done

# Four rings over the stems' extent in degrees, projected onto SWEREF 99 TM.
python3 - "$WORK/Big.hpr" "$WORK/border.geojson" <<'PY'
import json, re, sys
text = open(sys.argv[1], encoding='utf-8', errors='replace').read()
lat = [float(v) for v in re.findall(r'<Latitude[^>]*>([-0-9.]+)</Latitude>', text)]
lon = [float(v) for v in re.findall(r'<Longitude[^>]*>([-0-9.]+)</Longitude>', text)]
lat = [v for v in lat if v > 1]
lon = [v for v in lon if v > 1]
la0, la1, lo0, lo1 = min(lat), max(lat), min(lon), max(lon)
def box(f0, g0, f1, g1, clockwise):
    pts = [(lo0 + f0 * (lo1 - lo0), la0 + g0 * (la1 - la0)), (lo0 + f0 * (lo1 - lo0), la0 + g1 * (la1 - la0)),
           (lo0 + f1 * (lo1 - lo0), la0 + g1 * (la1 - la0)), (lo0 + f1 * (lo1 - lo0), la0 + g0 * (la1 - la0))]
    if not clockwise:
        pts.reverse()
    return pts + [pts[0]]
outer = box(0.05, 0.05, 0.95, 0.95, False)
holes = [box(0.15, 0.2, 0.45, 0.8, True), box(0.55, 0.3, 0.85, 0.7, True)]
island = box(0.25, 0.4, 0.35, 0.6, False)
geom = {"type": "MultiPolygon", "coordinates": [[outer] + holes, [island]]}
json.dump({"type": "FeatureCollection",
           "features": [{"type": "Feature", "properties": {"id": 1}, "geometry": geom}]}, open(sys.argv[2], 'w'))
PY
ogr2ogr -f "ESRI Shapefile" -t_srs EPSG:3006 "$WORK/border.shp" "$WORK/border.geojson" >/dev/null 2>&1 ||
  { echo "ogr2ogr failed" >&2; exit 1; }
p=$("$BENCH" --parse "$WORK/Big.hpr" 2>/dev/null | sed -n 's/.*parse_ms=\([0-9]*\).*/\1/p' | head -1)
line=$("$BENCH" --border "$WORK/border.shp" 0 "$WORK/Big.hpr" 2>/dev/null | grep '^border=')
ms=$(sed -n 's/.* ms=\([0-9]*\).*/\1/p' <<<"$line")
echo "== four-ring border over Big.hpr"
echo "  $line"
awk -v m="${ms:-0}" -v p="${p:-0}" 'BEGIN {printf "  choice %d ms against a bare parse of %d ms: %.3f x parse (goal <= 0.2)\n", m, p, (p > 0 ? m / p : 0)}'

# The same border read by GDAL: the stems inside it, and those within a
# metre of a ring (which may go either way).
python3 - "$WORK/Big.hpr" "$WORK/stems.geojson" <<'PY'
import json, re, sys
text = open(sys.argv[1], encoding='utf-8', errors='replace').read()
features = []
for k, m in enumerate(re.finditer(r'<Stem>(.*?)</Stem>', text, re.S)):
    la = re.search(r'<Latitude[^>]*>([-0-9.]+)</Latitude>', m.group(1))
    lo = re.search(r'<Longitude[^>]*>([-0-9.]+)</Longitude>', m.group(1))
    if la and lo:
        features.append({"type": "Feature", "properties": {"id": k},
                         "geometry": {"type": "Point", "coordinates": [float(lo.group(1)), float(la.group(1))]}})
json.dump({"type": "FeatureCollection", "features": features}, open(sys.argv[2], 'w'))
PY
ogr2ogr -f GPKG "$WORK/both.gpkg" "$WORK/stems.geojson" -t_srs EPSG:3006 -nln pts >/dev/null 2>&1 &&
  ogr2ogr -update -f GPKG "$WORK/both.gpkg" "$WORK/border.shp" -nln border -nlt MULTIPOLYGON >/dev/null 2>&1 &&
  for q in "ST_Within(p.geom, b.geom)" "ST_Distance(p.geom, ST_Boundary(b.geom)) < 1"; do
    n=$(ogrinfo "$WORK/both.gpkg" -dialect SQLite -sql "SELECT count(*) AS n FROM pts p, border b WHERE $q" 2>/dev/null |
        sed -n 's/.*n (Integer) = //p')
    echo "  GDAL: ${n:-?} stems where $q"
  done
