#!/usr/bin/env bash
# Start-up benchmark (not a test): how long `bingo` takes from launch to its first presented frame,
# next to a minimal SDL2 program (bench/startup/BareSdlWindow.cpp: a window, a renderer, one present),
# both in windows on one virtual X display (Xvfb), interleaved run by run after one launch of each that
# is not counted. Prints the median of each, start_over_bare_sdl (goal <= 1.2): the median of the runs'
# ratios, bingo's launch over the bare program's next to it; medians_ratio, the one median over the
# other; and the shared libraries each had loaded at its first present (goal for bingo <= 70).
#
# Two displays, one after the other: Xvfb as it comes, with OpenGL (SDL picks its OpenGL renderer, which
# loads Mesa's llvmpipe with LLVM: some 30 libraries and most of either program's start), and Xvfb
# without its GLX extension, a display without OpenGL where SDL draws with its software renderer (the
# figures of the second carry the suffix _no_gl).
#
#   bash bench/startup_bench.sh [BUILD_DIR] [RUNS]     (defaults: build/default, 9 runs; at least 7)
#
# Both programs print "first_present_unix_us=N shared_libraries=K" once their first frame is shown; the
# launch time is taken just before each program is started, so both pay the same fork and exec.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
runs=${2:-9}
if ((runs < 7)); then
    echo "startup_bench: at least 7 runs" >&2
    exit 2
fi
bingo=$build/host/desktop/bingo
bare=$build/bench/bare_sdl_window
for program in "$bingo" "$bare"; do
    if [[ ! -x $program ]]; then
        echo "startup_bench: $program is not built (cmake --build --preset default --target bingo_program bare_sdl_window)" >&2
        exit 1
    fi
done
command -v Xvfb >/dev/null || { echo "startup_bench: Xvfb is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/startup-bench-XXXXXX)
xvfb_pid=
stop_xvfb() {
    if [[ -n $xvfb_pid ]]; then
        kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=
    fi
    return 0
}
cleanup() {
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

# Starts Xvfb with the given extra arguments and points DISPLAY at it.
start_xvfb() {
    rm -f "$work/display"
    # Xvfb picks a free display itself and writes its number to the descriptor given.
    exec 3> "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp "$@" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    for _ in $(seq 1 200); do
        [[ -s $work/display ]] && break
        sleep 0.05
    done
    [[ -s $work/display ]] || { echo "startup_bench: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
    export DISPLAY=:$(head -n1 "$work/display")
}

# One launch: prints "MICROSECONDS LIBRARIES" (launch to first present).
measure() {
    local started line present libraries
    started=${EPOCHREALTIME/./}
    line=$("$@" 2>/dev/null | grep -o 'first_present_unix_us=[0-9]* shared_libraries=[0-9]*' || true)
    if [[ -z $line ]]; then
        echo "startup_bench: no first-frame line from $1" >&2
        exit 1
    fi
    present=${line#first_present_unix_us=}
    present=${present%% *}
    libraries=${line##*shared_libraries=}
    echo "$((present - started)) $libraries"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The interleaved runs on the current display; SUFFIX goes after each figure's name.
compare() {
    local suffix=$1 label=$2 run data
    : >"$work/bingo" && : >"$work/bare" && : >"$work/ratios"
    echo "$label:"
    # One launch of each first, not counted: the display's first client pays for setting it up.
    measure "$bare" >/dev/null
    measure "$bingo" --first-frame --data-dir "$work/warm-up$suffix" >/dev/null
    for run in $(seq 1 "$runs"); do
        data=$work/data$suffix-$run
        # Alternate which goes first, so neither always finds the caches warmer.
        if ((run % 2)); then
            measure "$bare" >>"$work/bare"
            measure "$bingo" --first-frame --data-dir "$data" >>"$work/bingo"
        else
            measure "$bingo" --first-frame --data-dir "$data" >>"$work/bingo"
            measure "$bare" >>"$work/bare"
        fi
        local bingo_run bare_run
        bingo_run=$(tail -n1 "$work/bingo" | cut -d' ' -f1)
        bare_run=$(tail -n1 "$work/bare" | cut -d' ' -f1)
        awk -v a="$bingo_run" -v b="$bare_run" 'BEGIN { printf "%.4f\n", a / b }' >>"$work/ratios"
        echo "run $run: bingo $bingo_run us, bare SDL $bare_run us"
    done
    local bingo_us bare_us bingo_libs bare_libs
    bingo_us=$(cut -d' ' -f1 "$work/bingo" | median)
    bare_us=$(cut -d' ' -f1 "$work/bare" | median)
    bingo_libs=$(cut -d' ' -f2 "$work/bingo" | median)
    bare_libs=$(cut -d' ' -f2 "$work/bare" | median)
    awk -v a="$bingo_us" -v b="$bare_us" 'BEGIN { printf "first present (median of runs): bingo %.1f ms, bare SDL %.1f ms\n", a / 1000, b / 1000 }'
    # The ratio of each run's two launches, a few seconds apart, then their median: the machine's load
    # drifts over a run's minute, and a launch pair sees the same load.
    awk -v r="$(median <"$work/ratios")" -v s="$suffix" 'BEGIN { printf "start_over_bare_sdl%s = %.3f (goal <= 1.2; median of the runs\x27 ratios)\n", s, r }'
    awk -v a="$bingo_us" -v b="$bare_us" -v s="$suffix" 'BEGIN { printf "medians_ratio%s = %.3f (median of bingo over median of bare SDL)\n", s, a / b }'
    echo "shared_libraries$suffix = $bingo_libs (goal <= 70); bare SDL program: $bare_libs"
}

start_xvfb
compare "" "Xvfb with OpenGL (Mesa's llvmpipe)"
stop_xvfb
start_xvfb -extension GLX
compare "_no_gl" "Xvfb without OpenGL (SDL's software renderer)"
