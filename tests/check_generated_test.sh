#!/usr/bin/env bash
# tools/check-generated on a copy of the checkout: passes as the content stands, then fails naming
# each file that a hand edit changed or removed, and nothing else.
set -euo pipefail
root=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/tools"
cp "$root"/tools/*.py "$root/tools/check-generated" "$tmp/tools/"
cp -r "$root/content" "$tmp/content"
"$tmp/tools/check-generated" >/dev/null 2>"$tmp/err" || { echo "fails on the checkout's content:"; cat "$tmp/err"; exit 1; }
sed -i 's/"MAIN MENU"/"MAIN  MENU"/; s/"PLAY"/"PLAY!"/' "$tmp/content/scenes/mainmenu.json"
sed -i '0,/"levelsMin": [0-9.]*/s//"levelsMin": 99/' "$tmp/content/levels.json"
rm "$tmp/content/icon.png"
if "$tmp/tools/check-generated" >/dev/null 2>"$tmp/err"; then echo "passed with hand-edited content"; exit 1; fi
for f in content/scenes/mainmenu.json content/levels.json "content/icon.png: missing"; do
  grep -q "^$f" "$tmp/err" || { echo "does not name $f:"; cat "$tmp/err"; exit 1; }
done
[ "$(wc -l <"$tmp/err")" = 3 ] || { echo "names more than the three edited files:"; cat "$tmp/err"; exit 1; }
echo "check-generated names the hand-edited files"
