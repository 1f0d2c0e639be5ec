#!/usr/bin/env python3
"""Writes a survey-like DXF far from the origin: random spot heights plus contour lines.

The contours are traced by marching squares on a regular grid, so each contour vertex
lies exactly on a grid line (x = const or y = const), the way contours exported from a
gridded model look. Spot heights are uniform random points. Coordinates are UTM-like
(X about 500000, Y about 5000000) with three decimals.

Usage: python3 bench/data/make_contour_survey.py OUTPUT [--size M] [--spacing M]
       [--points N] [--interval M] [--seed N]
"""

import argparse
import math
import random

X0 = 500000.0
Y0 = 5000000.0


def terrain(x, y, size):
    u = x / size
    v = y / size
    return (300.0 + 40.0 * math.sin(6.1 * u + 0.3) * math.cos(4.7 * v)
            + 25.0 * math.sin(13.3 * u * v + 1.1) + 10.0 * math.cos(21.0 * u - 17.0 * v))


def trace(size, spacing, interval):
    """Contour polylines as lists of (x, y) with their level; coordinates relative to X0, Y0."""
    n = int(round(size / spacing)) + 1
    z = [[terrain(i * spacing, j * spacing, size) for i in range(n)] for j in range(n)]
    segments = {}  # level -> list of (key, key, point, point)

    def crossing(level, a, b, za, zb, key):
        t = (level - za) / (zb - za)
        return key, (a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]))

    for j in range(n - 1):
        for i in range(n - 1):
            c = [(i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1)]
            zs = [z[q][p] for p, q in c]
            lo, hi = min(zs), max(zs)
            k = math.floor(lo / interval) + 1
            while k * interval < hi:
                level = k * interval
                k += 1
                points = []
                for s in range(4):
                    p, q = c[s], c[(s + 1) % 4]
                    zp, zq = zs[s], zs[(s + 1) % 4]
                    if (zp < level) != (zq < level):
                        key = (min(p, q), max(p, q))
                        pos = crossing(level, (p[0] * spacing, p[1] * spacing),
                                       (q[0] * spacing, q[1] * spacing), zp, zq, key)
                        points.append(pos)
                for s in range(0, len(points) - 1, 2):
                    segments.setdefault(level, []).append((points[s], points[s + 1]))
    lines = []
    for level, segs in segments.items():
        ends = {}
        for idx, (a, b) in enumerate(segs):
            ends.setdefault(a[0], []).append(idx)
            ends.setdefault(b[0], []).append(idx)
        used = [False] * len(segs)
        for start in range(len(segs)):
            if used[start]:
                continue
            used[start] = True
            a, b = segs[start]
            chain = [a, b]
            for direction in (1, 0):
                while True:
                    tip = chain[-1] if direction else chain[0]
                    nxt = next((s for s in ends[tip[0]] if not used[s]), None)
                    if nxt is None:
                        break
                    used[nxt] = True
                    p, q = segs[nxt]
                    other = q if p[0] == tip[0] else p
                    if direction:
                        chain.append(other)
                    else:
                        chain.insert(0, other)
            lines.append((level, [pt for _, pt in chain]))
    return lines


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("output")
    ap.add_argument("--size", type=float, default=10000.0)
    ap.add_argument("--spacing", type=float, default=10.0)
    ap.add_argument("--points", type=int, default=200000)
    ap.add_argument("--interval", type=float, default=2.0)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    out = ["0", "SECTION", "2", "ENTITIES"]
    for _ in range(args.points):
        x = rng.uniform(0.0, args.size)
        y = rng.uniform(0.0, args.size)
        out += ["0", "POINT", "100", "AcDbEntity", "8", "SPOTS", "100", "AcDbPoint",
                "10", "%.3f" % (X0 + x), "20", "%.3f" % (Y0 + y), "30", "%.3f" % terrain(x, y, args.size)]
    for level, pts in trace(args.size, args.spacing, args.interval):
        out += ["0", "LWPOLYLINE", "100", "AcDbEntity", "8", "CONTOURS", "100", "AcDbPolyline",
                "90", str(len(pts)), "70", "0", "38", "%.3f" % level]
        for x, y in pts:
            out += ["10", "%.3f" % (X0 + x), "20", "%.3f" % (Y0 + y)]
    out += ["0", "ENDSEC", "0", "EOF"]
    with open(args.output, "w", newline="\r\n") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
