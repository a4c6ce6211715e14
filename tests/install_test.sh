#!/usr/bin/env bash
# Installs the built game into a scratch prefix, moves the prefix elsewhere, and runs the game from
# there with a bare environment: headless, and in a window (under Xvfb when it is installed) where
# the fonts must load from the installed content.
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/first" >/dev/null
mv "$tmp/first" "$tmp/moved"
p=$tmp/moved
for f in bin/garrison share/applications/garrison-shuttle.desktop \
  share/icons/hicolor/256x256/apps/garrison-shuttle.png share/garrison-shuttle/content/scenes/scenes.json \
  share/garrison-shuttle/content/fonts/DejaVuSans.ttf; do
  [ -e "$p/$f" ] || { echo "install is missing $f"; exit 1; }
done
run() { env -i HOME="$tmp/home" PATH=/usr/bin:/bin ${DISPLAY:+DISPLAY=$DISPLAY} "$@"; }

run "$p/bin/garrison" --headless --scene 5 --set-pref levelno=1 --seconds 1 --dump "$tmp/dump.json" 2>"$tmp/err"
[ ! -s "$tmp/err" ] || { echo "headless run printed:"; cat "$tmp/err"; exit 1; }
grep -q '"sceneName": "gameplay"' "$tmp/dump.json" || { echo "headless run did not reach the gameplay scene"; exit 1; }
[ -f "$tmp/home/.local/state/garrison-shuttle/garrison.log" ] || { echo "no log file"; exit 1; }

if command -v xvfb-run >/dev/null; then
  # xvfb-run -a picks a display number that a test starting at the same moment may take first:
  # the server then fails to start, and a second try picks another.
  for try in 1 2 3; do
    if run xvfb-run -a -s "-screen 0 800x600x24" "$p/bin/garrison" --window 800x450 --scene 1 \
      --screenshot "$tmp/menu.png" 2>"$tmp/err"; then break; fi
    [ "$try" -lt 3 ] || { echo "window run failed:"; cat "$tmp/err"; exit 1; }
  done
  [ -s "$tmp/menu.png" ] || { echo "window run wrote no screenshot"; cat "$tmp/err"; exit 1; }
  # A machine without a sound card may say so; nothing else belongs on the console.
  if grep -v '^audio: ' "$tmp/err"; then echo "window run printed the lines above"; exit 1; fi
fi
echo "installed game runs"
