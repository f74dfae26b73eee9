#!/usr/bin/env python3
"""Draws the 300 x 706 overview map of Sweden of the file-information tab
(src/reports/SwedenMap.png) from the GSHHG coastlines and national borders
(low resolution) as GMT ships them in Debian's gmt-gshhg-low.

Pixel (x, y) of the picture is the SWEREF 99 TM point
    easting  = 262599  + x / 0.000461121040584185
    northing = 7661289 - y / 0.0004603377590205485
so that the object marker's placement formula lands on the right place.

Needs: gmt, gmt-gshhg-low, gdal-bin (gdaltransform). Run from anywhere:
    python3 scripts/make-sweden-map.py OUT.png
"""
import os, struct, subprocess, sys, tempfile, zlib

W, H = 300, 706
KX, KY = 0.000461121040584185, 0.0004603377590205485
E0, N0 = 262599.0, 7661289.0
SWEREF = "+proj=utm +zone=33 +ellps=GRS80 +towgs84=0,0,0 +units=m +no_defs"
LONLAT = "+proj=longlat +ellps=GRS80 +towgs84=0,0,0 +no_defs"
REGION = "-R2/34/53/72"

SEA, LAND, SWEDEN, LINE, BORDER = (214, 234, 248), (228, 228, 222), (250, 236, 180), (70, 110, 150), (150, 60, 60)


def run(args, text=None):
    return subprocess.run(args, input=text, capture_output=True, text=True, check=True).stdout


def transform(src, dst, pts):
    out = run(["gdaltransform", "-s_srs", src, "-t_srs", dst], "".join(f"{a} {b}\n" for a, b in pts))
    return [tuple(map(float, l.split()[:2])) for l in out.splitlines() if l.strip()]


def lines(kind):
    # Level 1 only: the sea shore, not the lakes (those show as water).
    out = run(["gmt", "coast", REGION, "-Dl", "-A0/1/1", kind, "-M"])
    segs, cur = [], []
    for l in out.splitlines():
        if l.startswith(">"):
            if cur:
                segs.append(cur)
            cur = []
        elif l.strip():
            cur.append(tuple(map(float, l.split()[:2])))
    if cur:
        segs.append(cur)
    return segs


def main(out_png):
    tmp = tempfile.mkdtemp()
    # Land or water at every pixel centre.
    centres = [(E0 + (x + 0.5) / KX, N0 - (y + 0.5) / KY) for y in range(H) for x in range(W)]
    lonlat = transform(SWEREF, LONLAT, centres)
    mask = os.path.join(tmp, "mask.nc")
    run(["gmt", "grdlandmask", REGION, "-I0.01", "-Dl", "-G" + mask])
    pts = os.path.join(tmp, "pts.txt")
    with open(pts, "w") as f:
        f.writelines(f"{a} {b}\n" for a, b in lonlat)
    sampled = run(["gmt", "grdtrack", pts, "-G" + mask]).splitlines()
    land = [float(l.split()[2]) > 0.5 for l in sampled]
    img = [[LAND if land[y * W + x] else SEA for x in range(W)] for y in range(H)]

    def to_px(segs):
        flat = [p for s in segs for p in s]
        xy = transform(LONLAT, SWEREF, flat)
        res, k = [], 0
        for s in segs:
            res.append([((e - E0) * KX, (N0 - n) * KY) for e, n in xy[k:k + len(s)]])
            k += len(s)
        return res

    coast = to_px(lines("-W"))
    border = to_px(lines("-N1"))
    wall = [[False] * W for _ in range(H)]

    def draw(segs, colour):
        for s in segs:
            for (x0, y0), (x1, y1) in zip(s, s[1:]):
                n = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
                for i in range(n + 1):
                    x = int(x0 + (x1 - x0) * i / n)
                    y = int(y0 + (y1 - y0) * i / n)
                    if 0 <= x < W and 0 <= y < H:
                        img[y][x] = colour
                        wall[y][x] = True

    draw(border, BORDER)
    # Sweden: the land reached from inland seeds without crossing a border.
    seeds = [(15.0, 62.0), (18.5, 57.45), (16.6, 56.75), (13.5, 56.0), (20.0, 66.5)]
    for sx, sy in seeds:
        (e, n), = transform(LONLAT, SWEREF, [(sx, sy)])
        stack = [(int((e - E0) * KX), int((N0 - n) * KY))]
        while stack:
            x, y = stack.pop()
            if not (0 <= x < W and 0 <= y < H) or wall[y][x] or img[y][x] != LAND:
                continue
            img[y][x] = SWEDEN
            stack += [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]
    draw(coast, LINE)
    draw(border, BORDER)

    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in img)
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(out_png, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "SwedenMap.png")
