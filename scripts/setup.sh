#!/usr/bin/env bash
# Installs the Debian packages that are missing, builds Kensa, then starts the window (run)
# or runs the whole test suite through ctest (test). Run it as root from any directory.
#   KENSA_BUILD_DIR   build directory (default: build)
#   KENSA_CMAKE_ARGS  extra arguments for cmake, e.g. -DKENSA_SANITIZE=ON
set -euo pipefail

mode=${1:-}
case "$mode" in
  run | test) ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

cd "$(dirname "$0")/.."

packages=(
  cmake g++ make                      # toolchain
  qt6-base-dev                        # Qt 6 Widgets and Qt Test
  qt6-tools-dev qt6-l10n-tools        # Qt's linguist tools: the window's Japanese translation
  qt6-translations-l10n               # Qt's own Japanese texts (dialog buttons and labels)
  libgtest-dev libbenchmark-dev       # GoogleTest, Google Benchmark
  libcli11-dev nlohmann-json3-dev     # kensa-cli's command line and JSON lines
  libpng-dev libjpeg62-turbo-dev      # PNG and JPEG files read without Qt (kensa_pictures)
  libsqlite3-dev                      # line mode's record of the inspections
  libomp-14-dev                       # LLVM's OpenMP runtime, for the thread-sanitised build
  fonts-ipafont-gothic                # Japanese gothic font for the window's texts
  python3-skimage                     # public-domain photographs used by the tests
  pybind11-dev python3-dev            # the Python module kensa, for Debian's /usr/bin/python3
  python3-numpy python3-pytest        # its pictures (NumPy arrays) and its tests
  xvfb xauth                          # a virtual display where there is no desktop
  desktop-file-utils                  # checks the installed menu entry
  libaravis-dev aravis-tools          # GenICam cameras for line mode; the fake GigE Vision camera
  libusb-1.0-0-dev zlib1g-dev         # named by aravis-0.8.pc, which pkg-config wants present
  pkg-config                          # finds Aravis for CMake; builds the pkg-config consumer test
  iproute2                            # loopback in the camera tests' own network namespace
)
# shellcheck source=scripts/install-missing.sh
source scripts/install-missing.sh  # from the repository root
install_missing "${packages[@]}"

build=${KENSA_BUILD_DIR:-build}
# shellcheck disable=SC2086
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${KENSA_CMAKE_ARGS:-}
cmake --build "$build" -j"$(nproc)"

if [ "$mode" = run ]; then
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting the window on a virtual display (Xvfb)."
    exec xvfb-run -a "$build/app/kensa"
  fi
  exec "$build/app/kensa"
fi

cd "$build"
exec ctest --output-on-failure -j"$(nproc)"
