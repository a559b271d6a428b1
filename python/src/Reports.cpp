/*
 * Registers read-only Python classes over the C++ inspection and barcode reports and builds their
 * repr text. Each property converts its value when read, so the stored report stays as it came.
 * For inspections, Found decides whether the located values (judgement, quality, tilt, centre,
 * outline) are returned or replaced by None; the refined values follow the optional refined block
 * instead, and the result line its own emptiness. VerdictName gives the one verdict spelling that
 * both classes and their reprs use.
 */
#include "Reports.h"

#include <cstdio>

#include <pybind11/stl.h>

#include "Errors.h"

namespace py = pybind11;

namespace kensa::python {

namespace {

// Something was found: an OK, or an NG whose 判定値 stayed below the threshold. Only then do
// the values belong to this picture (kensa-cli writes null for them otherwise).
bool Found(const InspectionReport& r) { return r.verdict == Verdict::Ok || r.belowJudgement; }

// Coordinates go out as a Python (x, y) tuple of ints, the form centre and each outline corner
// take.
py::object PointOf(Point p) { return py::make_tuple(p.X, p.Y); }

// A fresh list sized up front and filled by index, one Python int per raw value, so callers may
// change it without touching the report.
py::list ResultsOf(const ResultValues& results) {
    py::list list(results.size());
    for (size_t i = 0; i < results.size(); ++i) list[i] = py::int_(results[i]);
    return list;
}

// Microseconds to seconds as a float: 1500000 gives 1.5.
double Seconds(std::chrono::microseconds takt) { return static_cast<double>(takt.count()) / 1e6; }

// Python's repr of the name, so the repr shows it quoted and escaped just as Python would, e.g.
// 'part 1.png'.
std::string Quoted(const std::string& name) { return py::repr(TextOf(name)); }

// snprintf into a 64-byte buffer cuts off anything longer than 63 characters and always ends it
// with a terminator.
std::string Formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string PointText(Point p) { return "(" + std::to_string(p.X) + ", " + std::to_string(p.Y) + ")"; }

// Builds the repr from the stored report; judged values appear only when Found holds, with a note
// when an NG still found the pattern.
std::string InspectionRepr(const PyInspectionReport& self) {
    const InspectionReport& r = self.report;
    // Example where nothing was found: <kensa.InspectionReport 'a.png' NG (nothing found)
    // takt_s=0.012345>.
    std::string text = "<kensa.InspectionReport " + Quoted(self.name) + " " + VerdictName(r.verdict);
    if (!Found(r)) {
        if (r.verdict == Verdict::Ng) text += " (nothing found)";
    } else {
        if (r.belowJudgement) text += " (below the judgement threshold)";
        // The tilt is shown as its stored text, not reformatted from tiltDeg, so it matches
        // tilt_text.
        text += " judgement=" + std::to_string(r.judgement) + " quality=" + std::to_string(r.quality) +
                " tilt_deg=" + r.tiltText + " centre=" + PointText(r.centre);
        // The refined pose is added only when the optional refined block is present, to three
        // decimals.
        if (r.refined)
            text += " centre_refined=(" + Formatted("%.3f", r.refined->x) + ", " + Formatted("%.3f", r.refined->y) +
                    ") tilt_refined_deg=" + Formatted("%.3f", r.refined->tiltDeg);
    }
    // The takt closes every repr, found or not, to the microsecond with %.6f.
    return text + " takt_s=" + Formatted("%.6f", Seconds(r.takt)) + ">";
}

std::string BarcodeRepr(const PyBarcodeReport& self) {
    const BarcodeReport& r = self.report;
    std::string text = "<kensa.BarcodeReport " + Quoted(self.name) + " " + VerdictName(r.verdict);
    // A barcode that was never judged shows only its name and 'none'; otherwise the agreed text
    // and the number of scan lines follow.
    if (r.verdict != Verdict::NotJudged)
        text += " text=" + std::string(py::repr(TextOf(r.text))) + " lines=" + std::to_string(r.lineTexts.size());
    return text + ">";
}

// The caller builds the value either way and it is dropped for None when nothing was found, so its
// C++ field is read even then.
py::object IfFound(const InspectionReport& r, py::object value) { return Found(r) ? std::move(value) : py::none(); }

}  // namespace

// Every verdict other than Ok and Ng, such as NotJudged, maps to "none".
const char* VerdictName(Verdict verdict) {
    if (verdict == Verdict::Ok) return "OK";
    if (verdict == Verdict::Ng) return "NG";
    return "none";
}

// No constructor is bound, so Python can read these objects but cannot make them; every property
// is read-only and converts on each access.
void AddReports(py::module_& module) {
    using Report = PyInspectionReport;
    py::class_<Report>(module, "InspectionReport",
                       "What Inspector.inspect() found in one picture. The values judgement ... centre are\n"
                       "None when nothing was found; an NG below the judgement threshold has the values of\n"
                       "what was found. as_dict() gives the fields of kensa-cli's line.")
        .def_property_readonly("name", [](const Report& s) { return TextOf(s.name); }, "The picture's name, as given to inspect().")
        .def_property_readonly("verdict", [](const Report& s) { return VerdictName(s.report.verdict); },
                               "'OK' or 'NG' (the verdict of kensa-cli's line).")
        .def_property_readonly("ok", [](const Report& s) { return s.report.verdict == Verdict::Ok; },
                               "True for an OK verdict.")
        .def_property_readonly("found", [](const Report& s) { return Found(s.report); },
                               "True when the pattern was found: an OK, or an NG below the judgement threshold.")
        .def_property_readonly("below_judgement", [](const Report& s) { return s.report.belowJudgement; },
                               "NG although the pattern was found: its judgement (判定値) stayed below the threshold.")
        .def_property_readonly("code", [](const Report& s) { return s.report.code; },
                               "The engine's own result: 1 found, 2 not found.")
        .def_property_readonly("judgement", [](const Report& s) { return IfFound(s.report, py::int_(s.report.judgement)); },
                               "判定値: the verified correlation in percent (int), or None.")
        .def_property_readonly("quality", [](const Report& s) { return IfFound(s.report, py::int_(s.report.quality)); },
                               "検索品質値: the search quality reached (int), or None.")
        .def_property_readonly("tilt_deg", [](const Report& s) { return IfFound(s.report, py::float_(s.report.tiltDeg)); },
                               "傾き: the clockwise turn on the screen in degrees (float), or None.")
        .def_property_readonly("tilt_text", [](const Report& s) { return IfFound(s.report, TextOf(s.report.tiltText)); },
                               "The tilt as the result line and kensa-cli show it ('%.1f'), or None.")
        .def_property_readonly("takt_s", [](const Report& s) { return Seconds(s.report.takt); },
                               "The search's time in seconds (steady clock, microseconds), also when nothing was found.")
        .def_property_readonly("outline", [](const Report& s) {
                                   // The outline is None unless found; otherwise its four corners,
                                   // in the stored order, become a tuple of (x, y) tuples.
                                   if (!Found(s.report)) return py::object(py::none());
                                   const auto& o = s.report.outline;
                                   return py::object(py::make_tuple(PointOf(o[0]), PointOf(o[1]), PointOf(o[2]), PointOf(o[3])));
                               },
                               "The found frame's corners ((x, y) x 4, reference window pixels): top-left, top-right,\n"
                               "bottom-right, bottom-left of the turned frame; or None.")
        .def_property_readonly("centre", [](const Report& s) { return Found(s.report) ? PointOf(s.report.centre) : py::none(); },
                               "The found pattern's centre (x, y) in picture pixels, or None.")
        .def_property_readonly("line", [](const Report& s) {
                                   // The line is None whenever its text is empty, decided by the
                                   // text itself rather than by Found.
                                   return s.report.line.empty() ? py::object(py::none()) : py::object(TextOf(s.report.line));
                               },
                               "The window's result line after 'OK  ' (判定値, 検索品質値, 傾き, タクト), or None unless OK.")
        .def_property_readonly("centre_refined", [](const Report& s) {
                                   // This and the other refined properties test only whether
                                   // refined is present, not the verdict.
                                   return s.report.refined ? py::object(py::make_tuple(s.report.refined->x, s.report.refined->y))
                                                           : py::object(py::none());
                               },
                               "After an OK: the centre of the registered frame to a fraction of a pixel (x, y),\n"
                               "picture pixels (floats); else None.")
        .def_property_readonly("tilt_refined_deg", [](const Report& s) { return s.report.refined ? py::object(py::float_(s.report.refined->tiltDeg)) : py::object(py::none()); },
                               "After an OK: the clockwise turn to a fraction of a degree (float); else None.")
        .def_property_readonly("correlation_refined", [](const Report& s) { return s.report.refined ? py::object(py::float_(s.report.refined->correlation)) : py::object(py::none()); },
                               "After an OK: the normalised correlation at the refined pose (float, never below the\n"
                               "verified correlation); else None.")
        .def_property_readonly("results", [](const Report& s) { return ResultsOf(s.report.results); },
                               "The 18 raw values as kensa-cli prints them in intDt (a new list of ints); all 0\n"
                               "when nothing was found.")
        .def("__repr__", &InspectionRepr);

    using Barcode = PyBarcodeReport;
    // Unlike InspectionReport, text, line_texts and results are returned whatever the verdict.
    py::class_<Barcode>(module, "BarcodeReport",
                        "What Inspector.read_barcode() read. as_dict() gives the fields of kensa-cli's line.")
        .def_property_readonly("name", [](const Barcode& s) { return TextOf(s.name); }, "The picture's name, as given to read_barcode().")
        .def_property_readonly("verdict", [](const Barcode& s) { return VerdictName(s.report.verdict); },
                               "'OK' (the expected text was read), 'NG', or 'none' when nothing was read.")
        .def_property_readonly("ok", [](const Barcode& s) { return s.report.verdict == Verdict::Ok; },
                               "True when the expected text was read.")
        .def_property_readonly("code", [](const Barcode& s) { return s.report.code; },
                               "The engine's own result: 0 nothing read, 1 confirmed, 2 not.")
        .def_property_readonly("text", [](const Barcode& s) { return TextOf(s.report.text); },
                               "The text the scan lines agree on, start and stop characters included: per position\n"
                               "the character more than half of them hold, '?' where none has a majority.")
        .def_property_readonly("line_texts", [](const Barcode& s) {
                                   // Each access builds a new list, so appending to it in Python
                                   // leaves the report's scan-line texts as they were.
                                   py::list lines;
                                   for (const std::string& line : s.report.lineTexts) lines.append(TextOf(line));
                                   return lines;
                               },
                               "The text of each scan line (a new list of str).")
        .def_property_readonly("results", [](const Barcode& s) { return ResultsOf(s.report.results); },
                               "The 18 raw values as kensa-cli prints them in intDt (a new list of ints).")
        .def("__repr__", &BarcodeRepr);
}

}  // namespace kensa::python
