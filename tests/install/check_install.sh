#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks what a desktop needs there: both
# programs, a menu entry that desktop-file-validate accepts, its icon, and the manual page of
# kensa-cli, which names every option `kensa-cli --help` names and no other.
#   check_install.sh CMAKE BUILD_DIR
set -euo pipefail

cmake=$1
build=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/kensa-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! log=$("$cmake" --install "$build" --prefix "$prefix" 2>&1); then
  echo "$log"
  echo "FAIL: cmake --install"
  exit 1
fi

entry=$prefix/share/applications/kensa.desktop
icon=$prefix/share/icons/hicolor/scalable/apps/kensa.svg
manual=$prefix/share/man/man1/kensa-cli.1
for program in kensa kensa-cli; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
done
for file in "$entry" "$icon" "$manual"; do
  [ -f "$file" ] || fail "${file#"$prefix"/} is not installed"
done
((failures == 0)) || exit 1

# The menu entry.
if ! report=$(desktop-file-validate "$entry" 2>&1); then
  echo "$report"
  fail "desktop-file-validate refuses the entry"
fi
value() { sed -n "s/^$1=//p" "$entry"; }
for key in 'Name' 'Name\[ja\]' 'Comment' 'Comment\[ja\]'; do
  [ -n "$(value "$key")" ] || fail "the entry has no $key"
done
[ "$(value Terminal)" = false ] || fail "the entry does not say Terminal=false"
[ -x "$prefix/bin/$(value Exec | cut -d' ' -f1)" ] || fail "Exec does not name an installed program"
[ "$(value Icon)" = kensa ] || fail "Icon does not name the installed icon"
for category in Graphics Engineering; do
  [[ ";$(value Categories)" == *";$category;"* ]] || fail "Categories lacks $category"
done
python3 -c 'import sys, xml.etree.ElementTree as E; sys.exit(E.parse(sys.argv[1]).getroot().tag != "{http://www.w3.org/2000/svg}svg")' "$icon" ||
  fail "the icon is not an SVG document"

# The manual page against the help text.
if ! help=$("$prefix/bin/kensa-cli" --help); then
  fail "the installed kensa-cli --help fails"
fi
options_in() { grep -o -- '--[a-z][a-z-]*' | sort -u; }
help_options=$(options_in <<<"$help")
manual_options=$(sed 's/\\-/-/g' "$manual" | options_in)
[ -n "$help_options" ] || fail "kensa-cli --help names no option"
if [ "$help_options" != "$manual_options" ]; then
  diff <(echo "$help_options") <(echo "$manual_options") || true
  fail "the manual page and kensa-cli --help name different options (< help, > manual)"
fi
for command in inspect barcode; do
  grep -q "^\.B $command\$" "$manual" || fail "the manual page does not name the command $command"
done

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "install into a temporary prefix: every check passed"
