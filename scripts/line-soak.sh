#!/usr/bin/env bash
# Line mode soak: PICTURES pictures (default 10000) of the golden batch's astronaut part land in
# a watched folder while `kensa-cli line` runs on them. Fails unless every picture has exactly one
# row, every verdict is the one `kensa-cli inspect --recipe` gives the same picture, and the
# line's resident memory stays flat (when the last picture lands no higher than after the first
# tenth, give or take SLACK_KB, default 4096).
#   scripts/line-soak.sh [PICTURES]
#   KENSA_BUILD_DIR   build directory (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

pictures=${1:-10000}
slack_kb=${SLACK_KB:-4096}
build=${KENSA_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target kensa-cli >/dev/null
cli=$(realpath "$build/cli/kensa-cli")
batch=tests/data/batch
parts=(astro_ref.png astro_moved.png astro_turn6.png astro_turn-20.png astro_turn90.png astro_brick.png)

line=
work=$(mktemp -d "${TMPDIR:-/tmp}/kensa-line-soak-XXXXXX")
trap 'if [ -n "$line" ]; then kill "$line" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
mkdir "$work/in"
"$cli" register --reference "$batch/astro_ref.png" --window 40,30 --frame 100,80,180,120 --output "$work/astro.kensa" >/dev/null

# What inspect --recipe says of each part: the verdict every copy of it must get.
declare -A expected
for part in "${parts[@]}"; do
  # (exit status 3 for an NG part)
  expected[$part]=$({ "$cli" inspect --recipe "$work/astro.kensa" "$batch/$part" || true; } |
                    python3 -c 'import json,sys; print(json.loads(sys.stdin.readline())["result"])')
done

"$cli" line --recipe "$work/astro.kensa" --watch "$work/in" --db "$work/line.sqlite" \
  --max-pictures "$pictures" >"$work/lines.jsonl" 2>"$work/errors.txt" &
line=$!
sleep 0.5

rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$line/status" 2>/dev/null || echo 0; }
rows() { python3 -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT COUNT(*) FROM inspections").fetchone()[0])' "$work/line.sqlite" 2>/dev/null || echo 0; }

early_rss=0
for ((i = 0; i < pictures; i++)); do
  part=${parts[i % ${#parts[@]}]}
  cp "$batch/$part" "$work/in/.p$i.png.part"
  mv "$work/in/.p$i.png.part" "$work/in/p$(printf '%05d' "$i")-$part"
  # Keep at most a few hundred pictures ahead of the line.
  if ((i % 200 == 199)); then
    while (($(rows) < i - 400)); do sleep 0.05; done
  fi
  ((i == pictures / 10)) && early_rss=$(rss_kb)
done
# The line is at most a few hundred pictures behind: still at work.
late_rss=$(rss_kb)
wait "$line" || { echo "FAIL: kensa-cli line exited with $?"; cat "$work/errors.txt"; exit 1; }

python3 - "$work/line.sqlite" "$pictures" "${expected[astro_ref.png]}" "${expected[astro_moved.png]}" \
  "${expected[astro_turn6.png]}" "${expected[astro_turn-20.png]}" "${expected[astro_turn90.png]}" \
  "${expected[astro_brick.png]}" <<'PY'
import os, sqlite3, sys
database, pictures = sys.argv[1], int(sys.argv[2])
parts = ["astro_ref.png", "astro_moved.png", "astro_turn6.png", "astro_turn-20.png", "astro_turn90.png", "astro_brick.png"]
expected = dict(zip(parts, sys.argv[3:]))
db = sqlite3.connect(database)
assert db.execute("PRAGMA integrity_check").fetchone()[0] == "ok"
rows = db.execute("SELECT source, verdict FROM inspections").fetchall()
sources = [s for s, _ in rows]
assert len(rows) == pictures, f"{len(rows)} rows for {pictures} pictures"
assert len(set(sources)) == pictures, "a picture was inspected twice"
wrong = [(s, v) for s, v in rows if v != expected[os.path.basename(s).split("-", 1)[1]]]
assert not wrong, f"{len(wrong)} verdicts differ from inspect --recipe, e.g. {wrong[:3]}"
print(f"{pictures} pictures, each once, every verdict as inspect --recipe gives it")
PY
echo "resident memory after a tenth of the pictures: ${early_rss} kB, after the last: ${late_rss} kB"
if ((late_rss > early_rss + slack_kb)); then
  echo "FAIL: the resident memory grew by $((late_rss - early_rss)) kB"
  exit 1
fi
