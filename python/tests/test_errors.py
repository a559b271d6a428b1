"""Bad calls raise a Python exception with a clear message, and leave the inspector as it was."""
import numpy as np
import pytest

import kensa
from conftest import golden_lines, read_bgr, without_refined, without_takt

ASTRO = read_bgr("astro_ref.png")  # 400 x 300, colour
TURN6 = read_bgr("astro_turn6.png")
CAMERA = read_bgr("camera_ref.png")  # 320 x 240
LABEL = read_bgr("label_code39_n2_r3.png")  # 360 x 270

# What the registrations below give, from the golden batch.
TURN6_LINE = next(line for line in golden_lines("astro_c1_wide_q50") if line["file"] == "astro_turn6.png")
LABEL_LINE = next(line for line in golden_lines("label_code39") if line["file"] == "label_code39_n2_r3.png")


def register_pattern(inspector, picture=ASTRO, **settings):
    inspector.register(picture, **{"window": (40, 30), "drag": (100, 80, 180, 120), **settings})


def register_label(inspector, picture=LABEL, **settings):
    inspector.register_barcode(picture, **{"window": (20, 15), "region": (4, 78, 317, 130), "expected": "CODE39",
                                           **settings})


def set_up(kind):
    inspector = kensa.Inspector(threads=2)
    if kind == "pattern":
        register_pattern(inspector)
    elif kind == "barcode":
        register_label(inspector)
    return inspector


def check_unchanged(inspector, kind):
    """The inspector works as it did before the bad call."""
    if kind == "pattern":
        report = inspector.inspect(TURN6, name="astro_turn6.png")
        assert without_takt(without_refined({"file": report.name, **report.as_dict()})) == without_takt(TURN6_LINE)
    elif kind == "barcode":
        report = inspector.read_barcode(LABEL, name="label_code39_n2_r3.png")
        assert {"file": report.name, **report.as_dict()} == LABEL_LINE
    else:
        assert (inspector.kind, inspector.required_size) == (None, None)
        with pytest.raises(kensa.Error, match="nothing is registered"):
            inspector.inspect(ASTRO)


