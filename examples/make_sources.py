#!/usr/bin/env python3
"""Writes the sample survey in the other sources the load reads, beside survey-sample.dxf:

- examples/survey-shots.csv: the drawing's points as a total-station export (point number,
  northing, easting, elevation, code) with a header line;
- examples/survey-cloud.las: a small LAS 1.2 point cloud (point format 1) of the same hill,
  ground points (class 2) on a 10 m lattice and a few tree points (class 5) above them, one
  of them flagged withheld.

The points come from the drawing itself, so run make_sample.py first when it changes.

Usage: python3 examples/make_sources.py
"""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def drawing_points(path):
    """The POINT entities of the sample drawing, in file order."""
    lines = [line.strip() for line in open(path, encoding="ascii")]
    points = []
    i = 0
    while i < len(lines) - 1:
        if lines[i] == "0" and lines[i + 1] == "POINT":
            groups = {}
            j = i + 2
            while lines[j] != "0":
                groups[lines[j]] = lines[j + 1]
                j += 2
            points.append((groups["10"], groups["20"], groups["30"]))
            i = j
        else:
            i += 1
    return points


def write_csv(points, path):
    with open(path, "w", encoding="ascii", newline="\r\n") as out:
        out.write("Point,Northing,Easting,Elevation,Code\n")
        for number, (x, y, z) in enumerate(points, start=1):
            out.write(f"{number},{y},{x},{z},TOPO\n")


def terrain(x, y):
    dx = (x - 500310.0) / 220.0
    dy = (y - 5000230.0) / 160.0
    return 240.0 + 60.0 * math.exp(-(dx * dx + dy * dy))


def write_las(path):
    scale = 0.001
    offset = (500000.0, 5000000.0, 0.0)
    records = []  # (x, y, z, classification, withheld)
    for row in range(46):
        for column in range(61):
            x = 500000.0 + column * 10.0
            y = 5000000.0 + row * 10.0
            records.append((x, y, terrain(x, y), 2, False))
    for k in range(12):
        x = 500100.0 + 35.0 * k + 5.0
        y = 5000120.0 + 17.0 * k + 5.0
        records.append((x, y, terrain(x, y) + 12.0, 5, k == 0))
    xs = [r[0] for r in records]
    ys = [r[1] for r in records]
    zs = [r[2] for r in records]
    header_size = 227
    header = bytearray(header_size)
    header[0:4] = b"LASF"
    struct.pack_into("<BB", header, 24, 1, 2)  # version 1.2
    header[26:58] = b"Varnelo sample".ljust(32, b"\0")
    header[58:90] = b"make_sources.py".ljust(32, b"\0")
    struct.pack_into("<HH", header, 90, 1, 2026)  # creation day, year
    struct.pack_into("<HIIBHI", header, 94, header_size, header_size, 0, 1, 28, len(records))
    counts = [0] * 5
    counts[0] = len(records)
    struct.pack_into("<5I", header, 111, *counts)
    struct.pack_into("<3d", header, 131, scale, scale, scale)
    struct.pack_into("<3d", header, 155, *offset)
    struct.pack_into("<6d", header, 179, max(xs), min(xs), max(ys), min(ys), max(zs), min(zs))
    with open(path, "wb") as out:
        out.write(header)
        for x, y, z, classification, withheld in records:
            ix = round((x - offset[0]) / scale)
            iy = round((y - offset[1]) / scale)
            iz = round((z - offset[2]) / scale)
            flags = classification | (0x80 if withheld else 0)
            out.write(struct.pack("<iiiHBBbBHd", ix, iy, iz, 0, 0x09, flags, 0, 0, 1, 0.0))


def main():
    points = drawing_points(os.path.join(HERE, "survey-sample.dxf"))
    write_csv(points, os.path.join(HERE, "survey-shots.csv"))
    write_las(os.path.join(HERE, "survey-cloud.las"))


if __name__ == "__main__":
    main()
