/*
 * Creates Kensa's Python exception classes in the module, each under its base (Error under
 * RuntimeError, the others under Error or PictureError). It also registers a translator that turns
 * a kensa::Error escaping a bound function into the matching class. The translator builds the
 * instance itself: it calls the class with the C++ message, sets attributes such as name, reason
 * or problem on it, then raises it. The class objects are kept in file-scope pointers that
 * AddErrors fills, so AddErrors must run before any call can throw.
 */
#include "Errors.h"

#include <exception>
#include <initializer_list>
#include <string>
#include <utility>

#include <kensa/kensa.h>

namespace py = pybind11;

namespace kensa::python {

namespace {

// The classes live as long as the interpreter; they are never released, so that nothing is
// left to release after it has gone.
PyObject* error = nullptr;
// Each pointer holds the new reference PyErr_NewExceptionWithDoc returned; each is null until
// AddErrors runs.
PyObject* pictureError = nullptr;
PyObject* sizeMismatch = nullptr;
PyObject* registrationRefused = nullptr;
PyObject* internalError = nullptr;
PyObject* recipeError = nullptr;
PyObject* writeError = nullptr;

// Creates the class named kensa.<name> with its docstring under `base`; a Python failure becomes
// error_already_set with the Python error still set.
PyObject* AddClass(py::module_& module, const char* name, const char* doc, PyObject* base) {
    const std::string qualified = std::string("kensa.") + name;
    PyObject* type = PyErr_NewExceptionWithDoc(qualified.c_str(), doc, base, nullptr);
    if (type == nullptr) throw py::error_already_set();
    module.add_object(name, py::handle(type));  // the module holds a reference of its own
    return type;
}

// The Python spellings of the problem; a value outside the three enumerators gives "unknown".
const char* ProblemName(RegistrationProblem problem) {
    switch (problem) {
        case RegistrationProblem::NearEdge: return "near_edge";
        case RegistrationProblem::LittleTexture: return "little_texture";
        case RegistrationProblem::Repeats: return "repeats";
    }
    return "unknown";
}

py::tuple SizeOf(PictureSize size) { return py::make_tuple(size.width, size.height); }

using Attributes = std::initializer_list<std::pair<const char*, py::object>>;

// Raises an instance of `type` with the message what() and the given attributes.
void Raise(PyObject* type, const Error& e, Attributes attributes = {}) {
    // Borrowed, since the pointer's own reference stays with this file; calling the class makes an
    // instance whose str() is the message.
    py::object instance = py::reinterpret_borrow<py::object>(type)(TextOf(e.what()));
    for (const auto& [name, value] : attributes) instance.attr(name) = value;
    // The instance itself is raised, so the attributes set above reach the except clause.
    PyErr_SetObject(type, instance.ptr());
}

// Clauses are tried in order, so a class listed above wins over a base of it listed below. An
// exception that is no kensa::Error leaves this function and goes on to pybind11's other
// translators.
void Translate(std::exception_ptr thrown) {
    try {
        // A null exception_ptr raises nothing.
        if (thrown) std::rethrow_exception(thrown);
    } catch (const PictureSizeMismatch& e) {
        Raise(sizeMismatch, e, {{"name", TextOf(e.fileName())}, {"reason", TextOf(e.reason())},
                                {"required", SizeOf(e.required())}, {"declared", SizeOf(e.declared())}});
    } catch (const PictureError& e) {
        Raise(pictureError, e, {{"name", TextOf(e.fileName())}, {"reason", TextOf(e.reason())}});
    } catch (const RegistrationRefused& e) {
        Raise(registrationRefused, e, {{"problem", py::str(ProblemName(e.problem()))}});
    } catch (const RecipeError& e) {
        Raise(recipeError, e, {{"name", TextOf(e.fileName())}, {"reason", TextOf(e.reason())}});
    } catch (const WriteError& e) {
        Raise(writeError, e, {{"name", TextOf(e.fileName())}, {"reason", TextOf(e.reason())}});
    } catch (const AssertionError& e) {
        Raise(internalError, e, {{"unit", TextOf(e.unit())}, {"line", py::int_(e.line())}});
    } catch (const Error& e) {
        Raise(error, e);
    }
}

}  // namespace

// Invalid UTF-8 bytes become U+FFFD under the "replace" handler instead of failing; the new
// reference is stolen into the returned str.
py::str TextOf(const std::string& text) {
    PyObject* decoded = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
    if (decoded == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(decoded);
}

// Each class is created after its base, which it needs as `base`.
void AddErrors(py::module_& module) {
    error = AddClass(module, "Error",
                     "Base of every error Kensa raises: a value out of range, a frame that does not fit the\n"
                     "reference window, an inspection before a registration, a picture that cannot be taken.\n"
                     "str(error) says what was wrong. The inspector stays as it was before the call. A subclass\n"
                     "of RuntimeError; an NG verdict is never an exception.",
                     PyExc_RuntimeError);
    pictureError = AddClass(module, "PictureError",
                            "A picture that cannot be taken: not uint8, not H x W x 3 or H x W, empty, too large.\n"
                            "Attributes: name (the picture's name) and reason (what was wrong with it).",
                            error);
    sizeMismatch = AddClass(module, "PictureSizeMismatch",
                            "A picture whose size is not the registration picture's. It is not taken, and until\n"
                            "a picture of the right size is, inspect() and read_barcode() raise Error: a refused\n"
                            "picture is never judged. Attributes as PictureError, and required and declared:\n"
                            "(width, height) of the registration picture and of the refused one.",
                            pictureError);
    registrationRefused = AddClass(module, "RegistrationRefused",
                                   "A registration that did not prove itself: the pattern, searched for in its own\n"
                                   "picture, was not found where it was drawn. The inspector keeps what it had.\n"
                                   "Attribute problem: 'near_edge' (the frame lies too near the reference window's\n"
                                   "edge), 'little_texture' (too little texture to be found again) or 'repeats'\n"
                                   "(a second place in the window scores nearly as well).",
                                   error);
    internalError = AddClass(module, "InternalError",
                             "A failed internal check of the engine. Attributes: unit and line that raised it.",
                             error);
    recipeError = AddClass(module, "RecipeError",
                           "A recipe file that cannot be opened: missing, damaged, of a newer format, or with a\n"
                           "setting out of range. Attributes: name (the file) and reason (what is wrong in it).",
                           error);
    writeError = AddClass(module, "WriteError",
                          "A file that could not be written (a full disk, a file already there that is to be kept).\n"
                          "What was at the path before is left as it was. Attributes: name and reason.",
                          error);
    // pybind11 calls it for each C++ exception that leaves a bound function.
    py::register_exception_translator(&Translate);
}

}  // namespace kensa::python