GRAY = ASTRO[..., 0]
BAD_CALLS = [
    # (setup, call, exception, what the message says)
    ("fresh", lambda i: register_pattern(i, ASTRO.astype(np.float64)), kensa.PictureError, "array of uint8, not float64"),
    ("fresh", lambda i: register_pattern(i, ASTRO.astype(np.int16)), kensa.PictureError, "array of uint8, not int16"),
    ("fresh", lambda i: register_pattern(i, ASTRO > 0), kensa.PictureError, "array of uint8, not bool"),
    ("fresh", lambda i: register_pattern(i, ASTRO.astype(np.uint16)), kensa.PictureError, "not uint16"),
    ("fresh", lambda i: register_pattern(i, np.dstack([ASTRO, GRAY])), kensa.PictureError, "not one of shape (300, 400, 4)"),
    ("fresh", lambda i: register_pattern(i, GRAY[..., None]), kensa.PictureError, "not one of shape (300, 400, 1)"),
    ("fresh", lambda i: register_pattern(i, GRAY.ravel()), kensa.PictureError, "not one of shape (120000,)"),
    ("fresh", lambda i: register_pattern(i, ASTRO[None]), kensa.PictureError, "not one of shape (1, 300, 400, 3)"),
    ("fresh", lambda i: register_pattern(i, ASTRO[:0]), kensa.PictureError, "no pixels (shape (0, 400, 3))"),
    ("fresh", lambda i: register_pattern(i, GRAY[:, :0]), kensa.PictureError, "no pixels (shape (300, 0))"),
    ("fresh", lambda i: register_pattern(i, np.array(7, np.uint8)), kensa.PictureError, "not one of shape ()"),
    ("fresh", lambda i: register_pattern(i, np.uint8(7)), TypeError, "must be a NumPy array (uint8, H x W x 3 in BGR order or H x W gray), not numpy.uint8"),
    ("fresh", lambda i: register_pattern(i, ASTRO.tolist()), TypeError, "must be a NumPy array (uint8, H x W x 3 in BGR order or H x W gray), not list"),
    ("fresh", lambda i: register_pattern(i, None), TypeError, "not NoneType"),
    ("fresh", lambda i: i.register(ASTRO, window=(40, 30)), TypeError, "give either frame="),
    ("fresh", lambda i: i.register(ASTRO, frame=(1, 2, 3, 4), drag=(1, 2, 3, 4)), TypeError, "give either frame="),
    ("fresh", lambda i: i.register(ASTRO, frame=(100, 80, 180)), TypeError, "incompatible function arguments"),
    ("fresh", lambda i: i.register(ASTRO, window=(0.5, 0), frame=(100, 80, 180, 120)), TypeError, "incompatible"),
    ("fresh", lambda i: i.register(ASTRO, window=(40, 30), frame=(300, 200, 400, 300)), kensa.Error,
     "from (300, 200) to (400, 300) does not fit the 320 x 240 reference window"),
    ("fresh", lambda i: i.register(ASTRO, window=(40, 30), frame=(-5, 80, 180, 120)), kensa.Error, "does not fit"),
    ("fresh", lambda i: i.register(ASTRO, window=(100, 100), frame=(100, 80, 180, 120)), kensa.Error,
     "a 320 x 240 reference window at (100, 100) leaves the 400 x 300 picture"),
    ("fresh", lambda i: i.register(ASTRO, window=(-1, 0), frame=(100, 80, 180, 120)), kensa.Error, "leaves"),
    ("fresh", lambda i: i.register(CAMERA[:200], frame=(100, 80, 180, 120)), kensa.Error, "leaves the 320 x 200"),
    ("fresh", lambda i: i.inspect(ASTRO), kensa.Error, "inspect(): nothing is registered (register())"),
    ("fresh", lambda i: i.inspect(), kensa.Error, "nothing is registered"),
    ("fresh", lambda i: i.read_barcode(LABEL), kensa.Error, "read_barcode(): nothing is registered (register_barcode())"),
    ("fresh", lambda i: register_label(i, lines=0), kensa.Error, "barcode settings: scan lines 0 is outside 1..5"),
    ("fresh", lambda i: register_label(i, lines=6), kensa.Error, "scan lines 6 is outside 1..5"),
    ("fresh", lambda i: register_label(i, gray=3), kensa.Error, "gray conversion 3 is outside 0..2"),
    ("fresh", lambda i: register_label(i, gray=-1), kensa.Error, "gray conversion -1 is outside 0..2"),
    ("fresh", lambda i: register_label(i, soft=4), kensa.Error, "smoothing 4 is outside 0..3"),
    ("fresh", lambda i: register_label(i, separability=101), kensa.Error, "separability 101 is outside 0..100"),
    ("fresh", lambda i: register_label(i, separability=-1), kensa.Error, "separability -1 is outside 0..100"),
    ("fresh", lambda i: register_label(i, expected=""), kensa.Error, "barcode settings: the expected text is empty"),
    ("fresh", lambda i: register_label(i, expected="code39"), kensa.Error,
     "barcode settings: the expected text: Code 39 cannot carry 'c'; its characters are 0-9, A-Z"),
    ("fresh", lambda i: register_label(i, expected="AB日本"), kensa.Error, "Code 39 cannot carry '日'"),
    ("fresh", lambda i: register_label(i, region=(0, 78, 317, 130)), kensa.Error,
     "barcode settings: the region (0, 78)-(317, 130) must lie within (2, 2)-(317, 237) of the 320 x 240 window"),
    ("fresh", lambda i: register_label(i, region=(4, 78, 318, 130)), kensa.Error, "must lie within"),
    ("fresh", lambda i: register_label(i, region=(4, 1, 317, 130)), kensa.Error, "must lie within"),
    ("fresh", lambda i: register_label(i, region=(4, 78, 317, 238)), kensa.Error, "must lie within"),
    ("fresh", lambda i: register_label(i, region=(317, 130, 4, 78)), kensa.Error,
     "barcode settings: the region (317, 130)-(4, 78) is empty"),
    ("fresh", lambda i: register_label(i, expected="A" * 17), kensa.Error,
     "at most 16 characters can be checked, the expected text has 17"),
    ("fresh", lambda i: register_label(i, region=(4, 78, 317)), TypeError, "incompatible function arguments"),
    ("pattern", lambda i: i.inspect(TURN6, quality=0), kensa.Error, "quality must be a whole number from 1 to 100, not 0"),
    ("pattern", lambda i: i.inspect(TURN6, quality=101), kensa.Error, "from 1 to 100, not 101"),
    ("pattern", lambda i: i.inspect(TURN6, judgement=0), kensa.Error, "judgement must be a whole number from 1 to 100, not 0"),
    ("pattern", lambda i: i.inspect(TURN6, judgement=101), kensa.Error, "from 1 to 100, not 101"),
    ("pattern", lambda i: i.inspect(TURN6, quality="50"), TypeError, "incompatible function arguments"),
    ("pattern", lambda i: i.inspect(TURN6, quality=2**40), TypeError, "incompatible function arguments"),
    ("pattern", lambda i: i.inspect(TURN6.astype(np.float32)), kensa.PictureError, "part: the picture must be an array of uint8"),
    ("pattern", lambda i: i.inspect(TURN6[..., :2], name="two"), kensa.PictureError, "two: the picture must be an H x W x 3"),
    ("pattern", lambda i: i.inspect(CAMERA), kensa.PictureSizeMismatch,
     "part: the picture is 320 x 240 pixels, the reference 400 x 300"),
    ("pattern", lambda i: i.inspect(TURN6[::2, ::2]), kensa.PictureSizeMismatch, "the picture is 200 x 150 pixels"),
    ("pattern", lambda i: i.read_barcode(TURN6), kensa.Error, "the inspector is registered for a pattern (inspect())"),
    ("pattern", lambda i: register_pattern(i, np.full_like(ASTRO, 128)), kensa.RegistrationRefused, "too little texture"),
    ("pattern", lambda i: register_pattern(i, frame=(300, 200, 400, 300), drag=None), kensa.Error, "does not fit"),
    ("pattern", lambda i: register_pattern(i, CAMERA, window=(1, 0)), kensa.Error, "leaves the 320 x 240 picture"),
    ("pattern", lambda i: register_label(i, lines=9), kensa.Error, "scan lines 9 is outside 1..5"),
    ("pattern", lambda i: register_label(i, region=(1, 1, 100, 100)), kensa.Error, "must lie within"),
    ("barcode", lambda i: i.inspect(LABEL), kensa.Error, "the inspector is registered for a barcode (read_barcode())"),
    ("barcode", lambda i: i.read_barcode(CAMERA), kensa.PictureSizeMismatch, "the picture is 320 x 240 pixels, the reference 360 x 270"),
    ("barcode", lambda i: i.read_barcode(LABEL.astype(np.int64)), kensa.PictureError, "not int64"),
    ("barcode", lambda i: register_pattern(i, LABEL, window=(20, 15), frame=(0, 0, 330, 10), drag=None), kensa.Error,
     "does not fit"),
]


