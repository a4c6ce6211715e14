#!/usr/bin/env bash
# Installs the built game (stripped) into a scratch prefix, checks what a desktop needs of it (the
# desktop entry and the AppStream file validate, icons 16 to 512 px, the manual page lists every
# flag, a binary under 10 MB, the window's class is the entry's StartupWMClass), moves the prefix
# elsewhere, and runs the game from there with a bare environment: headless, and in a window
# (under Xvfb when it is installed) where the fonts must load from the installed content.
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/first" --strip >/dev/null
mv "$tmp/first" "$tmp/moved"
p=$tmp/moved
for f in bin/garrison share/applications/garrison-shuttle.desktop share/metainfo/garrison-shuttle.metainfo.xml \
  share/man/man6/garrison.6 share/garrison-shuttle/content/scenes/scenes.json \
  share/garrison-shuttle/content/fonts/DejaVuSans.ttf; do
  [ -e "$p/$f" ] || { echo "install is missing $f"; exit 1; }
done
for size in 16 24 32 48 64 128 256 512; do
  icon=$p/share/icons/hicolor/${size}x${size}/apps/garrison-shuttle.png
  [ "$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')" = "${size}x${size}" ] ||
    { echo "no ${size}x${size} icon"; exit 1; }
done
bytes=$(stat -c %s "$p/bin/garrison")
[ "$bytes" -lt 10000000 ] || { echo "the installed binary is $bytes bytes, not under 10 MB"; exit 1; }
need() { command -v "$1" >/dev/null || { echo "$1 is missing: tools/install-deps installs it"; exit 1; }; }
need desktop-file-validate
need appstreamcli
desktop-file-validate "$p/share/applications/garrison-shuttle.desktop"
appstreamcli validate --no-net --explain "$p/share/metainfo/garrison-shuttle.metainfo.xml" >"$tmp/as" ||
  { cat "$tmp/as"; exit 1; }
# The manual page names every flag the game takes.
"$p/bin/garrison" --help | grep -Eo '^  --[a-z-]+' | while read -r flag; do
  grep -qF -- "$(printf '%s' "$flag" | sed 's/-/\\-/g')" "$p/share/man/man6/garrison.6" ||
    { echo "the manual page lacks $flag (run tools/gen_man.py)"; exit 1; }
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
  # The window's class is the one the desktop entry names, so the task bar shows the game's icon.
  class=$(sed -n 's/^StartupWMClass=//p' "$p/share/applications/garrison-shuttle.desktop")
  for try in 1 2 3; do
    run xvfb-run -a -s "-screen 0 800x600x24" bash -c "\"$p/bin/garrison\" --window 640x360 --seconds 4 2>/dev/null &
      sleep 2; id=\$(xwininfo -root -tree | awk '/\"Garrison Shuttle\"/ {print \$1; exit}'); xprop -id \$id WM_CLASS" \
      >"$tmp/class" 2>&1 || true
    if grep -q "\"$class\"" "$tmp/class"; then break; fi
    [ "$try" -lt 3 ] || { echo "the window's class is not $class:"; cat "$tmp/class"; exit 1; }
  done
fi
echo "installed game runs"
