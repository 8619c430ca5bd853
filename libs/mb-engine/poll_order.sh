#!/usr/bin/env bash
# Writes libs/mb-engine/poll_order.txt: the functions the engine's thread runs while it polls (the
# exchanges, the publishes, the runtime between them), by their linker names, sorted. A Release link
# under lld lays these functions out side by side (libs/mb-engine/CMakeLists.txt): a poll woken after
# its interval finds its code on a few pages instead of spread over a hundred, and the caches and TLB
# it refills after every sleep are fewer. The list only guides the layout: a function missing from
# it, or a name no longer in the program, costs some processor time and nothing else; sorted, a new
# profile changes only the names that came or went. Run it on a Release build after large changes
# to the poll path:
#   libs/mb-engine/poll_order.sh <release build folder>
# Needs valgrind; profiles the engine's first measured window of bench/mb_engine_fleet_bench (one
# connection, a poll every 10 ms, 1 s), a few seconds under callgrind.
set -euo pipefail

build="$1"
bench="$(realpath "$build/bench/mb_engine_fleet_bench")"
out="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/poll_order.txt"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The bench dumps the window's profile itself (callgrind.out.<pid>.1); its forked servers write
# profiles of their own, which are not read.
valgrind --tool=callgrind --demangle=no --dump-line=no --callgrind-out-file="$work/callgrind.out.%p" \
  "$bench" 3 1 10 > "$work/bench.log" 2>&1 || { cat "$work/bench.log" >&2; exit 1; }
window="$(ls "$work"/callgrind.out.*.1 2>/dev/null | head -1)"
[[ -n "$window" ]] || { echo "the bench wrote no profile of its measured window" >&2; exit 1; }

# Only linker names (callgrind also lists places such as "(below main)"), and none of the bench's own
# functions (its main and its file-local ones), which run on the measuring thread.
awk -v program="$bench" -f "$root/scripts/lib/callgrind_functions.awk" "$window" |
  grep -v -e '[ ()]' -e '^main$' -e '^_ZNK\{0,1\}12_GLOBAL__N_1' -e '^_ZZ4main' | LC_ALL=C sort > "$work/order" || true
[[ -s "$work/order" ]] || { echo "the profile named none of the program's functions" >&2; exit 1; }
mv "$work/order" "$out"
echo "wrote $(wc -l < "$out") functions to $out"
