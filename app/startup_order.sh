#!/usr/bin/env bash
# Writes app/startup_order.txt: the program's own functions that run from exec to the first frame,
# by their linker names, in the order callgrind first lists them, then those that run while the
# start settles after it. The Release link lays these functions out side by side
# (app/CMakeLists.txt), so that the code pages a start maps in are few. The list only guides the
# layout: a function missing from it, or a name no longer in the program, costs some resident
# memory and nothing else. Run it on a Release build after large changes to start-up:
#   app/startup_order.sh <release build folder> [runs of a first and a second start, 3 unless given]
# Needs valgrind and Xvfb; the program starts under Mesa's software OpenGL, as in
# bench/startup_idle.sh, and takes about a minute per start under callgrind.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/lib/xvfb.sh"

build="$1"
runs="${2:-3}"
# Seconds under callgrind after the first frame: about the second after it that the start-up
# benchmark waits before it reads the resident memory.
settle=30
halvex="$(realpath "$build/app/halvex")"
out="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/startup_order.txt"
make_work_folder

start_xvfb "$work"
# The OPC UA bench simulator takes any free port, so that a running program does not stop this one.
export OPC_UI_SIM_PORT=0

# One start under callgrind on the configuration folder $work/config, to the first frame and through
# the settling after it; its functions go to $work/order.$1.
profile() {
  rm -rf "$work/ready" "$work"/callgrind.out*
  mkdir -p "$work/config"
  HALVEX_CONFIG_DIR="$work/config" HALVEX_READY_FILE="$work/ready" \
    valgrind --tool=callgrind --demangle=no --smc-check=all-non-file --dump-line=no \
    --callgrind-out-file="$work/callgrind.out" "$halvex" > "$work/app.log" 2>&1 &
  app_pid=$!
  for _ in $(seq 1 1200); do
    [[ "$(cat "$work/ready" 2>/dev/null)" == "ready" ]] && break
    kill -0 "$app_pid" 2>/dev/null || { echo "halvex exited before it was ready" >&2; cat "$work/app.log" >&2; exit 1; }
    sleep 0.5
  done
  [[ "$(cat "$work/ready" 2>/dev/null)" == "ready" ]] || { echo "halvex was not ready after 10 minutes" >&2; exit 1; }
  # The profile up to the first frame (callgrind writes it as callgrind.out.1), then that of the
  # time after it while the start's threads settle (callgrind.out.2): the window's resident memory
  # counts the code run by then too, so it goes right after the start's.
  callgrind_control --dump "$app_pid" > /dev/null 2>&1
  for _ in $(seq 1 100); do [[ -s "$work/callgrind.out.1" ]] && break; sleep 0.2; done
  sleep "$settle"
  callgrind_control --dump "$app_pid" > /dev/null 2>&1
  for _ in $(seq 1 100); do [[ -s "$work/callgrind.out.2" ]] && break; sleep 0.2; done
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""

  for part in 1 2; do
    awk -v program="$halvex" -f "$root/scripts/lib/callgrind_functions.awk" "$work/callgrind.out.$part"
  done > "$work/order.$1"
}

# A start's threads interleave differently each time, and so do the functions they reach first: the
# list is the union of a few runs, in the order they first name each function. Each run is a first
# start on a fresh configuration folder (the own certificate made) and a second start on the folder
# it left (the certificate loaded), as the start-up benchmark times them.
for run in $(seq 1 "$runs"); do
  rm -rf "$work/config"
  profile "$run.first"
  profile "$run.second"
done
awk '!seen[$0]++' "$work"/order.* > "$work/order"
[[ -s "$work/order" ]] || { echo "the profile named none of the program's functions" >&2; exit 1; }
mv "$work/order" "$out"
echo "wrote $(wc -l < "$out") functions to $out"
