# Sourced by scripts/test: each step of the run timed by name, and a table of the steps' wall times
# printed when the run ends, on a failure too, so that the step that made a run slower shows itself.
#   step NAME COMMAND...         runs COMMAND (a command or a function, under set -e) as step NAME
#   step_beside NAME COMMAND...  starts step NAME beside the steps that follow; its output goes to a log
#                                of its own, shown when it is waited for
#   step_wait NAME               waits for a step started beside, shows its output, returns its status
# The table lists each step with the minute of the run it started at, so that steps run side by side
# show as overlapping; a step still running beside when the run fails is waited for before it.
steps_dir="$(mktemp -d)"
steps_began=$SECONDS
declare -A steps_pid=()

# NAME START END STATUS, one line a step, in the order the steps end.
steps_record() {
  printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" >> "$steps_dir/times"
}

step() {
  local name="$1" began=$SECONDS status=0
  shift
  # A subshell of its own keeps set -e inside the command's functions, which a caller's `||` would lift.
  set +e
  (set -e; "$@")
  status=$?
  set -e
  steps_record "$name" "$(( began - steps_began ))" "$(( SECONDS - steps_began ))" "$status"
  return "$status"
}

step_beside() {
  local name="$1"
  shift
  echo "step $name: started beside the next steps (its output is shown when it ends)"
  step "$name" "$@" > "$steps_dir/$name.log" 2>&1 &
  steps_pid[$name]=$!
}

step_wait() {
  local name="$1" status=0
  wait "${steps_pid[$name]}" || status=$?
  unset "steps_pid[$name]"
  echo "---- step $name (run beside) ----"
  cat "$steps_dir/$name.log"
  echo "---- step $name: $( [[ $status -eq 0 ]] && echo ok || echo "FAILED ($status)" ) ----"
  return "$status"
}

minutes() {
  printf '%d:%02d' $(( $1 / 60 )) $(( $1 % 60 ))
}

steps_table() {
  local status=$?
  local name
  for name in "${!steps_pid[@]}"; do
    echo "step $name: still running beside; waiting for it before the table"
    step_wait "$name" || true
  done
  echo
  echo "step                                 started     wall  result"
  if [[ -f "$steps_dir/times" ]]; then
    sort -t$'\t' -k2,2n -k3,3n "$steps_dir/times" | while IFS=$'\t' read -r name began ended result; do
      printf '%-34s %9s %8s  %s\n' "$name" "$(minutes "$began")" "$(minutes $(( ended - began )))" \
        "$( [[ $result -eq 0 ]] && echo ok || echo "failed ($result)" )"
    done
  fi
  printf '%-34s %9s %8s  %s\n' "the whole run" "0:00" "$(minutes $(( SECONDS - steps_began )))" \
    "$( [[ $status -eq 0 ]] && echo ok || echo "failed ($status)" )"
  rm -rf "$steps_dir"
}
trap steps_table EXIT
