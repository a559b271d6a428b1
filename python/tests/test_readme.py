"""The README's Python example, taken from the README's text and run as written on the batch's
pictures, so that the two cannot drift apart."""
import os
import re
import subprocess
import sys

from conftest import BATCH, ROOT


def test_the_readme_example_runs_as_written(tmp_path):
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    example = re.search(r"```python\n(# inspect_parts\.py.*?)```", readme, re.S)
    assert example, "README.md has no ```python block starting with # inspect_parts.py"
    script = tmp_path / "inspect_parts.py"
    script.write_text(example.group(1), encoding="utf-8")
    pictures = [str(BATCH / name) for name in ("astro_ref.png", "astro_turn6.png", "astro_brick.png", "camera_ref.png")]
    done = subprocess.run([sys.executable, str(script), *pictures], cwd=tmp_path, capture_output=True, text=True,
                          env=dict(os.environ))
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0].startswith("<kensa.InspectionReport") and " OK judgement=99 " in lines[0]
    assert lines[1].startswith("  centre (181.149")
    assert " NG " in lines[2]
    assert lines[3].endswith("the picture is 320 x 240 pixels, the reference 400 x 300")
    assert (tmp_path / "part.kensa").exists()
