#!/usr/bin/env bash
# Writes app/startup_order.txt: the program's own functions that run from exec to the first frame,
# by their linker names, in the order callgrind first lists them. The Release link lays these
# functions out side by side (app/CMakeLists.txt), so that the code pages a start maps in are few. The
# list only guides the layout: a function missing from it, or a name no longer in the program, costs
# some resident memory and nothing else. Run it on a Release build after large changes to start-up:
#   app/startup_order.sh <release build folder> [starts, 3 unless given]
# Needs valgrind and Xvfb; the program starts with a fresh configuration folder under Mesa's software
# OpenGL, as in bench/startup_idle.sh, and takes about half a minute per start under callgrind.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/lib/xvfb.sh"

build="$1"
runs="${2:-3}"
halvex="$(realpath "$build/app/halvex")"
out="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/startup_order.txt"
make_work_folder

start_xvfb "$work"
# The OPC UA bench simulator takes any free port, so that a running program does not stop this one.
export OPC_UI_SIM_PORT=0

# One start under callgrind, to the first frame; its functions go to $work/order.$1.
profile() {
  rm -rf "$work/config" "$work/ready" "$work"/callgrind.out*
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
  # The profile up to the first frame (callgrind writes it as callgrind.out.1).
  callgrind_control --dump "$app_pid" > /dev/null 2>&1
  for _ in $(seq 1 100); do [[ -s "$work/callgrind.out.1" ]] && break; sleep 0.2; done
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""

  awk -v program="$halvex" -f "$root/scripts/lib/callgrind_functions.awk" "$work/callgrind.out.1" > "$work/order.$1"
}

# A start's threads interleave differently each time, and so do the functions they reach first: the
# list is the union of a few starts, in the order they first name each function.
for run in $(seq 1 "$runs"); do profile "$run"; done
awk '!seen[$0]++' "$work"/order.* > "$work/order"
[[ -s "$work/order" ]] || { echo "the profile named none of the program's functions" >&2; exit 1; }
mv "$work/order" "$out"
echo "wrote $(wc -l < "$out") functions to $out"
