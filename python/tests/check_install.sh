#!/usr/bin/env bash
# Installs the component "python" of a build into a temporary prefix and imports the package
# from there alone: it must be the installed copy, of the project's version, and inspect.
#   check_install.sh CMAKE BUILD_DIR PYTHON INSTALL_DIR VERSION
set -euo pipefail

cmake=$1
build=$2
python=$3
install_dir=$4
version=$5
prefix=$(mktemp -d "${TMPDIR:-/tmp}/kensa-python-XXXXXX")
trap 'rm -rf "$prefix"' EXIT

case $install_dir in
  /*) echo "KENSA_PYTHON_INSTALL_DIR is absolute ($install_dir): not installed into a temporary prefix"
      exit 77 ;;  # skipped
esac
"$cmake" --install "$build" --prefix "$prefix" --component python >/dev/null
package_dir=$prefix/$install_dir

# The package and nothing else.
installed=$(cd "$prefix" && find . -type f | sort)
pattern="^\./$install_dir/kensa/(__init__\.py|_kensa\..*\.so)\$"
if [ "$(grep -cE "$pattern" <<<"$installed")" -ne 2 ] || [ "$(wc -l <<<"$installed")" -ne 2 ]; then
  echo "FAIL: installed into $prefix:"
  echo "$installed"
  exit 1
fi

# From a folder of its own, with only the installed copy on the path (not the build tree's).
cd "$prefix"
PYTHONPATH=$package_dir PYTHONDONTWRITEBYTECODE=1 "$python" - "$package_dir" "$version" <<'EOF'
import os
import sys

import numpy as np

import kensa

package_dir, version = sys.argv[1:]
where = os.path.dirname(os.path.realpath(kensa.__file__))
assert where == os.path.realpath(os.path.join(package_dir, "kensa")), where
assert kensa.__version__ == version, (kensa.__version__, version)

# A ring and a bar on a smooth background, found again where they were drawn.
y, x = np.mgrid[0:240, 0:320]
level = 60 + 40 * np.sin(x / 23.0) * np.cos(y / 17.0)
r = np.hypot(x - 150, y - 100)
level[(r > 14) & (r < 22)] = 230
level[(x > 175) & (x < 205) & (y > 92) & (y < 108)] = 200
picture = level.astype(np.uint8)

inspector = kensa.Inspector(threads=1)
inspector.register(picture, frame=(120, 72, 212, 128))
report = inspector.inspect(picture)
assert report.verdict == "OK" and report.judgement == 100, report
print("installed package:", where, report)
EOF
