#!/usr/bin/env python3
"""Line mode's speed, as a station sees it (Release build; a quiet machine):

  throughput  640 x 480 pictures renamed into the watched folder faster than they can be
              inspected: pictures per second against 1 / takt (the median search time the
              rows record). Target: at least 90 %.
  latency     a picture every 50 ms (20 pictures/s): from the rename to the picture's line on
              standard output (printed right after its row is committed). Target: p99 at most
              the median takt + 20 ms.

    python3 bench/line_bench.py BUILD_DIR [PICTURES]

The pictures are an astronaut photograph of scikit-image (Debian's python3-skimage) put on a
640 x 480 canvas and moved by a few pixels, made once into a scratch folder.
"""
import json
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import numpy as np
import skimage.data
import skimage.io

WIDTH, HEIGHT = 640, 480
SHIFTS = [(0, 0), (3, -2), (-4, 5), (6, 1), (-2, -6), (5, 4)]


def make_pictures(folder):
    astronaut = skimage.data.astronaut()[::-1, :, :][40:440, 60:520]  # 400 x 460, turned upside down
    paths = []
    for i, (dx, dy) in enumerate(SHIFTS):
        canvas = np.full((HEIGHT, WIDTH, 3), 90, dtype=np.uint8)
        top, left = 40 + dy, 90 + dx
        canvas[top:top + astronaut.shape[0], left:left + astronaut.shape[1]] = astronaut
        path = os.path.join(folder, f"part{i}.png")
        skimage.io.imsave(path, canvas, check_contrast=False)
        paths.append(path)
    return paths


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, int(round(share * len(ordered) + 0.5)) - 1))]


class Line:
    """kensa-cli line on a folder, its lines timestamped as they are printed."""

    def __init__(self, cli, recipe, folder, database, count):
        self.printed = {}
        self.process = subprocess.Popen([cli, "line", "--recipe", recipe, "--watch", folder, "--db", database,
                                         "--max-pictures", str(count)], stdout=subprocess.PIPE, text=True)
        self.reader = threading.Thread(target=self._read)
        self.reader.start()

    def _read(self):
        for text in self.process.stdout:
            self.printed[json.loads(text)["source"]] = time.monotonic()

    def wait(self):
        self.process.wait(timeout=600)
        self.reader.join()


def takts(database):
    with sqlite3.connect(database) as db:
        return [t for (t,) in db.execute("SELECT takt_s FROM inspections WHERE takt_s IS NOT NULL")]


def run(cli, recipe, pictures, work, count, interval_s):
    folder = tempfile.mkdtemp(dir=work)
    database = os.path.join(work, f"line-{interval_s}.sqlite")
    line = Line(cli, recipe, folder, database, count)
    time.sleep(0.5)
    renamed = {}
    start = time.monotonic()
    for i in range(count):
        source = pictures[i % len(pictures)]
        staged = os.path.join(folder, f".{i}.png.part")
        shutil.copyfile(source, staged)
        target = os.path.join(folder, f"p{i:05d}.png")
        if interval_s:
            time.sleep(max(0.0, start + i * interval_s - time.monotonic()))
        os.rename(staged, target)
        renamed[target] = time.monotonic()
    line.wait()
    latencies = [line.printed[t] - renamed[t] for t in renamed]
    span = max(line.printed.values()) - min(renamed.values())
    return takts(database), latencies, span


def main():
    build = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 400
    cli = os.path.join(build, "cli", "kensa-cli")
    with tempfile.TemporaryDirectory() as work:
        pictures = make_pictures(work)
        recipe = os.path.join(work, "part.kensa")
        subprocess.run([cli, "register", "--reference", pictures[0], "--window", "160,120", "--frame-corners",
                        "110,60,200,130", "--output", recipe], check=True, capture_output=True)
        measured, _, span = run(cli, recipe, pictures, work, count, 0.0)
        takt = statistics.median(measured)
        rate = count / span
        print(f"throughput: {rate:.1f} pictures/s with pictures arriving faster; 1 / takt = {1 / takt:.1f} "
              f"(takt median {takt * 1000:.2f} ms, mean {statistics.mean(measured) * 1000:.2f} ms): "
              f"{100 * rate * takt:.0f} %")
        measured, latencies, _ = run(cli, recipe, pictures, work, count, 0.05)
        takt = statistics.median(measured)
        p50, p99 = percentile(latencies, 0.5), percentile(latencies, 0.99)
        print(f"latency at 20 pictures/s: p50 {p50 * 1000:.1f} ms, p99 {p99 * 1000:.1f} ms "
              f"(takt {takt * 1000:.2f} ms; target p99 <= {takt * 1000 + 20:.1f} ms)")


if __name__ == "__main__":
    main()
