#!/bin/sh
# Takt on a busy machine: the inspection benchmark (default thread count against one thread)
# while BURNERS other programs keep the cores busy, as on a line PC that runs other work.
#
#   scripts/busy-bench.sh BENCH_PROGRAM [BURNERS] [more kensa_bench options]
#
# BURNERS (default 2: one per core of the project's machine) plain CPU loops (`yes`), each
# started in a session of its own as another program would be, at the benchmark's priority;
# they are ended when it ends (BENCH_BURNERS_SHARE_SESSION=1: in the benchmark's session, as
# programs started from the same terminal). With BURNERS 0 it is the quiet measurement with
# the same options. The repetitions of one thread and of the default count are interleaved in
# random order, so that a drift of the machine's speed falls on both alike.
# Example:
#   scripts/busy-bench.sh build-release/bench/kensa_bench 2 --benchmark_repetitions=9
#
# On a machine shared with other people's work, BENCH_AUTOGROUP_NICE=-19 (root only) gives the
# benchmark's session and the burners' sessions a scheduling weight that outweighs the others'
# sessions, so that they compete with one another much as on a machine of their own.
set -eu

if [ $# -lt 1 ]; then
    echo "usage: $0 BENCH_PROGRAM [BURNERS] [kensa_bench options]" >&2
    exit 2
fi
if [ -n "${BENCH_AUTOGROUP_NICE:-}" ] && [ -z "${BENCH_IN_OWN_SESSION:-}" ]; then
    BENCH_IN_OWN_SESSION=1 exec setsid -w "$0" "$@"
fi
weigh_session='true'
if [ -n "${BENCH_AUTOGROUP_NICE:-}" ]; then
    weigh_session="echo '$BENCH_AUTOGROUP_NICE' >/proc/self/autogroup"
    eval "$weigh_session"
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
    # Not a process group leader, so setsid starts its session in this very process: $! is
    # the burner itself.
    if [ -n "${BENCH_BURNERS_SHARE_SESSION:-}" ]; then
        yes >/dev/null &
    else
        setsid sh -c "$weigh_session && exec yes" >/dev/null &
    fi
    pids="$pids $!"
    i=$((i + 1))
done
# The burners are running before the first timed inspection.
sleep 1

"$bench" --benchmark_filter='BM_Inspection/' --benchmark_repetitions=6 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true "$@"
