#!/usr/bin/env bash
# bench/run.sh         counts what a period costs, then times everything beside its baseline
# bench/run.sh brief   only shows that all of it still runs
set -euo pipefail
cd "$(dirname "$0")/.."
. cmake/packages.sh

case "${1:-}" in
    "") periods=1000 long_run=1000000 timing=(--benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
        --benchmark_report_aggregates_only=true) ;;
    brief) periods=100 long_run=20000 timing=(--benchmark_min_time=0.01) ;;
    *) echo "usage: $0 [brief]" >&2 && exit 2 ;;
esac

need_packages "${BUILD_PACKAGES[@]}" valgrind strace
build_quietly tarv-bench tarv-periods

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
FULL_TRACE=6000

# Each takes the arguments of tarv-periods, and prints a total for that whole run.
instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$scratch/profile" build/release/bin/tarv-periods "$@" &>/dev/null
    awk '/^summary:/ { print $2 }' "$scratch/profile"
}
system_calls() {
    strace -o "$scratch/calls" build/release/bin/tarv-periods "$@" &>/dev/null
    wc -l <"$scratch/calls"
}

# The difference of two run lengths leaves out everything but the periods.
more_for_longer_run() {
    local short long
    short=$("$1" "$2" $FULL_TRACE "${@:3}")
    long=$("$1" "$2" $((FULL_TRACE + periods)) "${@:3}")
    echo $((long - short))
}

for direction in playback capture; do
    echo "== $direction"
    for shape in "20 2" "200 2" "20 8"; do
        read -r expressions channels <<<"$shape"
        total=$(more_for_longer_run instructions $direction "$expressions" "$channels")
        echo "instructions per period, $expressions expressions, $channels channels: $((total / periods))"
    done
    total=$(more_for_longer_run system_calls $direction 20 2)
    echo "system calls in $periods periods, the log aside: $total"
    build/release/bin/tarv-periods $direction $long_run 20 2 2>/dev/null
done

echo "== times"
build/release/bin/tarv-bench "${timing[@]}" 2>"$scratch/log" || { cat "$scratch/log" >&2 && exit 1; }
