"""The engine works without the GIL: other Python threads run meanwhile, inspectors on
different threads work side by side with the results they give one after the other, and calls
on one inspector from several threads take turns."""
import concurrent.futures
import threading
import time

import kensa
from conftest import read_bgr, read_runs, run_through_module, without_takt

RUNS = {run.name: run for run in read_runs()}


def slow_inspector():
    """One search thread and a large frame: some 30 ms per inspection on this project's machines."""
    inspector = kensa.Inspector(threads=1)
    inspector.register(read_bgr("camera_ref.png"), frame=(50, 70, 270, 170))
    return inspector, read_bgr("camera_turn-45.png")


def timed_inspections(inspector, picture, count):
    """`count` inspections: their reports and (start, end) times."""
    reports, spans = [], []
    for _ in range(count):
        start = time.perf_counter()
        reports.append(inspector.inspect(picture))
        spans.append((start, time.perf_counter()))
    return reports, spans


def test_other_python_threads_run_while_an_inspection_works():
    inspector, picture = slow_inspector()
    done = threading.Event()
    result = {}

    def work():
        result["reports"], result["spans"] = timed_inspections(inspector, picture, 5)
        done.set()

    worker = threading.Thread(target=work)
    ticks = []
    worker.start()
    while not done.is_set():  # Python code of this thread, which needs the GIL
        ticks.append(time.perf_counter())
    worker.join()
    assert all(report.verdict == "OK" for report in result["reports"])
    # A held GIL leaves this thread a gap of the search's length in every search (it may tick
    # at the ends of the call, while the GIL changes hands). Without it, the thread ticks all
    # through a search, unless the machine is so busy that it is not scheduled: so one search
    # of the five is enough to show it.
    gaps = []
    for report, (start, end) in zip(result["reports"], result["spans"]):
        inside = [start] + [tick for tick in ticks if start < tick < end] + [end]
        gaps.append((max(b - a for a, b in zip(inside, inside[1:])), report.takt_s))
    assert any(longest_gap < takt_s / 2 for longest_gap, takt_s in gaps), gaps


def test_two_inspectors_on_two_threads_work_side_by_side_with_the_same_results():
    (first, first_picture), (second, second_picture) = slow_inspector(), slow_inspector()
    alone = without_takt(first.inspect(first_picture).as_dict())
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        start = time.perf_counter()
        jobs = [pool.submit(timed_inspections, first, first_picture, 6),
                pool.submit(timed_inspections, second, second_picture, 6)]
        reports = [report for job in jobs for report in job.result()[0]]
        wall = time.perf_counter() - start
    assert [without_takt(report.as_dict()) for report in reports] == [alone] * 12
    # One search after the other would take at least the sum of their times.
    searching = sum(report.takt_s for report in reports)
    assert wall < 0.8 * searching, (wall, searching)


def test_runs_on_threads_give_the_lines_of_one_run_after_the_other():
    runs = [RUNS[name] for name in ("astro_c1_wide_q50", "camera_c4_wide_q30", "tall_c2_wide_q50", "label_code39",
                                    "label_kensa7_luma")]
    one_after_the_other = [[without_takt(line) for line in run_through_module(run)] for run in runs]
    with concurrent.futures.ThreadPoolExecutor(len(runs)) as pool:
        for _ in range(3):
            side_by_side = list(pool.map(run_through_module, runs))
            assert [[without_takt(line) for line in lines] for lines in side_by_side] == one_after_the_other


def test_calls_on_one_inspector_from_two_threads_take_turns():
    inspector = kensa.Inspector()
    run = RUNS["astro_c1_wide_q50"]
    inspector.register(read_bgr("astro_ref.png"), window=(40, 30), drag=(100, 80, 180, 120))
    names = ["astro_moved.png", "astro_turn6.png", "astro_turn-20.png", "astro_brick.png"]
    expected = {name: without_takt(inspector.inspect(read_bgr(name), name=name).as_dict()) for name in names}
    assert len({str(line) for line in expected.values()}) == len(names)
    assert all(name in run.pictures for name in names)

    def inspect_all(name):
        picture = read_bgr(name)
        return [without_takt(inspector.inspect(picture, name=name).as_dict()) for _ in range(8)]

    with concurrent.futures.ThreadPoolExecutor(len(names)) as pool:
        for name, lines in zip(names, pool.map(inspect_all, names)):
            assert lines == [expected[name]] * 8, name
