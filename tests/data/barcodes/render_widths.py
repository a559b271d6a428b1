#!/usr/bin/env python3
"""Renders the bar/space succession that GNU barcode writes into its EPS output as a PGM.

usage: render_widths.py EPS NARROW WIDE HEIGHT OUT.pgm

The EPS comment line lists element widths, space first: 1 narrow, 3 wide (0 an empty space).
Each narrow element becomes NARROW pixels and each wide one WIDE pixels, black on white.
"""
import sys

def succession(eps_path):
    with open(eps_path) as f:
        lines = f.read().splitlines()
    for i, line in enumerate(lines):
        if "space/bar succession" in line:
            return lines[i + 1].lstrip("% ").strip()
    raise SystemExit(f"{eps_path}: no bar/space succession found")

def main():
    eps, narrow, wide, height, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
    pixels = {"0": 0, "1": narrow, "3": wide}
    row = []
    for i, digit in enumerate(succession(eps)):
        row += [255 if i % 2 == 0 else 0] * pixels[digit]  # even positions are spaces
    with open(out, "wb") as f:
        f.write(f"P5\n{len(row)} {height}\n255\n".encode())
        f.write(bytes(row) * height)

main()
