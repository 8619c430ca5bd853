#!/usr/bin/env bash
# Window smoke test: starts halvex under Xvfb with Mesa's software OpenGL and a fresh configuration
# folder, waits for the ready file, takes a screenshot, closes the window like a user would and
# checks the exit status.
#   window_smoke.sh <build folder> [screenshot path]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xvfb.sh"

build="$1"
shot="${2:-$build/smoke/halvex-window.png}"
halvex="$build/app/halvex"
closer="$build/tests/smoke/x11_close"
make_work_folder
# The OPC UA bench simulator takes any free port: a test never holds the bench's own port 4841.
export OPC_UI_SIM_PORT=0

fail() {
  echo "smoke: FAIL: $*" >&2
  if [[ -f "$work/app.err" ]]; then sed 's/^/smoke: halvex stderr: /' "$work/app.err" >&2; fi
  for log in "$work"/*/logs/halvex.log; do
    if [[ -f "$log" ]]; then sed 's/^/smoke: halvex.log: /' "$log" >&2; fi
  done
  exit 1
}

# Without a display the program must fail cleanly: status 1 and "Error: ..." on stderr.
nodisplay_status=0
env -u DISPLAY -u WAYLAND_DISPLAY HALVEX_CONFIG_DIR="$work/nodisplay" "$halvex" > /dev/null 2> "$work/nodisplay.err" \
  || nodisplay_status=$?
[[ $nodisplay_status -eq 1 ]] || fail "without a display the exit status was $nodisplay_status, not 1"
grep -q '^Error: ' "$work/nodisplay.err" || fail "without a display stderr lacked 'Error: ': $(cat "$work/nodisplay.err")"

start_xvfb "$work" || fail "no display"

# Starts halvex with the configuration folder $1 and waits for its ready file.
start_halvex() {
  local config="$1"
  rm -f "$work/ready"
  HALVEX_CONFIG_DIR="$config" HALVEX_READY_FILE="$work/ready" HALVEX_LOG=info \
    "$halvex" > "$work/app.out" 2> "$work/app.err" &
  app_pid=$!
  for _ in $(seq 1 300); do
    [[ "$(cat "$work/ready" 2>/dev/null)" == "ready" ]] && break
    kill -0 "$app_pid" 2>/dev/null || fail "halvex exited before its window was ready"
    sleep 0.1
  done
  [[ "$(cat "$work/ready" 2>/dev/null)" == "ready" ]] || fail "no ready file within 30 s"
}

# Waits for halvex to end after $2 ("closing its window") and checks the exit status and that no
# crash was reported in the configuration folder $1.
expect_clean_exit() {
  local config="$1" cause="$2"
  local status=0
  for _ in $(seq 1 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app_pid" 2>/dev/null; then fail "halvex did not exit within 10 s of $cause"; fi
  wait "$app_pid" || status=$?
  app_pid=""
  [[ $status -eq 0 ]] || fail "halvex exited with status $status after $cause"
  [[ -z "$(ls "$config/crash" 2>/dev/null)" ]] || fail "a crash report was written"
}

# Closes the window like a user would and checks that the program ended cleanly.
close_halvex() {
  local config="$1"
  "$closer" halvex || fail "the window could not be found by its class"
  expect_clean_exit "$config" "closing its window"
}

mkdir -p "$work/config"
start_halvex "$work/config"
sleep 0.5  # let a few frames reach the screen
mkdir -p "$(dirname "$shot")"
import -display "$DISPLAY" -window root "$shot" || fail "screenshot failed"
close_halvex "$work/config"

# A stored window size far beyond the screen never stops the start: the window opens fitted to the
# screen's work area and the correction is logged.
mkdir -p "$work/huge"
printf '{"window": [1e39, 100000]}' > "$work/huge/settings.json"
start_halvex "$work/huge"
grep -q 'the stored window size does not fit the screen' "$work/huge/logs/halvex.log" \
  || fail "the window size correction was not logged: $(cat "$work/huge/logs/halvex.log")"
close_halvex "$work/huge"

# SIGTERM (kill, the session's end at logout) quits as closing the window does: with nothing unsaved
# the window closes at once and the plug-ins shut down (the OPC UA bench simulator stops).
mkdir -p "$work/term"
start_halvex "$work/term"
kill -TERM "$app_pid"
expect_clean_exit "$work/term" "SIGTERM"
grep -q 'quit signal received' "$work/term/logs/halvex.log" || fail "the quit signal was not logged"
grep -q 'simulator stopped' "$work/term/logs/halvex.log" || fail "the plug-ins did not shut down after SIGTERM"
echo "smoke: ok (screenshot $shot)"
