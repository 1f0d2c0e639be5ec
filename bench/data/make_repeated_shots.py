#!/usr/bin/env python3
"""Writes a DXF of survey stations each shot many times: every position repeated exactly.

A GNSS receiver logging many epochs on a station gives the same position again and again.
The positions are uniform random over a square at UTM-like coordinates (X about 500000,
Y about 5000000); each one is written COPIES times in a row, the k-th copy (k = 0, 1, ...)
with height k mod 50. With --distinct N the file instead holds N distinct uniform random
points over the same square: the build of as many points without repeats, to compare with.

The default drawing (seed 8, 40 pairs drawn and discarded first, 100 positions x 300 copies)
is one whose TIN build with welding off once ran for minutes.

Usage: python3 bench/data/make_repeated_shots.py OUTPUT [--positions N] [--copies N]
       [--size M] [--seed N] [--discard N] [--distinct N]
"""

import argparse
import random

X0 = 500000.0
Y0 = 5000000.0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("output")
    ap.add_argument("--positions", type=int, default=100)
    ap.add_argument("--copies", type=int, default=300)
    ap.add_argument("--size", type=float, default=1000.0)
    ap.add_argument("--seed", type=int, default=8)
    ap.add_argument("--discard", type=int, default=40, help="pairs drawn and thrown away first")
    ap.add_argument("--distinct", type=int, default=0, help="write this many distinct points instead")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    for _ in range(args.discard):
        rng.uniform(0.0, args.size)
        rng.uniform(0.0, args.size)
    points = []
    if args.distinct > 0:
        for _ in range(args.distinct):
            x = X0 + rng.uniform(0.0, args.size)
            y = Y0 + rng.uniform(0.0, args.size)
            points.append((x, y, rng.uniform(0.0, 50.0)))
    else:
        for _ in range(args.positions):
            x = X0 + rng.uniform(0.0, args.size)
            y = Y0 + rng.uniform(0.0, args.size)
            points += [(x, y, float(k % 50)) for k in range(args.copies)]
    out = ["0", "SECTION", "2", "ENTITIES"]
    for x, y, z in points:
        out += ["0", "POINT", "100", "AcDbEntity", "8", "SHOTS", "100", "AcDbPoint",
                "10", "%.3f" % x, "20", "%.3f" % y, "30", "%.3f" % z]
    out += ["0", "ENDSEC", "0", "EOF"]
    with open(args.output, "w", newline="\r\n") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
