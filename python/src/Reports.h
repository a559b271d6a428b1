#pragma once
// The reports of an inspection and of a barcode read as Python objects: the C++ report kept as
// it came, its values turned into Python ones when they are asked for.
#include <string>

#include <pybind11/pybind11.h>

#include <kensa/kensa.h>

namespace kensa::python {

struct PyInspectionReport {
    InspectionReport report;
    std::string name;  // of the picture inspected
};

struct PyBarcodeReport {
    BarcodeReport report;
    std::string name;
};

// "OK", "NG" or "none" (nothing judged).
const char* VerdictName(Verdict verdict);

// Adds InspectionReport and BarcodeReport to `module`.
void AddReports(pybind11::module_& module);

}  // namespace kensa::python
