#!/usr/bin/python3
"""What Python adds to an inspection: the time inspector.inspect(picture) takes in Python minus
the time the same kensa::Inspector::UsePicture + Inspect take in C++ alone (timed inside the
module by kensa._kensa._native_inspect_seconds). Not part of ctest.

    cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
    cmake --build build-release -j6 --target kensa_python
    PYTHONPATH=build-release/python /usr/bin/python3 bench/python_overhead.py [--rounds N] [--threads T]

Each round times one call from Python and one in C++ right after it, on the same inspector and
picture; the figures are medians over the rounds:
  Python, C++     the whole call
  overhead        median(Python) - median(C++)
  outside search  the same for the time each call spends outside the search (the call less its
                  takt time, which the report gives): the search's own ups and downs, which on a
                  busy machine are larger than the overhead, cancel out within each call
The overhead includes copying the NumPy array into the inspector's picture (a C++ caller
hands over a picture already made).
"""
import argparse
import pathlib
import statistics
import time

import numpy as np
import skimage.color
import skimage.io

import kensa
from kensa import _kensa

BATCH = pathlib.Path(__file__).resolve().parents[1] / "tests" / "data" / "batch"

# (name, reference, window, drag, picture): runs of tests/data/batch/runs.txt
SCENES = [
    ("astro, size class 1", "astro_ref.png", (40, 30), (100, 80, 180, 120), "astro_turn6.png"),
    ("camera, size class 2", "camera_ref.png", (0, 0), (100, 100, 220, 140), "camera_turn180.png"),
    ("tall, size class 2", "tall_ref.png", (8, 100), (90, 100, 210, 130), "tall_moved.png"),
]


def read_rgb(name):
    rgb = skimage.io.imread(BATCH / name)
    return skimage.color.gray2rgb(rgb) if rgb.ndim == 2 else rgb


def measure(inspector, picture, rounds):
    """Medians in seconds: the Python call, the C++ call, and the time of each outside its search."""
    python, native, python_outside, native_outside = [], [], [], []
    for _ in range(rounds):
        start = time.perf_counter()
        report = inspector.inspect(picture)
        python.append(time.perf_counter() - start)
        python_outside.append(python[-1] - report.takt_s)
        ((total, search),) = _kensa._native_inspect_seconds(inspector, picture, 1)
        native.append(total)
        native_outside.append(total - search)
    return [statistics.median(times) for times in (python, native, python_outside, native_outside)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=400, help="rounds per scene and layout (default 400)")
    parser.add_argument("--threads", type=int, default=0, help="search threads (default 0: one per core)")
    args = parser.parse_args()

    print(f"kensa {kensa.__version__}, {args.rounds} rounds, threads={args.threads}; medians in ms")
    print(f"{'scene':22} {'picture':20} {'Python':>8} {'C++':>8} {'overhead':>9}   "
          f"{'outside search: Python':>22} {'C++':>6} {'overhead':>9}")
    for name, reference, window, drag, part in SCENES:
        inspector = kensa.Inspector(threads=args.threads)
        inspector.register(read_rgb(reference)[..., ::-1], window=window, drag=drag)
        rgb = read_rgb(part)
        layouts = [("BGR, contiguous", np.ascontiguousarray(rgb[..., ::-1])), ("rgb[..., ::-1] view", rgb[..., ::-1])]
        for layout, picture in layouts:
            for _ in range(10):  # warm caches and helper threads
                inspector.inspect(picture)
            python, native, python_outside, native_outside = measure(inspector, picture, args.rounds)
            print(f"{name:22} {layout:20} {python * 1e3:8.3f} {native * 1e3:8.3f} {(python - native) * 1e3:9.3f}   "
                  f"{python_outside * 1e3:22.3f} {native_outside * 1e3:6.3f} "
                  f"{(python_outside - native_outside) * 1e3:9.3f}")


if __name__ == "__main__":
    main()
