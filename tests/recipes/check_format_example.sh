#!/usr/bin/env bash
# Runs the Python recipe writer of docs/recipe-format.md with Debian's python3 and checks that
# kensa-cli reads and opens what it writes as it does what `kensa-cli register` writes for the
# same picture, window and frame: the same settings, and the same results for every picture.
#   check_format_example.sh KENSA_CLI RECIPE_FORMAT_MD BATCH_FOLDER
set -euo pipefail
cli=$1
doc=$2
batch=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The page's Python block.
awk '/^```python$/ { inside = 1; next } inside && /^```$/ { exit } inside { print }' "$doc" >"$work/write_recipe.py"
if ! grep -q "def squared_frame" "$work/write_recipe.py"; then
  echo "no recipe writer found in $doc" >&2
  exit 1
fi

# A colour and a gray picture: window, frame corners, pictures that inspect OK.
cases=(
  "astro_ref.png 40,30 100,80,180,120 astro_ref.png astro_moved.png astro_turn6.png"
  "camera_ref.png 0,0 130,30,190,200 camera_ref.png camera_moved.png camera_turn-45.png"
)
for case in "${cases[@]}"; do
  read -r reference window corners pictures <<<"$case"
  echo "== $reference, window $window, frame $corners"
  /usr/bin/python3 "$work/write_recipe.py" "$batch/$reference" "$window" "$corners" "$work/python.kensa"
  "$cli" register --reference "$batch/$reference" --window "$window" --frame-corners "$corners" \
    --output "$work/register.kensa" --force >/dev/null
  "$cli" recipe show "$work/python.kensa" >"$work/python.txt"
  "$cli" recipe show "$work/register.kensa" >"$work/register.txt"
  diff "$work/register.txt" "$work/python.txt"
  read -r -a files <<<"$pictures"
  for name in python register; do
    (cd "$batch" && "$cli" inspect --recipe "$work/$name.kensa" "${files[@]}") |
      sed 's/"takt_s": [0-9.e-]*, //' >"$work/$name.lines"
  done
  diff "$work/register.lines" "$work/python.lines"
  if grep -v '"result": "OK"' "$work/python.lines"; then
    echo "a picture is not OK with the recipe written by Python" >&2
    exit 1
  fi
  cat "$work/python.txt"
done
echo "the recipes written by the page's Python read and inspect as kensa-cli register's"
