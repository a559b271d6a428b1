"""kensa-cli line on a watched folder: every picture inspected exactly once, in the order it
arrived, recorded before its line is printed, across restarts and kill -9.

Run by ctest with KENSA_CLI (the built kensa-cli) and KENSA_TEST_DATA (tests/data) set.
"""
import json
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import time

import pytest

CLI = os.environ.get("KENSA_CLI", "kensa-cli")
DATA = os.environ.get("KENSA_TEST_DATA", os.path.join(os.path.dirname(__file__), "..", "data"))
BATCH = os.path.join(DATA, "batch")
# The part as it comes down the line: moved, turned, and two that are not the part at all.
PARTS = ["astro_ref.png", "astro_moved.png", "astro_turn6.png", "astro_turn-20.png", "astro_brick.png",
         "astro_turn90.png"]
# How long a test waits for the line to catch up before it gives up.
PATIENCE_S = 60


@pytest.fixture(scope="module")
def recipe(tmp_path_factory):
    path = tmp_path_factory.mktemp("recipe") / "astro.kensa"
    subprocess.run([CLI, "register", "--reference", os.path.join(BATCH, "astro_ref.png"), "--window", "40,30",
                    "--frame", "100,80,180,120", "--output", str(path)], check=True, capture_output=True)
    return str(path)


def expected_lines(recipe, files):
    """What inspect --recipe prints for each file, takt aside: what line mode must print."""
    done = subprocess.run([CLI, "inspect", "--recipe", recipe, *files], capture_output=True, text=True)
    return {json.loads(line)["file"]: without_takt(json.loads(line)) for line in done.stdout.splitlines()}


def without_takt(fields):
    fields = dict(fields)
    fields.pop("takt_s", None)
    fields.pop("source", None)
    fields.pop("time", None)
    return fields


