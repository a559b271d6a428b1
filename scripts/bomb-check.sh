#!/bin/sh
# Peak resident memory and wall time of kensa-cli refusing each hostile picture file of
# tests/data/hostile, measured with /usr/bin/time -v, beside a run whose later picture is the
# reference itself (what the process costs anyway). Fails when a refusal takes more than
# LIMIT_MIB (100) MiB or LIMIT_SECONDS (1) s of processor time (user + system: on a busy machine
# the wall time mostly measures the wait for a core, so it is shown but not judged).
#
#     scripts/bomb-check.sh [KENSA_CLI]      (default: build/cli/kensa-cli)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$here/build/cli/kensa-cli}
hostile=$here/tests/data/hostile
reference=$here/tests/data/photos/camera384.bmp
limit_mib=${LIMIT_MIB:-100}
limit_seconds=${LIMIT_SECONDS:-1}

[ -x "$cli" ] || { echo "bomb-check: no kensa-cli at $cli" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "bomb-check: /usr/bin/time is missing (Debian package time)" >&2; exit 2; }

log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Prints "peak-MiB wall-seconds cpu-seconds" of one run of kensa-cli with the later picture $1.
measure() {
    /usr/bin/time -v "$cli" inspect --reference "$reference" --window 32,72 \
        --frame 110,40,190,80 "$1" >/dev/null 2>"$log" || true
    awk -F': ' '
        /Maximum resident set size/ { kib = $2 }
        /User time/ { cpu += $2 }
        /System time/ { cpu += $2 }
        /Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = t[n] + (n > 1 ? 60 * t[n - 1] : 0) }
        END { printf "%.1f %.2f %.2f\n", kib / 1024, s, cpu }' "$log"
}

failed=0
printf '%-22s %8s %6s %6s %6s  %s\n' file bytes MiB wall-s cpu-s result
for file in "$reference" "$hostile"/*-bomb.* "$hostile"/*-short.* "$hostile"/bmp-info-size.bmp; do
    set -- $(measure "$file")
    mib=$1 wall=$2 seconds=$3
    "$cli" inspect --reference "$reference" --window 32,72 --frame 110,40,190,80 "$file" \
        2>/dev/null | head -n 1 | cut -c 1-110 >"$log" || true
    printf '%-22s %8s %6s %6s %6s  %s\n' "$(basename "$file")" "$(wc -c <"$file")" "$mib" "$wall" "$seconds" \
        "$(cat "$log")"
    if [ "$file" != "$reference" ] &&
        awk -v m="$mib" -v s="$seconds" -v lm="$limit_mib" -v ls="$limit_seconds" \
            'BEGIN { exit !(m > lm || s > ls) }'; then
        echo "  over the limit of $limit_mib MiB and $limit_seconds s" >&2
        failed=1
    fi
done
exit $failed
