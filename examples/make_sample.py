#!/usr/bin/env python3
"""Writes examples/survey-sample.dxf: a small, deterministic survey drawing.

An R2000 (AC1015) ASCII DXF with HEADER, TABLES (LAYER), BLOCKS, ENTITIES and OBJECTS,
entity handles and subclass markers, as CAD programs write it:

- survey points (POINT) on a jittered grid over a hill, X about 500000, Y about 5000000;
- contour lines (LWPOLYLINE) of that hill, with their elevation in group 38, one of them
  closed, and a traverse line without elevation;
- a breakline as a 2D POLYLINE with VERTEX entities and a SEQEND.

Usage: python3 examples/make_sample.py [OUTPUT] [--seed N] [--columns N] [--rows N]
"""

import argparse
import math
import os
import random

ORIGIN_X = 500000.0
ORIGIN_Y = 5000000.0
WIDTH = 600.0
HEIGHT = 450.0

# The hill: Z = BASE + PEAK * exp(-((dx / SX)^2 + (dy / SY)^2)), so contours are ellipses.
HILL_X = ORIGIN_X + 310.0
HILL_Y = ORIGIN_Y + 230.0
BASE = 240.0
PEAK = 60.0
SX = 220.0
SY = 160.0


def terrain(x, y):
    dx = (x - HILL_X) / SX
    dy = (y - HILL_Y) / SY
    return BASE + PEAK * math.exp(-(dx * dx + dy * dy))


def contour(z, steps):
    """The ellipse where the hill has height z, as (x, y) pairs counter-clockwise."""
    k = math.sqrt(math.log(PEAK / (z - BASE)))
    return [(HILL_X + SX * k * math.cos(2 * math.pi * i / steps),
             HILL_Y + SY * k * math.sin(2 * math.pi * i / steps)) for i in range(steps)]


def inside(p):
    return ORIGIN_X <= p[0] <= ORIGIN_X + WIDTH and ORIGIN_Y <= p[1] <= ORIGIN_Y + HEIGHT


class Writer:
    def __init__(self):
        self.lines = []
        self.next_handle = 0x20

    def pair(self, code, value):
        self.lines.append("%3d" % code)
        self.lines.append(value if isinstance(value, str) else "%.3f" % value)

    def handle(self):
        h = "%X" % self.next_handle
        self.next_handle += 1
        return h

    def entity_head(self, name, layer, owner="1F"):
        handle = self.handle()
        self.pair(0, name)
        self.pair(5, handle)
        self.pair(330, owner)
        self.pair(100, "AcDbEntity")
        self.pair(8, layer)
        return handle


LAYERS = [  # name, colour
    ("0", "7"),
    ("SURVEY_POINTS", "1"),
    ("CONTOURS", "3"),
    ("CONTOURS_INDEX", "5"),
    ("BREAKLINES", "6"),
    ("TRAVERSE", "2"),
]


def header(w, extmin, extmax):
    w.pair(0, "SECTION")
    w.pair(2, "HEADER")
    w.pair(9, "$ACADVER")
    w.pair(1, "AC1015")
    w.pair(9, "$INSBASE")
    for code, v in ((10, 0.0), (20, 0.0), (30, 0.0)):
        w.pair(code, v)
    w.pair(9, "$EXTMIN")
    for code, v in zip((10, 20, 30), extmin):
        w.pair(code, v)
    w.pair(9, "$EXTMAX")
    for code, v in zip((10, 20, 30), extmax):
        w.pair(code, v)
    w.pair(9, "$INSUNITS")
    w.pair(70, "6")
    w.pair(9, "$HANDSEED")
    w.pair(5, "FFFF")
    w.pair(0, "ENDSEC")


def tables(w):
    w.pair(0, "SECTION")
    w.pair(2, "TABLES")
    w.pair(0, "TABLE")
    w.pair(2, "LAYER")
    w.pair(5, "2")
    w.pair(330, "0")
    w.pair(100, "AcDbSymbolTable")
    w.pair(70, str(len(LAYERS)))
    for name, colour in LAYERS:
        w.pair(0, "LAYER")
        w.pair(5, w.handle())
        w.pair(330, "2")
        w.pair(100, "AcDbSymbolTableRecord")
        w.pair(100, "AcDbLayerTableRecord")
        w.pair(2, name)
        w.pair(70, "0")
        w.pair(62, colour)
        w.pair(6, "CONTINUOUS")
    w.pair(0, "ENDTAB")
    w.pair(0, "ENDSEC")


def blocks(w):
    w.pair(0, "SECTION")
    w.pair(2, "BLOCKS")
    for name, owner in (("*Model_Space", "1F"), ("*Paper_Space", "1E")):
        w.pair(0, "BLOCK")
        w.pair(5, w.handle())
        w.pair(330, owner)
        w.pair(100, "AcDbEntity")
        w.pair(8, "0")
        w.pair(100, "AcDbBlockBegin")
        w.pair(2, name)
        w.pair(70, "0")
        for code in (10, 20, 30):
            w.pair(code, 0.0)
        w.pair(3, name)
        w.pair(1, "")
        w.pair(0, "ENDBLK")
        w.pair(5, w.handle())
        w.pair(330, owner)
        w.pair(100, "AcDbEntity")
        w.pair(8, "0")
        w.pair(100, "AcDbBlockEnd")
    w.pair(0, "ENDSEC")


