#!/usr/bin/env bash
# Start-up and idle cost of the window under Xvfb with Mesa's software OpenGL: the median over runs
# of the time from exec to the ready file (the first frame drawn), then the CPU the idle home page
# uses over 10 s. Each run starts with a fresh configuration folder.
#   bench/startup_idle.sh <build folder> [runs]
set -euo pipefail

build="$1"
runs="${2:-10}"
halvex="$build/app/halvex"
work="$(mktemp -d)"
xvfb_pid=""
app_pid=""
cleanup() {
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(tr -d '\n' < "$work/display")"
export LIBGL_ALWAYS_SOFTWARE=1

# Starts the program, waits for the ready file; prints the milliseconds from exec to it.
start() {
  rm -rf "$work/config" "$work/ready"
  mkdir -p "$work/config"
  local t0
  t0=$(date +%s%N)
  HALVEX_CONFIG_DIR="$work/config" HALVEX_READY_FILE="$work/ready" "$halvex" > /dev/null 2>&1 &
  app_pid=$!
  while [[ "$(cat "$work/ready" 2>/dev/null)" != "ready" ]]; do
    kill -0 "$app_pid" 2>/dev/null || { echo "halvex exited before it was ready" >&2; exit 1; }
    sleep 0.002
  done
  echo $(( ($(date +%s%N) - t0) / 1000000 ))
}

stop() {
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

times=()
for _ in $(seq 1 "$runs"); do
  times+=("$(start)")
  stop
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
median=${sorted[$(( runs / 2 ))]}
echo "start to first frame (ms): median $median of ${sorted[*]}"

# Idle: the home page left alone for 10 s after it settled; CPU time of the process over that time.
start > /dev/null
sleep 2
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
c0=$(cpu)
sleep 10
c1=$(cpu)
stop
awk -v d=$(( c1 - c0 )) -v hz="$ticks" 'BEGIN { printf "idle CPU over 10 s: %.1f %% of a core\n", 100 * d / hz / 10 }'
