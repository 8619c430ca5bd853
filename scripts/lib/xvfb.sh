# Sourced by the scripts that start the program under Xvfb (the window smoke test, the start-up
# benchmark and the start-up order): a display of its own on a free number, drawn by Mesa's
# software OpenGL as on a machine without a GPU.
#   make_work_folder
# Sets `work` to a new temporary folder and, on exit, kills the program (`app_pid`, which the caller
# sets while one runs) and Xvfb, and removes the folder.
#   start_xvfb <work folder>
# Sets `xvfb_pid` and exports DISPLAY; returns 1 with Xvfb's log on stderr when it did not start
# within 10 s.
make_work_folder() {
  work="$(mktemp -d)"
  xvfb_pid=""
  app_pid=""
  trap remove_work_folder EXIT
}

remove_work_folder() {
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}

start_xvfb() {
  local work="$1"
  # Xvfb writes the display number to the given descriptor once it accepts connections.
  exec 3> "$work/display"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
  done
  if [[ ! -s "$work/display" ]]; then
    echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2
    return 1
  fi
  export DISPLAY=":$(tr -d '\n' < "$work/display")"
  export LIBGL_ALWAYS_SOFTWARE=1
}
