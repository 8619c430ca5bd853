#!/usr/bin/env bash
# Start-up and idle cost of the window under Xvfb with Mesa's software OpenGL: for each program, the
# median over runs of the time from exec to the ready file (the first frame drawn) and of its
# resident memory half a second later; then the CPU the idle home page uses over 10 s. Each run
# starts with a fresh configuration folder. The programs take turns within every run, so a load
# that comes and goes weighs on all of them alike: halvex, the floor under it (bench/startup_floor:
# a bare GLFW + OpenGL window, and one that also draws a line with Dear ImGui), and, when given, a
# second halvex binary (say, one built before a change) to compare with.
#   bench/startup_idle.sh <build folder> [runs] [other halvex binary]
# The floor is built with -DHVX_BENCH=ON (target startup_floor); without it those rows are left out.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib/xvfb.sh"

build="$1"
runs="${2:-10}"
other="${3:-}"
halvex="$build/app/halvex"
floor="$build/bench/startup_floor"
make_work_folder

start_xvfb "$work"

# Starts a program and waits for its ready file; `elapsed` holds the milliseconds from exec to it.
# (Run in this shell, not in $(...), so that app_pid names the program for stop.)
elapsed=0
start() {
  rm -rf "$work/config" "$work/ready"
  mkdir -p "$work/config"
  local t0
  t0=$(date +%s%N)
  HALVEX_CONFIG_DIR="$work/config" HALVEX_READY_FILE="$work/ready" "$@" > /dev/null 2>&1 &
  app_pid=$!
  while [[ "$(cat "$work/ready" 2>/dev/null)" != "ready" ]]; do
    kill -0 "$app_pid" 2>/dev/null || { echo "$1 exited before it was ready" >&2; exit 1; }
    sleep 0.002
  done
  elapsed=$(( ($(date +%s%N) - t0) / 1000000 ))
}

stop() {
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

# Resident memory of the running program in KiB.
resident() { awk '/^Rss:/ {print $2}' "/proc/$app_pid/smaps_rollup"; }

names=(halvex)
commands=("$halvex")
if [[ -x "$floor" ]]; then
  names+=("floor: GLFW + GL" "floor: + ImGui")
  commands+=("$floor bare" "$floor imgui")
fi
if [[ -n "$other" ]]; then
  names+=("other halvex")
  commands+=("$other")
fi

declare -A times memory
for _ in $(seq 1 "$runs"); do
  for i in "${!commands[@]}"; do
    # shellcheck disable=SC2086 # the floor's mode is its argument
    start ${commands[$i]}
    sleep 0.5
    times[$i]+="$elapsed "
    memory[$i]+="$(resident) "
    stop
  done
done

median() { printf '%s\n' $1 | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
declare -A start_ms rss_kib
for i in "${!commands[@]}"; do
  start_ms[$i]=$(median "${times[$i]}")
  rss_kib[$i]=$(median "${memory[$i]}")
  printf '%-18s start to first frame: median %4d ms (%s)  resident after start: median %5.1f MiB\n' \
    "${names[$i]}" "${start_ms[$i]}" "$(printf '%s\n' ${times[$i]} | sort -n | tr '\n' ' ' | sed 's/ $//')" \
    "$(awk -v k="${rss_kib[$i]}" 'BEGIN {print k / 1024}')"
done
for i in "${!commands[@]}"; do
  [[ $i -eq 0 ]] && continue
  awk -v n="${names[$i]}" -v t0="${start_ms[0]}" -v t="${start_ms[$i]}" -v m0="${rss_kib[0]}" -v m="${rss_kib[$i]}" \
    'BEGIN { printf "halvex / %-16s start %.2f, resident %.2f\n", n, t0 / t, m0 / m }'
done

# Idle: the home page left alone for 10 s after it settled; CPU time of the process over that time.
start "$halvex"
sleep 2
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
c0=$(cpu)
sleep 10
c1=$(cpu)
stop
awk -v d=$(( c1 - c0 )) -v hz="$ticks" 'BEGIN { printf "idle CPU over 10 s: %.1f %% of a core\n", 100 * d / hz / 10 }'
