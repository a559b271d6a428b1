#!/usr/bin/env bash
# Writes the golden output of the kensa-cli batch: for every run listed in
# tests/data/batch/runs.txt, the JSON lines of a kensa-cli built from an earlier commit, into
# tests/data/batch/golden/NAME.jsonl. The cli_golden_tests test compares the current kensa-cli
# with them ("takt_s" aside).
#
#   scripts/make_cli_golden.sh BEFORE_SOURCE BEFORE_BUILD
#
# BEFORE_SOURCE is a checkout of the earlier commit, BEFORE_BUILD its build directory with
# cli/kensa-cli, libinspection_core.a and libkensa_platform.a built. Each run goes to that
# kensa-cli. A run with an option it does not know yet (exit status 2, "unknown option") goes
# to a kensa-cli made of the cli/ sources of CLI_COMMIT (default d15ab81, which added
# --frame-corners; later ones use engine parts that BEFORE lacks) on BEFORE's engine and
# picture reader, built here; every other run is checked to give the same lines on both.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BEFORE_SOURCE BEFORE_BUILD" >&2
  exit 2
fi
before_source=$(realpath "$1")
before_build=$(realpath "$2")
repo=$(realpath "$(dirname "$0")/..")
cli_commit=${CLI_COMMIT:-d15ab81}
batch=$repo/tests/data/batch
before_cli=$before_build/cli/kensa-cli

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The command-line layer of CLI_COMMIT on BEFORE's engine: the headers of the engine come from
# BEFORE_SOURCE, those of cli/ from CLI_COMMIT.
build_mixed_cli() {
  mkdir -p "$tmp/include" "$tmp/obj"
  git -C "$repo" archive "$cli_commit" cli | tar -x -C "$tmp/include"
  for dir in bitmap imaging barcode platform; do ln -s "$before_source/$dir" "$tmp/include/$dir"; done
  local flags=(-std=c++20 -O2 -DNDEBUG -ffp-contract=off -fPIC -I"$tmp/include")
  # shellcheck disable=SC2207
  flags+=($(pkg-config --cflags Qt6Gui))
  for source in "$tmp"/include/cli/*.cpp; do
    g++ "${flags[@]}" -c "$source" -o "$tmp/obj/$(basename "$source" .cpp).o"
  done
  # shellcheck disable=SC2046
  g++ -o "$tmp/kensa-cli" "$tmp"/obj/*.o "$before_build/libkensa_platform.a" \
    "$before_build/libinspection_core.a" $(pkg-config --libs Qt6Gui) -pthread
}

mask_takt() { sed -E 's/"takt_s": [^,}]*/"takt_s": MASKED/'; }

mkdir -p "$batch/golden"
build_mixed_cli
cd "$batch"
while read -r name args; do
  case "$name" in '' | '#'*) continue ;; esac
  # shellcheck disable=SC2086
  set -- $args
  status=0
  "$before_cli" "$@" > "$tmp/out" 2> "$tmp/err" || status=$?
  if [ "$status" -eq 2 ] && grep -q "unknown option" "$tmp/err"; then
    status=0
    "$tmp/kensa-cli" "$@" > "$tmp/out" 2> "$tmp/err" || status=$?
    echo "$name: the command line of $cli_commit on the earlier engine (exit $status)"
  else
    "$tmp/kensa-cli" "$@" > "$tmp/mixed" 2> /dev/null || true
    if ! cmp -s <(mask_takt < "$tmp/out") <(mask_takt < "$tmp/mixed"); then
      echo "$name: the earlier kensa-cli and the command line of $cli_commit on its engine differ" >&2
      diff <(mask_takt < "$tmp/out") <(mask_takt < "$tmp/mixed") >&2 || true
      exit 1
    fi
    echo "$name: earlier kensa-cli (exit $status)"
  fi
  if [ "$status" -ge 2 ]; then
    cat "$tmp/err" >&2
    exit 1
  fi
  cp "$tmp/out" "golden/$name.jsonl"
done < runs.txt
