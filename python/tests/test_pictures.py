"""Pictures as NumPy holds them: every layout of the same pixels gives the same numbers, and a
gray H x W array counts as its level in all three channels."""
import numpy as np
import pytest

import kensa
import skimage.io
from conftest import BATCH, golden_lines, read_bgr, read_runs, run_through_module, without_refined, without_takt


def contiguous(bgr):
    return np.ascontiguousarray(bgr)


def every_second_pixel_of_a_larger_array(bgr):
    height, width, _ = bgr.shape
    larger = np.zeros((2 * height, 2 * width, 3), np.uint8)
    larger[::2, ::2] = bgr
    return larger[::2, ::2]


def rows_padded(bgr):
    height, width, _ = bgr.shape
    wider = np.full((height, width + 13, 3), 77, np.uint8)
    wider[:, :width] = bgr
    return wider[:, :width]


def upside_down_twice(bgr):
    return np.ascontiguousarray(bgr[::-1])[::-1]  # rows from the last, upwards


def planes_moved_last(bgr):
    return np.moveaxis(np.ascontiguousarray(np.moveaxis(bgr, -1, 0)), 0, -1)


def read_only(bgr):
    copy = bgr.copy()
    copy.flags.writeable = False
    return copy


LAYOUTS = [contiguous, np.asfortranarray, every_second_pixel_of_a_larger_array, rows_padded,
           upside_down_twice, planes_moved_last, read_only]


def in_layout(layout):
    return lambda name: layout(read_bgr(name))


RUN = next(run for run in read_runs() if run.name == "astro_c1_wide_q50")
BARCODE_RUN = next(run for run in read_runs() if run.name == "label_code39")


@pytest.mark.parametrize("layout", LAYOUTS, ids=lambda layout: layout.__name__)
@pytest.mark.parametrize("run", [RUN, BARCODE_RUN], ids=lambda run: run.name)
def test_every_layout_gives_the_same_lines(run, layout):
    got = [without_takt(line) for line in run_through_module(run, read=in_layout(layout))]
    as_read = [without_takt(line) for line in run_through_module(run)]  # rgb[..., ::-1]
    assert got == as_read
    assert [without_refined(line) for line in got] == [without_takt(line) for line in golden_lines(run.name)]


def test_the_layouts_are_what_they_say():
    bgr = read_bgr("astro_ref.png")
    assert not bgr.flags.c_contiguous and bgr.strides[2] == -1
    pictures = {layout.__name__: layout(bgr) for layout in LAYOUTS}
    for name, picture in pictures.items():
        assert np.array_equal(picture, bgr), name
    assert pictures["asfortranarray"].flags.f_contiguous
    assert pictures["rows_padded"].strides[0] > 3 * bgr.shape[1]
    assert pictures["upside_down_twice"].strides[0] < 0
    assert pictures["every_second_pixel_of_a_larger_array"].strides[1] == 6
    assert not pictures["read_only"].flags.writeable


def gray(name):
    level = skimage.io.imread(str(BATCH / name))
    assert level.ndim == 2
    return level


GRAY_RUNS = [run for run in read_runs() if run.options["--reference"].startswith(("camera", "label", "tall"))]


@pytest.mark.parametrize("run", GRAY_RUNS, ids=lambda run: run.name)
def test_gray_arrays_give_the_lines_of_their_bgr_copies(run):
    got = [without_takt(line) for line in run_through_module(run, read=gray)]
    assert got == [without_takt(line) for line in run_through_module(run)]
    assert [without_refined(line) for line in got] == [without_takt(line) for line in golden_lines(run.name)]


def label_in_channel(channel):
    """The Code 39 label in one channel of a BGR array (0 blue, 1 green, 2 red), the others 0."""
    picture = np.zeros((*gray("label_code39_n2_r3.png").shape, 3), np.uint8)
    picture[..., channel] = gray("label_code39_n2_r3.png")
    return picture


@pytest.mark.parametrize("channel, conversion, verdict", [
    (2, 0, "OK"),  # the red channel is read: BGR's third
    (0, 0, "NG"),
    (1, 0, "NG"),
    (0, 2, "OK"),  # the mean of the channels sees every channel
    (1, 2, "OK"),
])
def test_each_channel_is_taken_from_its_place(channel, conversion, verdict):
    inspector = kensa.Inspector()
    inspector.register_barcode(label_in_channel(2), window=(20, 15), region=(4, 78, 317, 130), expected="CODE39",
                               gray=conversion)
    report = inspector.read_barcode(label_in_channel(channel))
    assert report.verdict == verdict, report
    # The same through RGB reversed: red first in the RGB array.
    rgb = np.ascontiguousarray(label_in_channel(channel)[..., ::-1])
    assert inspector.read_barcode(rgb[..., ::-1]).as_dict() == report.as_dict()
