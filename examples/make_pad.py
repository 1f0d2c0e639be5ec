#!/usr/bin/env python3
"""Writes examples/pad-design.dxf: a design surface to measure against the survey sample.

A building pad on the flank of the sample's hill: a rectangle 300 m by 180 m turned 20
degrees, falling 1 % along its length from 283 m to 280 m, with a pond cut out of it. The
design heights are POINTs (layer PAD_POINTS) on a 30 m grid and at every corner of the pad's
outline and of the pond; the outline and the pond are closed LWPOLYLINEs on layer
PAD_OUTLINE, whose corners weld to those points, so that

    varnelo-cli volume examples/pad-design.dxf --base examples/survey-sample.dxf \\
        --boundary PAD_OUTLINE

measures the earthworks of the pad without the pond (fill where the pad lies above the
ground, cut where below).

Usage: python3 examples/make_pad.py [OUTPUT]
"""

import math
import os
import sys

import make_sample as sample

CENTRE_X = 500330.0
CENTRE_Y = 5000200.0
HALF_LENGTH = 150.0
HALF_WIDTH = 90.0
ANGLE = math.radians(20.0)
TOP = 283.0
FALL = 0.01  # per metre along the length
POND_X = 500250.0
POND_Y = 5000185.0
POND_RADIUS = 35.0


def place(u, v):
    """The plan position of (u, v) in the pad's own axes: u along its length, v across."""
    c, s = math.cos(ANGLE), math.sin(ANGLE)
    return (CENTRE_X + u * c - v * s, CENTRE_Y + u * s + v * c)


def design(x, y):
    c, s = math.cos(ANGLE), math.sin(ANGLE)
    u = (x - CENTRE_X) * c + (y - CENTRE_Y) * s
    return TOP - FALL * (u + HALF_LENGTH)


def rounded(p):
    return (round(p[0], 3), round(p[1], 3))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "pad-design.dxf")
    outline = [rounded(place(u, v)) for u, v in
               ((-HALF_LENGTH, -HALF_WIDTH), (HALF_LENGTH, -HALF_WIDTH), (HALF_LENGTH, HALF_WIDTH),
                (-HALF_LENGTH, HALF_WIDTH))]
    pond = [rounded((POND_X + POND_RADIUS * math.cos(2 * math.pi * i / 6),
                     POND_Y + POND_RADIUS * math.sin(2 * math.pi * i / 6))) for i in range(6)]
    plan = list(outline) + pond
    for i in range(1, 10):
        for j in range(1, 6):
            p = rounded(place(-HALF_LENGTH + 30.0 * i, -HALF_WIDTH + 30.0 * j))
            if math.hypot(p[0] - POND_X, p[1] - POND_Y) > POND_RADIUS + 5.0:
                plan.append(p)
    points = [(x, y, round(design(x, y), 3)) for x, y in plan]

    sample.LAYERS = [("0", "7"), ("PAD_POINTS", "1"), ("PAD_OUTLINE", "3")]
    w = sample.Writer()
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    zs = [p[2] for p in points]
    sample.header(w, (min(xs), min(ys), min(zs)), (max(xs), max(ys), max(zs)))
    sample.tables(w)
    sample.blocks(w)
    w.pair(0, "SECTION")
    w.pair(2, "ENTITIES")
    for x, y, z in points:
        w.entity_head("POINT", "PAD_POINTS")
        w.pair(100, "AcDbPoint")
        w.pair(10, x)
        w.pair(20, y)
        w.pair(30, z)
    sample.lwpolyline(w, "PAD_OUTLINE", outline, elevation=TOP, closed=True)
    sample.lwpolyline(w, "PAD_OUTLINE", pond, elevation=TOP, closed=True)
    w.pair(0, "ENDSEC")
    sample.objects(w)
    w.pair(0, "EOF")
    with open(output, "w", newline="\n", encoding="ascii") as f:
        f.write("\n".join(w.lines) + "\n")


if __name__ == "__main__":
    main()
