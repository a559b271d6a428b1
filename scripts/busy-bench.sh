#!/bin/sh
# Takt on a busy machine: the inspection benchmark (default thread count against one thread)
# while BURNERS processes keep the cores busy, as on a line PC that runs other programs.
#
#   scripts/busy-bench.sh BENCH_PROGRAM [BURNERS] [more kensa_bench options]
#
# BURNERS (default 2: one per core of the project's machine) plain CPU loops (`yes`) run at the
# same priority as the benchmark and are ended when it ends. With BURNERS 0 it is the quiet
# measurement with the same options. Example:
#   scripts/busy-bench.sh build-release/bench/kensa_bench 2 --benchmark_repetitions=5
set -eu

if [ $# -lt 1 ]; then
    echo "usage: $0 BENCH_PROGRAM [BURNERS] [kensa_bench options]" >&2
    exit 2
fi
bench=$1
shift
burners=2
if [ $# -ge 1 ]; then
    burners=$1
    shift
fi
case $burners in
'' | *[!0-9]*)
    echo "$0: BURNERS must be a whole number, not '$burners'" >&2
    exit 2
    ;;
esac
if [ ! -x "$bench" ]; then
    echo "$0: $bench is not an executable benchmark program" >&2
    exit 2
fi

pids=
stop_burners() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
}
trap stop_burners EXIT INT TERM

i=0
while [ "$i" -lt "$burners" ]; do
    yes >/dev/null &
    pids="$pids $!"
    i=$((i + 1))
done
# The burners are running before the first timed inspection.
sleep 1

"$bench" --benchmark_filter='BM_Inspection/' --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true "$@"
