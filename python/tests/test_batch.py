"""The batch of tests/data/batch through the module: every picture of every run gives the
numbers of the golden lines, and the very line the built kensa-cli prints (the refined pose
included, the measured takt time aside)."""
import pytest

import kensa
from conftest import (
    REFINED_FIELDS,
    parse_run,
    read_bgr,
    read_runs,
    golden_lines,
    run_through_kensa_cli,
    run_through_module,
    without_refined,
    without_takt,
)

RUNS = read_runs()

# Further runs for the comparison with kensa-cli: a judgement threshold above what is found
# (NG with the values of what was found) and a thread count of its own.
EXTRA_RUNS = [
    parse_run("astro_judgement100 inspect --reference astro_ref.png --window 40,30 --frame 100,80,180,120 "
              "--judgement 100 astro_turn6.png astro_moved.png astro_turn-20.png astro_brick.png"),
    parse_run("camera_c3_q70_j99 inspect --reference camera_ref.png --window 0,0 --frame-corners 70,60,250,150 "
              "--quality 70 --judgement 99 --threads 3 camera_turn3.png camera_turn-45.png camera_ref.png"),
]


def test_the_batch_has_every_kind_of_run():
    commands = [run.command for run in RUNS]
    assert commands.count("inspect") >= 10 and commands.count("barcode") >= 4
    assert sum(len(run.pictures) for run in RUNS) >= 40


@pytest.mark.parametrize("threads", [0, 2])
@pytest.mark.parametrize("run", RUNS, ids=lambda run: run.name)
def test_module_gives_the_golden_lines(run, threads):
    got = [without_takt(without_refined(line)) for line in run_through_module(run, threads=threads)]
    expected = [without_takt(line) for line in golden_lines(run.name)]
    assert len(expected) == len(run.pictures)
    assert got == expected
    # the fields in kensa-cli's order
    assert [list(line) for line in got] == [list(line) for line in expected]


@pytest.mark.parametrize("run", RUNS + EXTRA_RUNS, ids=lambda run: run.name)
def test_module_gives_the_lines_of_kensa_cli(run):
    got = [without_takt(line) for line in run_through_module(run)]
    expected = [without_takt(line) for line in run_through_kensa_cli(run)]
    assert got == expected
    assert [list(line) for line in got] == [list(line) for line in expected]


def test_every_ok_line_has_its_refined_pose_and_no_other_has():
    lines = [line for run in RUNS if run.command == "inspect" for line in run_through_module(run)]
    ok = [line for line in lines if line.get("result") == "OK"]
    assert len(ok) >= 20
    for line in lines:
        assert all((field in line) == (line.get("result") == "OK") for field in REFINED_FIELDS), line


def test_a_judgement_threshold_above_the_judgement_gives_ng_with_the_values_found():
    inspector = kensa.Inspector()
    inspector.register(read_bgr("astro_ref.png"), window=(40, 30), drag=(100, 80, 180, 120))
    report = inspector.inspect(read_bgr("astro_turn6.png"), judgement=100)
    assert (report.verdict, report.below_judgement, report.found, report.ok) == ("NG", True, True, False)
    assert (report.judgement, report.quality, report.tilt_text, report.centre) == (99, 88, "5.9", (182, 128))
    assert report.centre_refined is None and report.tilt_refined_deg is None
    again = inspector.inspect(judgement=99)  # the picture taken last, again
    assert (again.verdict, again.below_judgement, again.results) == ("OK", False, report.results)
    assert again.centre_refined is not None