def start_line(recipe, folder, database, *extra):
    return subprocess.Popen([CLI, "line", "--recipe", recipe, "--watch", str(folder), "--db", str(database), *extra],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def rows(database):
    with sqlite3.connect(database) as db:
        assert db.execute("PRAGMA integrity_check").fetchone()[0] == "ok"
        return db.execute("SELECT source, verdict, line FROM inspections ORDER BY id").fetchall()


def write_in_place(source, target, pause_s=0.0):
    """A writer that makes the file in the folder itself, in two halves when asked to pause."""
    data = open(source, "rb").read()
    with open(target, "wb") as out:
        out.write(data[: len(data) // 2])
        out.flush()
        time.sleep(pause_s)
        out.write(data[len(data) // 2:])


def rename_in(source, target):
    """A writer that publishes a finished file by renaming it into the folder."""
    temporary = os.path.join(os.path.dirname(target), "." + os.path.basename(target) + ".part")
    shutil.copyfile(source, temporary)
    os.rename(temporary, target)


def wait_for_rows(database, count):
    deadline = time.monotonic() + PATIENCE_S
    while time.monotonic() < deadline:
        if os.path.exists(database) and len(rows(database)) >= count:
            return
        time.sleep(0.05)
    raise AssertionError(f"{database}: fewer than {count} rows after {PATIENCE_S} s")


def test_each_picture_once_in_arrival_order(recipe, tmp_path):
    folder = tmp_path / "incoming"
    folder.mkdir()
    database = tmp_path / "line.sqlite"
    arrivals = []
    line = start_line(recipe, folder, database, "--max-pictures", "8")
    time.sleep(0.5)  # watching
    for i in range(8):
        part = os.path.join(BATCH, PARTS[i % len(PARTS)])
        target = str(folder / f"part{i:03d}.png")
        if i % 2:
            rename_in(part, target)
        else:
            write_in_place(part, target, pause_s=0.3 if i == 2 else 0.0)  # one written slowly
        arrivals.append(target)
        wait_for_rows(str(database), i + 1)
    out, err = line.communicate(timeout=PATIENCE_S)
    assert line.returncode == 0, err
    printed = [json.loads(text) for text in out.splitlines()]
    assert [fields["source"] for fields in printed] == arrivals
    recorded = rows(str(database))
    assert [source for source, _, _ in recorded] == arrivals
    assert [text for _, _, text in recorded] == out.splitlines()
    expected = expected_lines(recipe, arrivals)
    assert [without_takt(fields) for fields in printed] == [expected[a] for a in arrivals]


def test_restart_takes_only_what_has_no_row(recipe, tmp_path):
    folder = tmp_path / "incoming"
    folder.mkdir()
    names = []
    for i in range(12):
        target = folder / f"part{i:03d}.png"
        shutil.copyfile(os.path.join(BATCH, PARTS[i % len(PARTS)]), target)
        os.utime(target, ns=(1_700_000_000_000_000_000 + i * 1_000_000, 1_700_000_000_000_000_000 + i * 1_000_000))
        names.append(str(target))
    database = tmp_path / "line.sqlite"
    first = start_line(recipe, folder, database, "--max-pictures", "5")
    first.communicate(timeout=PATIENCE_S)
    assert first.returncode == 0
    second = start_line(recipe, folder, database, "--max-pictures", "7")
    out, err = second.communicate(timeout=PATIENCE_S)
    assert second.returncode == 0, err
    assert [json.loads(text)["source"] for text in out.splitlines()] == names[5:]
    assert [source for source, _, _ in rows(str(database))] == names  # oldest first, none twice


def test_unreadable_pictures_give_error_rows_and_the_line_goes_on(recipe, tmp_path):
    folder = tmp_path / "incoming"
    folder.mkdir()
    database = tmp_path / "line.sqlite"
    (folder / "a-empty.png").write_bytes(b"")
    (folder / "b-cut.png").write_bytes(open(os.path.join(BATCH, "astro_moved.png"), "rb").read()[:300])
    shutil.copyfile(os.path.join(BATCH, "camera_ref.png"), folder / "c-other-size.png")
    shutil.copyfile(os.path.join(BATCH, "astro_moved.png"), folder / "d-good.png")
    for i, name in enumerate(sorted(os.listdir(folder))):
        os.utime(folder / name, ns=(1_700_000_000_000_000_000 + i, 1_700_000_000_000_000_000 + i))
    line = start_line(recipe, folder, database, "--max-pictures", "4")
    out, err = line.communicate(timeout=PATIENCE_S)
    assert line.returncode == 0, err
    recorded = rows(str(database))
    assert [verdict for _, verdict, _ in recorded] == ["ERROR", "ERROR", "ERROR", "OK"]
    for _, verdict, text in recorded[:3]:
        assert json.loads(text)["error"]
    with sqlite3.connect(database) as db:
        reasons = [r for (r,) in db.execute("SELECT reason FROM inspections WHERE verdict = 'ERROR' ORDER BY id")]
    assert all(reasons) and "400 x 300" in reasons[2]


def test_sigterm_finishes_the_picture_in_hand(recipe, tmp_path):
    folder = tmp_path / "incoming"
    folder.mkdir()
    database = tmp_path / "line.sqlite"
    line = start_line(recipe, folder, database)
    time.sleep(0.5)
    shutil.copyfile(os.path.join(BATCH, "astro_moved.png"), folder / "part.png")
    wait_for_rows(str(database), 1)
    line.send_signal(signal.SIGTERM)
    out, err = line.communicate(timeout=PATIENCE_S)
    assert line.returncode == 0, err
    assert len(out.splitlines()) == len(rows(str(database))) == 1


def test_kill_9_never_loses_a_printed_result(recipe, tmp_path):
    """Pictures keep arriving while the line is killed at random moments and started again: the
    database stays whole, every printed line has its row, and in the end every picture has
    exactly one row."""
    rng = random.Random(20261217)
    folder = tmp_path / "incoming"
    folder.mkdir()
    database = str(tmp_path / "line.sqlite")
    total = 30
    printed = []
    written = 0
    for round_ in range(4):
        line = start_line(recipe, folder, database)
        deadline = time.monotonic() + rng.uniform(0.3, 1.5)
        while time.monotonic() < deadline and written < total:
            part = os.path.join(BATCH, PARTS[written % len(PARTS)])
            target = str(folder / f"part{written:03d}.png")
            (rename_in if written % 2 else write_in_place)(part, target)
            written += 1
            time.sleep(rng.uniform(0.0, 0.08))
        line.kill()
        out, _ = line.communicate(timeout=PATIENCE_S)
        printed += [json.loads(text)["source"] for text in out.splitlines() if text.strip()]
        recorded = [source for source, _, _ in rows(database)]
        # A line printed is a row committed; a row may lack its line only for the kill itself.
        assert set(printed) <= set(recorded)
        assert len(recorded) == len(set(recorded))
    while written < total:
        rename_in(os.path.join(BATCH, PARTS[written % len(PARTS)]), str(folder / f"part{written:03d}.png"))
        written += 1
    remaining = total - len(rows(database))
    if remaining:
        line = start_line(recipe, folder, database, "--max-pictures", str(remaining))
        line.communicate(timeout=PATIENCE_S)
        assert line.returncode == 0
    recorded = [source for source, _, _ in rows(database)]
    assert sorted(recorded) == sorted(str(folder / f"part{i:03d}.png") for i in range(total))


# ---- Cameras ----------------------------------------------------------------------------------
# Aravis's fake cameras: the in-process one, and the fake GigE Vision camera on the loopback
# interface of a network namespace of the test's own, so that nothing leaves this machine.
FAKE_GV_CAMERA = shutil.which("arv-fake-gv-camera-0.8")


def camera_counts(stderr):
    """received, recorded and lost, as kensa-cli line says them when it stops."""
    for text in stderr.splitlines():
        if " frames received, " in text:
            numbers = [int(word) for word in text.replace(",", " ").split() if word.isdigit()]
            return tuple(numbers[-3:])
    raise AssertionError(f"no frame counts in: {stderr}")


def run_line_on_camera(recipe, camera, database, seconds, before=""):
    """kensa-cli line on `camera` for `seconds`, then SIGTERM; in a network namespace with only
    loopback, where `before` (a shell command) starts what the camera needs."""
    if os.geteuid() != 0 or not shutil.which("unshare"):
        pytest.skip("a network namespace of its own needs root and unshare")
    script = (f"ip link set lo up; cam=; {before} "
              f"{CLI} line --recipe {recipe} --camera '{camera}' --db {database} & line=$!; "
              f"sleep {seconds}; kill -TERM $line; wait $line; status=$?; "
              f"[ -n \"$cam\" ] && kill $cam; wait; exit $status")
    return subprocess.run(["unshare", "--net", "bash", "-c", script], capture_output=True, text=True,
                          timeout=seconds + 60)


@pytest.mark.parametrize("camera, before", [
    ("Fake_1?rate=20&region=400x300", ""),
    pytest.param("127.0.0.1?rate=20&region=400x300", "{camera} -i 127.0.0.1 & cam=$!; sleep 1;", id="gige"),
    pytest.param("127.0.0.1?rate=20&region=400x300&resend=never", "{camera} -i 127.0.0.1 -r 1 & cam=$!; sleep 1;",
                 id="gige-packet-loss"),
])
def test_every_camera_frame_is_recorded_or_counted_lost(recipe, tmp_path, camera, before):
    if before and not FAKE_GV_CAMERA:
        pytest.skip("arv-fake-gv-camera-0.8 (aravis-tools) is not installed")
    database = tmp_path / "camera.sqlite"
    done = run_line_on_camera(recipe, camera, database, 3, before.format(camera=FAKE_GV_CAMERA))
    assert done.returncode == 0, done.stderr
    received, recorded, lost = camera_counts(done.stderr)
    assert recorded == len(rows(str(database))) == len(done.stdout.splitlines())
    assert received == recorded + lost
    assert recorded >= 20  # 20 frames/s for some 3 s, less the start
