#!/usr/bin/env bash
# Screenshots smoke test: runs scripts/screenshots into a temporary folder and checks that every
# picture the user guide and the README show was written and is not blank, so that a picture
# cannot silently stop being made when the window changes.
#   screenshots_smoke.sh <build folder>
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

fail() { echo "screenshots smoke: FAIL: $*" >&2; exit 1; }

"$root/scripts/screenshots" "$build" "$out" > "$out/written.txt" || fail "scripts/screenshots failed"

# The pictures the pages link to as images/<name>.png; the README links them as docs/images/<name>.png.
mapfile -t expected < <(grep -ohE 'images/[a-z0-9-]+\.png' "$root"/docs/*.md "$root/README.md" | sed 's|^images/||' | sort -u)
((${#expected[@]} > 0)) || fail "the guide links no picture under docs/images/"
for name in "${expected[@]}"; do
  [[ -s "$out/$name" ]] || fail "$name was not written"
  # A window that drew nothing, or only its background, has a handful of colours; every view has
  # well over a thousand (anti-aliased text, icons, charts).
  colours="$(identify -format '%k' "$out/$name")"
  ((colours > 500)) || fail "$name looks blank: $colours colours"
done
echo "screenshots smoke: ok (${#expected[@]} pictures)"