def lwpolyline(w, layer, vertices, elevation=None, closed=False):
    w.entity_head("LWPOLYLINE", layer)
    w.pair(100, "AcDbPolyline")
    w.pair(90, str(len(vertices)))
    w.pair(70, "1" if closed else "0")
    w.pair(43, 0.0)
    if elevation is not None:
        w.pair(38, elevation)
    for x, y in vertices:
        w.pair(10, x)
        w.pair(20, y)


def polyline_2d(w, layer, vertices, elevation):
    owner = w.entity_head("POLYLINE", layer)
    w.pair(100, "AcDb2dPolyline")
    w.pair(66, "1")
    w.pair(10, 0.0)
    w.pair(20, 0.0)
    w.pair(30, elevation)
    w.pair(70, "0")
    for x, y in vertices:
        w.entity_head("VERTEX", layer, owner)
        w.pair(100, "AcDbVertex")
        w.pair(100, "AcDb2dVertex")
        w.pair(10, x)
        w.pair(20, y)
        w.pair(30, 0.0)
    w.entity_head("SEQEND", layer, owner)


def entities(w, points):
    w.pair(0, "SECTION")
    w.pair(2, "ENTITIES")
    for x, y, z in points:
        w.entity_head("POINT", "SURVEY_POINTS")
        w.pair(100, "AcDbPoint")
        w.pair(10, x)
        w.pair(20, y)
        w.pair(30, z)

    # Contours every 10 m; the lowest runs out of the surveyed area and is cut there.
    for z in (250.0, 260.0, 270.0, 280.0, 290.0):
        ring = contour(z, 48)
        if not all(inside(p) for p in ring):
            start = next(i for i, p in enumerate(ring) if not inside(p) and inside(ring[(i + 1) % len(ring)]))
            ring = ring[start + 1:] + ring[:start + 1]
            ring = [p for p in ring if inside(p)]
            lwpolyline(w, "CONTOURS", ring, elevation=z)
        elif z == 270.0:
            lwpolyline(w, "CONTOURS_INDEX", ring, elevation=z, closed=True)
        else:
            # Written open, with the first vertex repeated at the end.
            lwpolyline(w, "CONTOURS", ring + ring[:1], elevation=z)

    # A traverse line measured in plan only: no elevation.
    traverse = [(ORIGIN_X + 20.0, ORIGIN_Y + 15.0), (ORIGIN_X + 210.0, ORIGIN_Y + 40.0),
                (ORIGIN_X + 420.0, ORIGIN_Y + 25.0), (ORIGIN_X + 585.0, ORIGIN_Y + 60.0)]
    lwpolyline(w, "TRAVERSE", traverse)

    # A breakline along the ridge at the height of the crest.
    ridge = [(HILL_X - 120.0 + 30.0 * i, HILL_Y - 40.0 + 10.0 * i) for i in range(9)]
    polyline_2d(w, "BREAKLINES", ridge, round(terrain(HILL_X, HILL_Y) - 5.0, 3))
    w.pair(0, "ENDSEC")


def objects(w):
    w.pair(0, "SECTION")
    w.pair(2, "OBJECTS")
    w.pair(0, "DICTIONARY")
    w.pair(5, "C")
    w.pair(330, "0")
    w.pair(100, "AcDbDictionary")
    w.pair(281, "1")
    w.pair(0, "ENDSEC")


def survey_points(rng, columns, rows):
    points = []
    dx = WIDTH / columns
    dy = HEIGHT / rows
    for j in range(rows):
        for i in range(columns):
            x = ORIGIN_X + (i + 0.5 + rng.uniform(-0.35, 0.35)) * dx
            y = ORIGIN_Y + (j + 0.5 + rng.uniform(-0.35, 0.35)) * dy
            z = terrain(x, y) + rng.gauss(0.0, 0.05)
            points.append((round(x, 3), round(y, 3), round(z, 3)))
    return points


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Write the survey sample DXF.")
    parser.add_argument("output", nargs="?", default=os.path.join(here, "survey-sample.dxf"))
    parser.add_argument("--seed", type=int, default=20240611)
    parser.add_argument("--columns", type=int, default=20)
    parser.add_argument("--rows", type=int, default=15)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    points = survey_points(rng, args.columns, args.rows)
    zs = [p[2] for p in points]
    w = Writer()
    header(w, (ORIGIN_X, ORIGIN_Y, min(zs)), (ORIGIN_X + WIDTH, ORIGIN_Y + HEIGHT, max(zs)))
    tables(w)
    blocks(w)
    entities(w, points)
    objects(w)
    w.pair(0, "EOF")
    with open(args.output, "w", newline="\n", encoding="ascii") as f:
        f.write("\n".join(w.lines) + "\n")


if __name__ == "__main__":
    main()
