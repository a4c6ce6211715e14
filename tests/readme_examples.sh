#!/usr/bin/env bash
# Runs every `build/garrison ...` example of the README as written, from a folder laid out like the
# checkout, and checks that the script shown in the README is examples/tour.txt as it stands.
set -euo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/work"
ln -s "$build" "$tmp/work/build"
ln -s "$src/examples" "$tmp/work/examples"
export XDG_DATA_HOME=$tmp/xdg XDG_STATE_HOME=$tmp/xdg XDG_CACHE_HOME=$tmp/xdg

shown=$(awk '/uses each once:/{on=1; next} on && /^    /{print substr($0, 5); next} on && /^$/{if (seen) exit; next} on{exit} {seen=on}' "$src/README.md")
if [ "$shown" != "$(cat "$src/examples/tour.txt")" ]; then
  echo "the README's script block differs from examples/tour.txt"
  exit 1
fi

count=0
while IFS= read -r line; do
  cmd=${line#    }
  runner=()
  if [[ $cmd != *--headless* ]]; then
    command -v xvfb-run >/dev/null || { echo "skipped (no xvfb-run): $cmd"; continue; }
    runner=(xvfb-run -a -s "-screen 0 1280x720x24")
  fi
  read -ra words <<<"$cmd"
  if ! (cd "$tmp/work" && "${runner[@]}" "${words[@]}" 2>"$tmp/err" >/dev/null); then
    echo "failed: $cmd"; cat "$tmp/err"; exit 1
  fi
  # Only real warnings belong on the console; a machine without a sound card may say so.
  if grep -v '^audio: ' "$tmp/err"; then echo "printed the lines above: $cmd"; exit 1; fi
  count=$((count + 1))
done < <(grep -E '^    build/garrison ' "$src/README.md")
[ "$count" -gt 0 ] || { echo "no examples found in the README"; exit 1; }
echo "$count README examples ran"
