#!/usr/bin/env bash
# Start-up and idle cost of the window under Xvfb with Mesa's software OpenGL. Each run starts every
# program twice: a first start with a fresh configuration folder, then a second start on the folder
# the first one left (settings, certificates, logs), as a user's next start finds it. For each
# program and each kind of start it prints the median over runs of the time from exec to the ready
# file (the first frame drawn) and of the resident memory one second after it; then halvex's
# medians as ratios to the floor with Dear ImGui and its resident memory above that floor; last the
# CPU the idle home page uses over 10 s. The programs take turns within every run, so a load that
# comes and goes weighs on all of them alike: halvex, the floor under it (bench/startup_floor: a
# bare GLFW + OpenGL window, and one that also draws a line with Dear ImGui), and, when given, a
# second halvex binary (say, one built before a change) to compare with.
#   bench/startup_idle.sh <build folder> [runs] [other halvex binary]
# The script pins every program it starts to the same cores itself (taskset -c, cores 2,3 unless
# HVX_BENCH_CPUS names others); Xvfb runs unpinned. Use a Release build configured with
# -DHVX_BENCH=ON (targets halvex and startup_floor); without the floor its rows are left out.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib/xvfb.sh"

build="$1"
runs="${2:-10}"
other="${3:-}"
cpus="${HVX_BENCH_CPUS:-2,3}"
halvex="$build/app/halvex"
floor="$build/bench/startup_floor"
make_work_folder

start_xvfb "$work"
# The OPC UA bench simulator takes any free port, so that another program running on the machine
# does not change this one's start.
export OPC_UI_SIM_PORT=0

# Starts a program with the configuration folder $work/config and waits for its ready file;
# `elapsed` holds the milliseconds from exec to it. (Run in this shell, not in $(...), so that
# app_pid names the program for stop.)
elapsed=0
start() {
  rm -f "$work/ready"
  mkdir -p "$work/config"
  local t0
  t0=$(date +%s%N)
  HALVEX_CONFIG_DIR="$work/config" HALVEX_READY_FILE="$work/ready" taskset -c "$cpus" "$@" > /dev/null 2>&1 &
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
floor_index=""
if [[ -x "$floor" ]]; then
  names+=("floor: GLFW + GL" "floor: + ImGui")
  commands+=("$floor bare" "$floor imgui")
  floor_index=2
fi
if [[ -n "$other" ]]; then
  names+=("other halvex")
  commands+=("$other")
fi
kinds=(first second)

# times[<program>,<kind>] and memory[<program>,<kind>]: the runs' figures, space-separated.
declare -A times memory
for _ in $(seq 1 "$runs"); do
  for i in "${!commands[@]}"; do
    rm -rf "$work/config"
    for kind in "${kinds[@]}"; do
      # shellcheck disable=SC2086 # the floor's mode is its argument
      start ${commands[$i]}
      sleep 1
      times[$i,$kind]+="$elapsed "
      memory[$i,$kind]+="$(resident) "
      stop
    done
  done
done

median() { printf '%s\n' $1 | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
declare -A start_ms rss_kib
for i in "${!commands[@]}"; do
  for kind in "${kinds[@]}"; do
    start_ms[$i,$kind]=$(median "${times[$i,$kind]}")
    rss_kib[$i,$kind]=$(median "${memory[$i,$kind]}")
    printf '%-18s %-6s start to first frame: median %4d ms (%s)  resident 1 s after: median %5.1f MiB\n' \
      "${names[$i]}" "$kind" "${start_ms[$i,$kind]}" \
      "$(printf '%s\n' ${times[$i,$kind]} | sort -n | tr '\n' ' ' | sed 's/ $//')" \
      "$(awk -v k="${rss_kib[$i,$kind]}" 'BEGIN {print k / 1024}')"
  done
done
if [[ -n "$floor_index" ]]; then
  for i in "${!commands[@]}"; do
    [[ $i -eq 1 || $i -eq $floor_index ]] && continue
    for kind in "${kinds[@]}"; do
      awk -v n="${names[$i]}" -v f="${names[$floor_index]}" -v kind="$kind" \
        -v t="${start_ms[$i,$kind]}" -v t0="${start_ms[$floor_index,$kind]}" \
        -v m="${rss_kib[$i,$kind]}" -v m0="${rss_kib[$floor_index,$kind]}" \
        'BEGIN { printf "%s / %s, %-6s start: %.2f x the start, %+.1f MiB resident\n", n, f, kind, t / t0, (m - m0) / 1024 }'
    done
  done
fi

# Idle: the home page left alone for 10 s after it settled; CPU time of the process over that time.
rm -rf "$work/config"
start "$halvex"
sleep 2
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
c0=$(cpu)
sleep 10
c1=$(cpu)
stop
awk -v d=$(( c1 - c0 )) -v hz="$ticks" 'BEGIN { printf "idle CPU over 10 s: %.1f %% of a core\n", 100 * d / hz / 10 }'