@pytest.mark.parametrize("kind, call, exception, message", BAD_CALLS,
                         ids=[f"{row[0]}-{row[3][:40]}" for row in BAD_CALLS])
def test_a_bad_call_raises_and_changes_nothing(kind, call, exception, message):
    inspector = set_up(kind)
    with pytest.raises(exception) as raised:
        call(inspector)
    assert type(raised.value) is exception
    assert message in str(raised.value)
    check_unchanged(inspector, kind)


@pytest.mark.parametrize("threads, message", [
    (-1, "threads must be 0 (one per processor core) or 1 to 256, not -1"),
    (257, "threads must be 0 (one per processor core) or 1 to 256, not 257"),
])
def test_a_thread_count_out_of_range_is_refused(threads, message):
    with pytest.raises(kensa.Error) as raised:
        kensa.Inspector(threads=threads)
    assert type(raised.value) is kensa.Error and message in str(raised.value)


@pytest.mark.parametrize("kind", ["pattern", "barcode"])
def test_a_picture_of_another_size_is_refused_and_never_judged(kind):
    inspector = set_up(kind)
    look = inspector.inspect if kind == "pattern" else inspector.read_barcode
    with pytest.raises(kensa.PictureSizeMismatch) as raised:
        look(CAMERA[:200, :300], name="small.png")
    refused = raised.value
    required = (400, 300) if kind == "pattern" else (360, 270)
    assert (refused.name, refused.required, refused.declared) == ("small.png", required, (300, 200))
    assert refused.reason == f"the picture is 300 x 200 pixels, the reference {required[0]} x {required[1]}"
    assert str(refused) == "small.png: " + refused.reason
    assert isinstance(refused, kensa.PictureError)
    # Until a picture of the right size comes, there is nothing to judge: no NG, an error.
    for _ in range(2):
        with pytest.raises(kensa.Error, match=r"the last picture was refused \(small.png: the picture is 300 x 200"):
            look()
    check_unchanged(inspector, kind)


