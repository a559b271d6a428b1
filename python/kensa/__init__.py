"""Kensa: visual inspection of pictures held as NumPy arrays.

    import cv2, kensa

    inspector = kensa.Inspector()
    inspector.register(cv2.imread("reference.png"), window=(40, 30), frame=(100, 80, 180, 120))
    report = inspector.inspect(cv2.imread("part.png"), quality=50)
    print(report.verdict, report.judgement, report.tilt_text, report.centre_refined)

Pictures are uint8 arrays, H x W x 3 in blue-green-red order (as cv2.imread gives them; any
strides, so rgb[..., ::-1] will do) or H x W gray. The numbers are those of the C++ library and
of kensa-cli: report.as_dict() gives the fields of kensa-cli's JSON line.

Errors: kensa.Error (a RuntimeError) and its subclasses PictureError, PictureSizeMismatch,
RegistrationRefused and InternalError, with the C++ library's messages. An argument of the
wrong Python type (a picture that is not a NumPy array, a window that is not two ints) raises
TypeError. An NG verdict is a value, never an exception.

Recipes: inspector.save_recipe("part.kensa") keeps what is registered in one file, and
kensa.Inspector.open_recipe("part.kensa") (also a recipe kensa-cli register made, of several
slots) inspects with it again; inspector.inspect_all(picture) gives every slot's report.
kensa.read_picture(path) reads a BMP, PNG or JPEG file into a BGR array without Qt.
"""

from ._kensa import (
    REFERENCE_WINDOW_SIZE,
    BarcodeReport,
    Error,
    InspectionReport,
    Inspector,
    InternalError,
    PictureError,
    PictureSizeMismatch,
    RecipeError,
    RegistrationRefused,
    WriteError,
    __version__,
    read_picture,
)

__all__ = [
    "REFERENCE_WINDOW_SIZE",
    "BarcodeReport",
    "Error",
    "InspectionReport",
    "Inspector",
    "InternalError",
    "PictureError",
    "RecipeError",
    "WriteError",
    "read_picture",
    "PictureSizeMismatch",
    "RegistrationRefused",
    "__version__",
]

# Decimals of kensa-cli's refined pose: thousandths of a pixel and of a degree; the correlation
# to 1 / 100000.
_POSE_DECIMALS = 3
_CORRELATION_DECIMALS = 5


def _decimal(value, digits):
    """`value` as kensa-cli writes it: printf's "%.*f", read back (a value that rounds to zero
    without its minus sign)."""
    return float(f"{value:.{digits}f}") + 0.0


def _inspection_fields(report):
    """The fields of kensa-cli inspect's line for this report, after "file", in its order:
    result, judgement, quality, tilt_deg, takt_s, outline, centre, intDt, and after an OK
    centre_refined, tilt_refined_deg, correlation_refined (rounded as kensa-cli rounds them).
    The values are None where kensa-cli writes null."""
    found = report.found
    fields = {
        "result": report.verdict,
        "judgement": report.judgement,
        "quality": report.quality,
        "tilt_deg": float(report.tilt_text) if found else None,
        "takt_s": report.takt_s if found else None,
        "outline": [list(corner) for corner in report.outline] if found else None,
        "centre": list(report.centre) if found else None,
        "intDt": report.results,
    }
    if report.centre_refined is not None:
        fields["centre_refined"] = [_decimal(v, _POSE_DECIMALS) for v in report.centre_refined]
        fields["tilt_refined_deg"] = _decimal(report.tilt_refined_deg, _POSE_DECIMALS)
        fields["correlation_refined"] = _decimal(report.correlation_refined, _CORRELATION_DECIMALS)
    return fields


def _barcode_fields(report):
    """The fields of kensa-cli barcode's line for this report, after "file": result, text,
    lines, intDt."""
    return {
        "result": report.verdict,
        "text": report.text,
        "lines": report.line_texts,
        "intDt": report.results,
    }


InspectionReport.as_dict = _inspection_fields
BarcodeReport.as_dict = _barcode_fields
