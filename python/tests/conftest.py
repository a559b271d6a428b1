"""What the module's tests share: the pictures of tests/data, the batch of
tests/data/batch/runs.txt with its golden lines, and kensa-cli to compare with.

Run through ctest (which sets PYTHONPATH to the built package, KENSA_TEST_DATA and KENSA_CLI),
or by hand from the repository root:
    PYTHONPATH=build/python /usr/bin/python3 -m pytest python/tests
"""
import dataclasses
import functools
import json
import os
import pathlib
import subprocess

import pytest
import skimage.color
import skimage.io

import kensa

ROOT = pathlib.Path(__file__).resolve().parents[2]
DATA = pathlib.Path(os.environ.get("KENSA_TEST_DATA", ROOT / "tests" / "data"))
BATCH = DATA / "batch"


@functools.lru_cache(maxsize=None)
def _rgb(path):
    rgb = skimage.io.imread(path)
    if rgb.ndim == 2:
        rgb = skimage.color.gray2rgb(rgb)
    rgb.flags.writeable = False  # shared between the tests
    return rgb


def read_bgr(name, folder=BATCH):
    """The picture file `name` read by scikit-image (RGB, a gray file as three equal channels)
    and handed over as a BGR view: rgb[..., ::-1], which is not contiguous."""
    return _rgb(str(folder / name))[..., ::-1]


@dataclasses.dataclass
class Run:
    """One line of runs.txt: a kensa-cli command with its options and pictures."""

    name: str
    command: str  # "inspect" or "barcode"
    options: dict  # "--window": "40,30", ...
    pictures: list

    def args(self):
        """The run's kensa-cli arguments."""
        words = [self.command]
        for option, value in self.options.items():
            words += [option, value]
        return words + self.pictures

    def numbers(self, option):
        return tuple(int(v) for v in self.options[option].split(","))


def parse_run(line):
    name, command, *words = line.split()
    options, pictures = {}, []
    it = iter(words)
    for word in it:
        if word.startswith("--"):
            options[word] = next(it)  # every option of the batch takes a value
        else:
            pictures.append(word)
    return Run(name, command, options, pictures)


def read_runs():
    lines = (BATCH / "runs.txt").read_text().splitlines()
    return [parse_run(line) for line in lines if line.strip() and not line.lstrip().startswith("#")]


def golden_lines(name):
    """golden/NAME.jsonl as dicts, in the order of their fields."""
    text = (BATCH / "golden" / f"{name}.jsonl").read_text()
    return [json.loads(line) for line in text.splitlines() if line]


def run_through_module(run, threads=0, read=read_bgr):
    """The run done by the module as kensa-cli does it: one inspector registered on the
    reference, then each picture in turn; a line per picture as kensa-cli's dicts (file first,
    "error" with the reason for a picture that is refused)."""
    inspector = kensa.Inspector(threads=threads)
    reference = read(run.options["--reference"])
    window = run.numbers("--window")
    if run.command == "inspect":
        if "--frame" in run.options:
            inspector.register(reference, window=window, drag=run.numbers("--frame"), name=run.options["--reference"])
        else:
            inspector.register(reference, window=window, frame=run.numbers("--frame-corners"),
                               name=run.options["--reference"])
    else:
        settings = {key: int(run.options["--" + key]) for key in ("lines", "gray", "soft", "separability")
                    if "--" + key in run.options}
        inspector.register_barcode(reference, window=window, region=run.numbers("--region"),
                                   expected=run.options["--expect"], name=run.options["--reference"], **settings)
    lines = []
    for picture in run.pictures:
        try:
            if run.command == "inspect":
                report = inspector.inspect(read(picture), quality=int(run.options.get("--quality", 50)),
                                           judgement=int(run.options.get("--judgement", 50)), name=picture)
            else:
                report = inspector.read_barcode(read(picture), name=picture)
        except kensa.PictureError as refused:
            lines.append({"file": picture, "error": refused.reason})
            continue
        assert report.name == picture
        lines.append({"file": picture, **report.as_dict()})
    return lines


def without_takt(line):
    """The line with its measured takt time masked (null stays null)."""
    if line.get("takt_s") is not None:
        return {**line, "takt_s": "T"}
    return line


REFINED_FIELDS = ("centre_refined", "tilt_refined_deg", "correlation_refined")


def without_refined(line):
    return {key: value for key, value in line.items() if key not in REFINED_FIELDS}


def kensa_cli_path():
    path = os.environ.get("KENSA_CLI", str(ROOT / "build" / "cli" / "kensa-cli"))
    if not os.access(path, os.X_OK):
        pytest.fail(f"kensa-cli is not at {path}: set KENSA_CLI (ctest does)")
    return path


@functools.lru_cache(maxsize=None)
def _kensa_cli_output(args):
    environment = {**os.environ, "QT_QPA_PLATFORM": "offscreen"}
    done = subprocess.run([kensa_cli_path(), *args], cwd=BATCH, capture_output=True, text=True,
                          env=environment, timeout=300)
    # 0 every picture OK, 1 a picture could not be checked, 3 an NG
    assert done.returncode in (0, 1, 3), done.stderr
    return done.stdout


def run_through_kensa_cli(run):
    """The run's lines as the built kensa-cli prints them, as dicts."""
    return [json.loads(line) for line in _kensa_cli_output(tuple(run.args())).splitlines()]