def test_the_size_mismatch_of_the_golden_batch():
    expected = next(line for line in golden_lines("astro_c1_wide_q50") if line["file"] == "camera_ref.png")
    inspector = set_up("pattern")
    with pytest.raises(kensa.PictureSizeMismatch) as raised:
        inspector.inspect(CAMERA, name="camera_ref.png")
    assert {"file": raised.value.name, "error": raised.value.reason} == expected


def flat(picture):
    return np.full_like(picture, 128)


def stripes(picture):
    _, x = np.mgrid[0:picture.shape[0], 0:picture.shape[1]]
    level = (128 + 100 * np.sin(x / 4.0)).astype(np.uint8)
    return np.dstack([level] * 3)


def unchanged(picture):
    return picture


REFUSALS = [
    # (picture, frame, problem, what the message says)
    (flat, (100, 80, 180, 120), "little_texture", "the pattern has too little texture to be found again"),
    (unchanged, (2, 2, 80, 60), "near_edge", "the frame is too near the edge of the reference window"),
    (stripes, (100, 80, 180, 120), "repeats", "the pattern repeats elsewhere in the reference window"),
]


@pytest.mark.parametrize("make, frame, problem, message", REFUSALS, ids=[row[2] for row in REFUSALS])
@pytest.mark.parametrize("kind", ["fresh", "pattern"])
def test_a_registration_that_does_not_prove_itself_is_refused(kind, make, frame, problem, message):
    inspector = set_up(kind)
    with pytest.raises(kensa.RegistrationRefused) as raised:
        inspector.register(make(ASTRO), window=(40, 30), frame=frame)
    assert raised.value.problem == problem
    assert str(raised.value).startswith("registration refused: " + message)
    check_unchanged(inspector, kind)


def test_a_failed_registration_keeps_the_registration_before():
    inspector = set_up("pattern")
    before = (inspector.kind, inspector.required_size, inspector.reference_window, inspector.inspection_frame)
    with pytest.raises(kensa.RegistrationRefused):
        inspector.register(flat(CAMERA), frame=(100, 80, 180, 120))  # another size, too
    assert (inspector.kind, inspector.required_size, inspector.reference_window, inspector.inspection_frame) == before
    assert before == ("pattern", (400, 300), (40, 30, 359, 269), (100, 80, 180, 120))
    # A registration that proves itself replaces it, with its own size.
    inspector.register(CAMERA, frame=(70, 60, 250, 150))
    assert (inspector.required_size, inspector.reference_window) == ((320, 240), (0, 0, 319, 239))
