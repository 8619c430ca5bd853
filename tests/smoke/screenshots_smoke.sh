#!/usr/bin/env bash
# Screenshots smoke test: runs scripts/screenshots into a temporary folder and checks that every
# picture the user guide and the README show was written, was taken of the view it is of, is not
# blank and is in its theme, so that a picture cannot silently stop being made, or show another
# view, when the window changes. scripts/screenshots fails by itself when a step does not lead to
# the view it expects (a click that missed, a machine so loaded that a step is still under way): it
# waits for each view the program names in its view file and checks it again after each picture.
#   screenshots_smoke.sh <build folder>
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

fail() { echo "screenshots smoke: FAIL: $*" >&2; exit 1; }

SCREENSHOTS_VIEWS="$out/views.txt" "$root/scripts/screenshots" "$build" "$out" > "$out/written.txt" ||
  fail "scripts/screenshots failed"

# The pictures the pages link to as images/<name>.png; the README links them as docs/images/<name>.png.
mapfile -t expected < <(grep -ohE 'images/[a-z0-9-]+\.png' "$root"/docs/*.md "$root/README.md" | sed 's|^images/||' | sort -u)
((${#expected[@]} > 0)) || fail "the guide links no picture under docs/images/"
for name in "${expected[@]}"; do
  [[ -s "$out/$name" ]] || fail "$name was not written"
  # Every picture was checked against its view, settled, before and after it was taken.
  grep -qE "^${name%.png} page=[^ ]+ link=[^ ]+ side=[^ ]+ search=[^ ]* modal=[^ ]+ inputs=[0-9]+ frames=3\$" "$out/views.txt" ||
    fail "$name was taken without its view checked"
  size="$(identify -format '%wx%h' "$out/$name")"
  [[ "$size" == 1280x800 ]] || fail "$name is $size, not the window's 1280x800"
  # A window that drew nothing, or only its background, has a handful of colours; every view has
  # well over a thousand (anti-aliased text, icons, charts).
  colours="$(identify -format '%k' "$out/$name")"
  ((colours > 500)) || fail "$name looks blank: $colours colours"
  # The pictures named "-light" show the light theme, the others the dark one: a theme switch that
  # missed shows as a mean grey on the wrong side of the middle.
  dark="$(convert "$out/$name" -colorspace Gray -format '%[fx:mean < 0.5 ? 1 : 0]' info:)"
  if [[ "$name" == *-light.png ]]; then
    [[ "$dark" == 0 ]] || fail "$name is drawn in the dark theme"
  else
    [[ "$dark" == 1 ]] || fail "$name is drawn in the light theme"
  fi
done
echo "screenshots smoke: ok (${#expected[@]} pictures)"
