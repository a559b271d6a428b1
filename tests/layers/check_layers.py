#!/usr/bin/env python3
"""Checks that no folder includes a header of a folder above it.

The layers, lowest first; a source file may include headers of its own layer and of the
layers below. The public headers (include/kensa) include only one another.
"""
import pathlib
import re
import sys

LAYERS = [
    "include/kensa",
    "support",
    "bitmap",
    "engine/records",
    "engine/tables",
    # The stages (preprocess, registration, search, verification, refinement) implement the
    # engine's operations and are one layer with it.
    "engine",
    "barcode",
    "operator",
    "station",
    "library",
    "files",
    "pictures",
    "recipes",
    "results",
    "line",
    "camera",
    "platform",
    "cli",
    "app",
    "python",
]
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.MULTILINE)


def layer_of(path: str):
    """The deepest layer folder that holds `path` (a path from the repository root)."""
    best = None
    for index, folder in enumerate(LAYERS):
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(LAYERS[best]):
                best = index
    return best


def included_path(name: str):
    if name.startswith("kensa/"):
        return "include/" + name
    return name


def main(root: pathlib.Path) -> int:
    problems = []
    for source in sorted(root.rglob("*")):
        if source.suffix not in (".h", ".cpp", ".in") or not source.is_file():
            continue
        relative = source.relative_to(root).as_posix()
        own = layer_of(relative)
        if own is None:
            continue
        for name in INCLUDE.findall(source.read_text(errors="replace")):
            target = layer_of(included_path(name))
            if target is None:
                continue  # the standard library or another project's header
            if LAYERS[own] == "include/kensa" and LAYERS[target] != "include/kensa":
                problems.append(f"{relative}: the public header includes {name}")
            elif target > own:
                problems.append(f"{relative} ({LAYERS[own]}) includes {name} ({LAYERS[target]}), a layer above it")
    for problem in problems:
        print(problem)
    print(f"{len(problems)} include(s) against the layers")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")))
