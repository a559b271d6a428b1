"""python/examples/inspect_parts.py, the README's example, on the batch's pictures."""
import os
import subprocess
import sys

import pytest
from conftest import BATCH, ROOT

EXAMPLE = ROOT / "python" / "examples" / "inspect_parts.py"


@pytest.mark.parametrize("parts, status, output", [
    (["astro_moved.png", "astro_turn6.png"], 0,
     "astro_moved.png: OK  judgement 100  centre 187.000, 125.000  tilt 0.000 degrees\n"
     "astro_turn6.png: OK  judgement 99  centre 181.149, 127.964  tilt 6.007 degrees\n"),
    (["astro_brick.png", "astro_turn90.png"], 3,
     "astro_brick.png: NG\n"
     "astro_turn90.png: OK  judgement 100  centre 210.000, 120.000  tilt 90.000 degrees\n"),
    (["astro_brick.png", "camera_ref.png"], 1,
     "astro_brick.png: NG\n"
     "camera_ref.png: the picture is 320 x 240 pixels, the reference 400 x 300\n"),
])
def test_the_example_inspects_the_parts(parts, status, output):
    done = subprocess.run([sys.executable, str(EXAMPLE), "astro_ref.png", *parts], cwd=BATCH,
                          capture_output=True, text=True, env=dict(os.environ), timeout=120)
    assert (done.returncode, done.stdout, done.stderr) == (status, output, "")


def test_the_example_says_why_it_cannot_register():
    done = subprocess.run([sys.executable, str(EXAMPLE), "camera_ref.png", "camera_moved.png"], cwd=BATCH,
                          capture_output=True, text=True, env=dict(os.environ), timeout=120)
    assert (done.returncode, done.stdout, done.stderr) == (
        1, "", "camera_ref.png: a 320 x 240 reference window at (40, 30) leaves the 320 x 240 picture\n")
