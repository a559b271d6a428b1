"""Recipes from Python: saved and opened, they inspect number for number as the inspector they
came from and as kensa-cli inspects with them; a linked two-slot recipe made by kensa-cli reads
its label where the part was found; files are read without Qt as kensa-cli reads them."""
import json
import subprocess

import numpy
import pytest

import kensa
from conftest import BATCH, DATA, kensa_cli_path, read_bgr

PARTS = ["astro_moved.png", "astro_turn6.png", "astro_turn-20.png", "astro_brick.png"]
LINKED = DATA / "linked"


def numbers(report):
    return (report.verdict, report.judgement, report.quality, report.tilt_text, report.outline, report.centre,
            report.results, report.centre_refined, report.tilt_refined_deg, report.correlation_refined)


def test_a_saved_recipe_opens_into_the_same_inspections(tmp_path):
    made = kensa.Inspector()
    made.register(read_bgr("astro_ref.png"), window=(40, 30), frame=(100, 80, 180, 120))
    path = str(tmp_path / "astro.kensa")
    made.save_recipe(path, quality=60, judgement=70)
    opened = kensa.Inspector.open_recipe(path)
    assert opened.kind == "pattern" and opened.required_size == made.required_size
    for part in PARTS:
        [report] = opened.inspect_all(read_bgr(part), name=part)
        assert numbers(report) == numbers(made.inspect(read_bgr(part), quality=60, judgement=70, name=part))
    with pytest.raises(kensa.WriteError) as kept:
        made.save_recipe(path, replace=False)
    assert kept.value.name == path


def test_a_linked_recipe_reads_the_label_where_the_part_is(tmp_path):
    path = str(tmp_path / "linked.kensa")
    subprocess.run([kensa_cli_path(), "register", "--reference", str(LINKED / "scene_ref.png"), "--window", "80,60",
                    "--frame-corners", "60,30,180,110", "--barcode-region", "37,150,281,205", "--expect", "TEST",
                    "--link", "--output", path], check=True, capture_output=True)
    inspector = kensa.Inspector.open_recipe(path)
    assert inspector.kind == "several"
    for picture in sorted(p.name for p in LINKED.glob("scene_*.png") if p.name != "scene_ref.png"):
        pattern, label = inspector.inspect_all(read_bgr(picture, LINKED), name=picture)
        assert (pattern.verdict, label.verdict, label.text) == ("OK", "OK", "*TEST*"), picture
        cli = subprocess.run([kensa_cli_path(), "inspect", "--recipe", path, str(LINKED / picture)],
                             capture_output=True, text=True)
        slots = json.loads(cli.stdout)["slots"]
        assert [slots[0]["intDt"], slots[1]["intDt"]] == [pattern.results, label.results]


@pytest.mark.parametrize("name", ["astro_ref.png", "camera_ref.png", "label_code39_n2_r3.png"])
def test_read_picture_gives_the_pixels_scikit_image_reads(name):
    picture = kensa.read_picture(str(BATCH / name))
    assert picture.dtype == numpy.uint8 and picture.flags.c_contiguous
    assert numpy.array_equal(picture, read_bgr(name))


@pytest.mark.parametrize("content, error", [
    (b"", kensa.RecipeError),
    (b'{"kensa_recipe": 2}', kensa.RecipeError),
    (b"not a recipe", kensa.RecipeError),
])
def test_a_bad_recipe_raises_recipe_error_naming_the_file(tmp_path, content, error):
    path = tmp_path / "bad.kensa"
    path.write_bytes(content)
    with pytest.raises(error) as raised:
        kensa.Inspector.open_recipe(str(path))
    assert raised.value.name == str(path) and raised.value.reason


def test_read_picture_refuses_what_it_cannot_read(tmp_path):
    with pytest.raises(kensa.PictureError) as raised:
        kensa.read_picture(str(tmp_path / "missing.png"))
    assert "does not exist" in raised.value.reason
