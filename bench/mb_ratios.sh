#!/usr/bin/env bash
# The Modbus engine's and the bench simulator's figures beside libmodbus over several runs: each run
# calls mb_engine_poll_bench (1, 10 and 100 connections) and mb_sim_bench (publisher off and on,
# then libmodbus's server) once, pinned to the same cores, and prints per figure the median and
# range of the runs' ratios (engine / libmodbus; above 1 the engine is faster, for CPU it costs more).
# With a second build folder (say, one built before a change) both take turns within every run.
#   bench/mb_ratios.sh <build folder> [runs] [cores] [seconds] [other build folder]
set -euo pipefail

build="$1"
runs="${2:-9}"
cores="${3:-5-7}"
seconds="${4:-2}"
builds=("$build")
[[ -n "${5:-}" ]] && builds+=("$5")
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

for run in $(seq 1 "$runs"); do
  for b in "${!builds[@]}"; do
    mkdir -p "$out/$b"
    taskset -c "$cores" "${builds[$b]}/bench/mb_engine_poll_bench" "$seconds" 1 10 100 > "$out/$b/poll.$run"
    taskset -c "$cores" "${builds[$b]}/bench/mb_sim_bench" --benchmark_min_time="$seconds" > "$out/$b/sim.$run" 2>/dev/null
  done
done

# "ratio engine/libmodbus R (CPU per transaction C)" lines, in the order 1, 10, 100 connections.
summary() {
  sort -n | awk -v name="$1" '{v[NR] = $1} END {printf "%-44s median %.2f [%.2f..%.2f] of %d\n", name, v[int((NR + 1) / 2)], v[1], v[NR], NR}'
}
report() {
  local dir="$1"
  for k in 1 2 3; do
    n=$(( k == 1 ? 1 : (k == 2 ? 10 : 100) ))
    for f in "$dir"/poll.*; do awk -v k="$k" '/ratio engine\/libmodbus/ {if (++i == k) print $3}' "$f"; done |
      summary "poll, $n connection(s): rate"
    for f in "$dir"/poll.*; do awk -v k="$k" '/ratio engine\/libmodbus/ {if (++i == k) {gsub(/\)/, "", $7); print $7}}' "$f"; done |
      summary "poll, $n connection(s): CPU per transaction"
  done

  # Server CPU per request: server_cpu over items_per_second, simulator over libmodbus's server.
  for arg in 0 1; do
    for f in "$dir"/sim.*; do
      awk -v arg="$arg" '
        function per_request(line,   cpu, rate, m) {
          match(line, /server_cpu=[0-9.]+/); cpu = substr(line, RSTART + 11, RLENGTH - 11)
          match(line, /items_per_second=[0-9.]+[kM]?/); rate = substr(line, RSTART + 17, RLENGTH - 17)
          m = rate ~ /k$/ ? 1e3 : (rate ~ /M$/ ? 1e6 : 1)
          return cpu / (rate * m)
        }
        $1 ~ "^BM_SimulatorServesFc3/" arg "/" {sim = per_request($0)}
        $1 ~ /^BM_LibmodbusServesFc3/ {lib = per_request($0)}
        END {if (sim > 0 && lib > 0) print sim / lib}' "$f"
    done | summary "simulator (publisher $([[ $arg == 1 ]] && echo on || echo off)): CPU per request"
  done
}

for b in "${!builds[@]}"; do
  echo "== ${builds[$b]}"
  report "$out/$b"
done
