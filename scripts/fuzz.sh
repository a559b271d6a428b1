#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang's libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for SECONDS seconds:
#   scripts/fuzz.sh SECONDS [TARGET...]     (default: every target)
# Each target starts from its committed corpus fuzz/corpus/<target>/; the inputs it finds go to
# a work corpus in the build directory, never into the repository. A crash leaves its input in
# <build>/fuzz-artifacts/<target>/ (cleared when the target runs again); copy it to fuzz/regressions/<target>/ once the fault is
# fixed, so that ctest replays it from then on. Exit status 1 when any target found a fault.
#   KENSA_FUZZ_BUILD_DIR  build directory (default: build-fuzz)
#   KENSA_FUZZ_JOBS       targets run at the same time (default: 1)
#   KENSA_FUZZ_NICE       nice level of the runs (default: 15)
set -euo pipefail

seconds=${1:-}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: $0 SECONDS [TARGET...]" >&2
  exit 2
fi
shift
cd "$(dirname "$0")/.."

all_targets=(picture_reader file_picture_reader code39 barcode_read engine cli_arguments recipe_reader)
targets=("$@")
((${#targets[@]})) || targets=("${all_targets[@]}")

# Longest input and the time one input may take, per target.
# A recipe made by registration on a photograph is about 100 KB, most of it its window's PNG.
declare -A max_len=([picture_reader]=16384 [file_picture_reader]=16384 [code39]=2048 [barcode_read]=1024 [engine]=512
                    [cli_arguments]=512 [recipe_reader]=131072)
declare -A timeout=([picture_reader]=20 [file_picture_reader]=20 [code39]=10 [barcode_read]=20 [engine]=120
                    [cli_arguments]=120 [recipe_reader]=120)
for t in "${targets[@]}"; do
  [ -n "${max_len[$t]:-}" ] || { echo "unknown target '$t' (known: ${all_targets[*]})" >&2; exit 2; }
done

# clang++, its libFuzzer runtime and its OpenMP library (the search uses OpenMP), from Debian's
# packages.
packages=(clang libclang-rt-14-dev libomp-14-dev)
# shellcheck source=scripts/install-missing.sh
source scripts/install-missing.sh  # from the repository root
install_missing "${packages[@]}"

build=${KENSA_FUZZ_BUILD_DIR:-build-fuzz}
jobs=${KENSA_FUZZ_JOBS:-1}
niceness=${KENSA_FUZZ_NICE:-15}
CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKENSA_SANITIZE=ON -DKENSA_FUZZ=ON
cmake --build "$build" -j"$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}")

# One target: its log in <build>/fuzz-logs/<target>.log.
run_target() {
  local t=$1
  local work="$build/fuzz-corpus/$t" artifacts="$build/fuzz-artifacts/$t"
  rm -rf "$artifacts"
  mkdir -p "$work" "$artifacts" "$build/fuzz-logs"
  QT_QPA_PLATFORM=offscreen nice -n "$niceness" "$build/fuzz/fuzz_$t" \
    -max_total_time="$seconds" -max_len="${max_len[$t]}" -timeout="${timeout[$t]}" \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "fuzz/corpus/$t" \
    >"$build/fuzz-logs/$t.log" 2>&1
}

status=0
running=0
for t in "${targets[@]}"; do
  echo "fuzzing $t for ${seconds} s (log: $build/fuzz-logs/$t.log)"
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

for t in "${targets[@]}"; do
  log="$build/fuzz-logs/$t.log"
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  # Slow inputs are noted in the log but are no fault.
  found=$(find "$build/fuzz-artifacts/$t" -type f ! -name 'slow-unit-*' | wc -l)
  if grep -qE '^==[0-9]+==ERROR|runtime error:|deadly signal|written to .*/(crash|leak|timeout|oom)-' "$log" ||
    [ "$found" -gt 0 ]; then
    echo "$t: $runs runs, FAULT FOUND: see $log and $build/fuzz-artifacts/$t/"
    status=1
  else
    echo "$t: $runs runs, no fault"
  fi
done
exit "$status"
