#!/usr/bin/env bash
# Runs every `build/garrison ...` example of the README and of docs/ as written, from a folder laid
# out like the checkout, checks what each one wrote (the dumps' values, the screenshots are real
# pictures, the recording replays), that they kept to their scratch data dir, and that the script
# shown in docs/headless.md is examples/tour.txt as it stands.
set -euo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/work"
ln -s "$build" "$tmp/work/build"
ln -s "$src/examples" "$tmp/work/examples"
# The player's own folders: the examples must leave them alone.
export XDG_DATA_HOME=$tmp/xdg XDG_STATE_HOME=$tmp/xdg XDG_CACHE_HOME=$tmp/xdg XDG_CONFIG_HOME=$tmp/xdg

shown=$(awk '/uses each once:/{on=1; next} on && /^    /{print substr($0, 5); next} on && /^$/{if (seen) exit; next} on{exit} {seen=on}' "$src/docs/headless.md")
if [ "$shown" != "$(cat "$src/examples/tour.txt")" ]; then
  echo "the script block of docs/headless.md differs from examples/tour.txt"
  exit 1
fi

count=0
window_skipped=0
while IFS= read -r line; do
  cmd=${line#*:    }
  runner=()
  if [[ $cmd != *--headless* ]]; then
    command -v xvfb-run >/dev/null || { echo "skipped (no xvfb-run): $cmd"; window_skipped=1; continue; }
    runner=(xvfb-run -a -s "-screen 0 1280x720x24")
  fi
  read -ra words <<<"$cmd"
  # xvfb-run -a picks a display number that another test starting at the same moment may take
  # first; the server then fails to start (or the game finds no display), and a second try picks
  # another number.
  for try in 1 2 3; do
    if (cd "$tmp/work" && "${runner[@]}" "${words[@]}" 2>"$tmp/err" >/dev/null); then break; fi
    if [ ${#runner[@]} -eq 0 ] || [ "$try" -eq 3 ]; then echo "failed: $cmd"; cat "$tmp/err"; exit 1; fi
  done
  # Only real warnings belong on the console; a machine without a sound card may say so.
  if grep -v '^audio: ' "$tmp/err"; then echo "printed the lines above: $cmd"; exit 1; fi
  count=$((count + 1))
done < <(grep -E '^    build/garrison ' "$src/README.md" "$src"/docs/*.md)
[ "$count" -gt 0 ] || { echo "no examples found in the README or docs/"; exit 1; }

# What the examples wrote, file by file.
python3 - "$tmp/work" "$tmp/xdg" "$window_skipped" <<'EOF'
import json, os, struct, sys, zlib
work, xdg, window_skipped = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
problems = []

def dump(name):
    with open(os.path.join(work, name)) as f:
        return json.load(f)

def check(what, ok):
    if not ok:
        problems.append(what)

def colours(path):
    """The PNG's size and how many distinct colours it has (8-bit RGB or RGBA, any filter)."""
    data = open(path, "rb").read()
    check(path + " is a PNG", data[:8] == b"\x89PNG\r\n\x1a\n")
    pos, idat, w, h, ctype = 8, b"", 0, 0, 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, _, ctype = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    bpp = 4 if ctype == 6 else 3
    raw, stride, prev, seen = zlib.decompress(idat), w * bpp, bytearray(w * bpp), set()
    for y in range(h):
        f, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            p = a + b - c
            pred = [0, a, b, (a + b) // 2,
                    a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else b if abs(p - b) <= abs(p - c) else c][f]
            row[i] = (row[i] + pred) & 255
        if y % 4 == 0:
            seen.update(bytes(row[i:i + 3]) for i in range(0, stride, bpp * 4))
        prev = row
    return w, h, len(seen)

menu = dump("end.json")
check("end.json is the main menu after 2 s", menu["sceneName"] == "mainmenu" and menu["frames"] == 120)
drive = dump("drive.json")
fuel = drive["watch"]["TimeerScript.fuelPercentage"]
check("drive.json is level 1 of the gameplay scene", drive["scene"] == 5 and drive["prefs"].get("levelno") == 1)
check("drive.json: driving used some fuel (%s %%)" % fuel, 0 < fuel < 100)
check("drive.json: the pause dialog is shut", drive["watch"]["Canvas/PauseDialog"]["active"] is False)
check("until.json: the run stopped on its condition", dump("until.json").get("untilMet") is True)
replay = dump("replay.json")
check("replay.json: the replay checked 60 hashes", len(replay.get("hashTrail", [])) == 60)
if not window_skipped:
    for png in ("end.png", "tour.png"):
        w, h, n = colours(os.path.join(work, png))
        check("%s is 1280x720 (%dx%d)" % (png, w, h), (w, h) == (1280, 720))
        check("%s is a picture, not a blank (%d colours)" % (png, n), n > 200)
check("the examples saved into scratch/", os.path.exists(os.path.join(work, "scratch", "prefs.db")))
check("the examples left the player's folders alone", not os.path.exists(os.path.join(xdg, "garrison-shuttle")))
for p in problems:
    print("wrong:", p)
sys.exit(1 if problems else 0)
EOF
echo "$count examples of the README and docs/ ran and wrote what they say"
