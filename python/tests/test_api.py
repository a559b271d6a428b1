"""The module's face: version, exception classes, docstrings, reprs, the inspector's state and
the reports' values."""
import inspect as introspect
import re

import numpy as np
import pytest

import kensa
from conftest import ROOT, read_bgr, read_runs

INSPECT_RUNS = [run for run in read_runs() if run.command == "inspect"]


def test_the_version_is_the_projects():
    declared = re.search(r"project\(Kensa VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text()).group(1)
    assert kensa.__version__ == declared


@pytest.mark.parametrize("error, base", [
    (kensa.Error, RuntimeError),
    (kensa.PictureError, kensa.Error),
    (kensa.PictureSizeMismatch, kensa.PictureError),
    (kensa.RegistrationRefused, kensa.Error),
    (kensa.InternalError, kensa.Error),
    (kensa.RecipeError, kensa.Error),
    (kensa.WriteError, kensa.Error),
])
def test_every_error_is_a_kensa_error(error, base):
    assert error.__bases__ == (base,)
    assert error.__module__ == "kensa" and error.__name__ in kensa.__all__


def documented(text):
    """The text of a docstring without pybind11's signature line."""
    lines = (text or "").strip().splitlines()
    if lines and re.match(r"^\w+\(.*\)( -> .*)?$", lines[0]):
        lines = lines[1:]
    return " ".join(lines).strip()


PUBLIC = [getattr(kensa, name) for name in kensa.__all__ if not isinstance(getattr(kensa, name), (str, tuple))]
MEMBERS = [(cls, name) for cls in (kensa.Inspector, kensa.InspectionReport, kensa.BarcodeReport)
           for name in vars(cls) if not name.startswith("_")]


@pytest.mark.parametrize("thing", PUBLIC, ids=lambda thing: thing.__name__)
def test_every_public_class_has_a_docstring(thing):
    assert len(documented(thing.__doc__)) > 40


@pytest.mark.parametrize("cls, name", MEMBERS, ids=[f"{cls.__name__}.{name}" for cls, name in MEMBERS])
def test_every_method_and_value_has_a_docstring(cls, name):
    assert len(documented(getattr(cls, name).__doc__)) > 20


def test_the_members_are_the_ones_documented():
    assert {name for cls, name in MEMBERS if cls is kensa.Inspector} == {
        "register", "register_barcode", "inspect", "read_barcode", "threads", "kind", "required_size",
        "reference_window", "inspection_frame", "save_recipe", "open_recipe", "inspect_all"}
    assert len(MEMBERS) >= 35
    assert documented(kensa.__doc__).startswith("Kensa: visual inspection")


def register_astro(inspector):
    inspector.register(read_bgr("astro_ref.png"), window=(40, 30), drag=(100, 80, 180, 120), name="astro_ref.png")


@pytest.mark.parametrize("picture, judgement, expected", [
    ("astro_turn6.png", 50, "<kensa.InspectionReport 'astro_turn6.png' OK judgement=99 quality=88 tilt_deg=5.9 "
                            "centre=(182, 128) centre_refined=(181.149, 127.964) tilt_refined_deg=6.007 takt_s=T>"),
    ("astro_turn6.png", 100, "<kensa.InspectionReport 'astro_turn6.png' NG (below the judgement threshold) "
                             "judgement=99 quality=88 tilt_deg=5.9 centre=(182, 128) takt_s=T>"),
    ("astro_brick.png", 50, "<kensa.InspectionReport 'astro_brick.png' NG (nothing found) takt_s=T>"),
])
def test_an_inspection_report_shows_its_verdict_and_main_values(picture, judgement, expected):
    inspector = kensa.Inspector()
    register_astro(inspector)
    report = inspector.inspect(read_bgr(picture), judgement=judgement, name=picture)
    assert re.sub(r"takt_s=[0-9.]+>", "takt_s=T>", repr(report)) == expected
    assert 0 < report.takt_s < 10


def test_a_barcode_report_shows_its_verdict_and_text():
    inspector = kensa.Inspector()
    inspector.register_barcode(read_bgr("label_code39_n2_r3.png"), window=(20, 15), region=(4, 78, 317, 130),
                               expected="CODE39")
    reports = [inspector.read_barcode(read_bgr(name), name=name)
               for name in ("label_code39_n2_r3.png", "label_rotated_ab12_n2_w5.png")]
    assert [repr(report) for report in reports] == [
        "<kensa.BarcodeReport 'label_code39_n2_r3.png' OK text='*CODE39*' lines=3>",
        "<kensa.BarcodeReport 'label_rotated_ab12_n2_w5.png' NG text='????2*' lines=3>",
    ]
    assert [(r.ok, r.code, r.line_texts) for r in reports] == [
        (True, 1, ["*CODE39*"] * 3), (False, 2, ["", "X*XO", "*AB12*"])]


def test_a_report_that_found_nothing_has_no_values():
    inspector = kensa.Inspector()
    register_astro(inspector)
    report = inspector.inspect(read_bgr("astro_brick.png"))
    values = ("judgement", "quality", "tilt_deg", "tilt_text", "outline", "centre", "line", "centre_refined",
              "tilt_refined_deg", "correlation_refined")
    assert {name: getattr(report, name) for name in values} == dict.fromkeys(values)
    assert (report.verdict, report.ok, report.found, report.below_judgement, report.code) == ("NG", False, False,
                                                                                              False, 2)
    assert report.results == [0] * 18


def test_an_ok_report_has_typed_values_and_gives_new_lists():
    inspector = kensa.Inspector()
    register_astro(inspector)
    report = inspector.inspect(read_bgr("astro_turn6.png"))
    assert (report.verdict, report.ok, report.found, report.code) == ("OK", True, True, 1)
    assert report.tilt_text == f"{report.tilt_deg:.1f}" and isinstance(report.tilt_deg, float)
    assert "判定値: 99" in report.line and "傾き(度): 5.9" in report.line
    assert report.outline == ((104, 74), (184, 82), (180, 122), (100, 114))
    assert report.results[8:16] == [c for corner in report.outline for c in corner]
    assert tuple(report.results[16:]) == report.centre
    x, y = report.centre_refined
    assert abs(x - report.centre[0]) < 1 and abs(y - report.centre[1]) < 1
    assert abs(report.tilt_refined_deg - report.tilt_deg) < 0.5
    assert report.results[7] / 100000 <= report.correlation_refined <= 1
    report.results.append(5)
    assert len(report.results) == 18


@pytest.mark.parametrize("run", INSPECT_RUNS, ids=lambda run: run.name)
def test_a_registration_finds_its_frame_in_its_own_picture(run):
    inspector = kensa.Inspector()
    assert (inspector.kind, inspector.required_size, inspector.reference_window, inspector.inspection_frame) == (
        None, None, None, None)
    reference = read_bgr(run.options["--reference"])
    x, y = run.numbers("--window")
    if "--frame" in run.options:
        inspector.register(reference, window=(x, y), drag=run.numbers("--frame"))
    else:
        inspector.register(reference, window=(x, y), frame=run.numbers("--frame-corners"))
    left, top, right, bottom = inspector.inspection_frame
    assert inspector.kind == "pattern"
    assert inspector.required_size == (reference.shape[1], reference.shape[0])
    assert inspector.reference_window == (x, y, x + 319, y + 239)
    report = inspector.inspect()  # the registration picture
    assert (report.verdict, report.name, report.tilt_text) == ("OK", "reference", "0.0")
    assert report.outline == ((left, top), (right, top), (right, bottom), (left, bottom))
    assert report.centre == (x + (left + right) // 2, y + (top + bottom) // 2)


@pytest.mark.parametrize("corners, dragged, as_given", [
    ((100, 80, 300, 200), (100, 80, 220, 140), (100, 80, 300, 200)),  # a drag is limited in size
    ((300, 200, 100, 80), (180, 140, 300, 200), (100, 80, 300, 200)),  # ... from where it started
    ((50, 50, 250, 100), (51, 49, 171, 101), (51, 49, 251, 101)),
    ((100, 80, 110, 85), (99, 79, 111, 87), (99, 79, 111, 87)),  # both squared up to the least size
])
def test_a_drag_is_limited_as_the_window_limits_it_and_corners_are_taken_as_given(corners, dragged, as_given):
    picture = read_bgr("camera_ref.png")
    inspector = kensa.Inspector()
    inspector.register(picture, drag=corners)
    assert inspector.inspection_frame == dragged
    inspector.register(picture, frame=corners)
    assert inspector.inspection_frame == as_given


def test_inspect_without_a_picture_inspects_the_last_one_again():
    inspector = kensa.Inspector()
    register_astro(inspector)
    first = inspector.inspect(read_bgr("astro_turn-20.png"), name="turned")
    again = inspector.inspect(name="ignored")
    stricter = inspector.inspect(quality=90)
    assert (again.name, again.results, again.centre_refined) == ("turned", first.results, first.centre_refined)
    assert (first.verdict, first.quality, stricter.verdict, stricter.found) == ("OK", 83, "NG", False)


def test_the_native_timing_helper_inspects_as_inspect_does():
    inspector = kensa.Inspector()
    register_astro(inspector)
    picture = read_bgr("astro_turn6.png")
    seconds = kensa._kensa._native_inspect_seconds(inspector, picture, 3)
    assert len(seconds) == 3 and all(0 < search < total < 10 for total, search in seconds)
    assert inspector.inspect().results == inspector.inspect(picture).results
    with pytest.raises(kensa.Error, match="repetitions must be at least 1"):
        kensa._kensa._native_inspect_seconds(inspector, picture, 0)
    with pytest.raises(kensa.Error, match="nothing is registered"):
        kensa._kensa._native_inspect_seconds(kensa.Inspector(), picture, 1)


def test_a_threads_setting_is_kept_and_does_not_change_results():
    reports = []
    for threads in (0, 1, 7):
        inspector = kensa.Inspector(threads=threads)
        assert inspector.threads == threads
        register_astro(inspector)
        reports.append(inspector.inspect(read_bgr("astro_turn-20.png")).as_dict())
    assert all({**r, "takt_s": 0} == {**reports[0], "takt_s": 0} for r in reports)


def test_the_reference_window_size():
    assert kensa.REFERENCE_WINDOW_SIZE == (320, 240)


def test_names_are_text_of_any_kind():
    inspector = kensa.Inspector()
    register_astro(inspector)
    picture = read_bgr("astro_moved.png")
    assert inspector.inspect(picture, name="部品 №7.png").name == "部品 №7.png"
    with pytest.raises(TypeError):  # a lone surrogate is no UTF-8
        inspector.inspect(picture, name="\udcff")
    assert inspector.inspect().name == "部品 №7.png"
    with pytest.raises(kensa.PictureSizeMismatch) as raised:
        inspector.inspect(picture[:10], name="部品.png")
    assert raised.value.name == "部品.png" and str(raised.value).startswith("部品.png: the picture is 400 x 10")


def test_the_classes_are_the_packages_and_the_signatures_say_so():
    for cls in (kensa.Inspector, kensa.InspectionReport, kensa.BarcodeReport):
        assert introspect.isclass(cls) and cls.__module__ == "kensa" and cls.__name__ in kensa.__all__
    signature = kensa.Inspector.inspect.__doc__.splitlines()[0]
    assert signature == ("inspect(self: kensa.Inspector, picture: object = None, *, quality: int = 50, "
                         "judgement: int = 50, name: str = 'part') -> kensa.InspectionReport")
