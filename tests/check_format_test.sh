#!/usr/bin/env bash
# tools/check-format in a small checkout: names the file that breaks .clang-format, and passes
# once it is formatted.
set -euo pipefail
root=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/tools" "$tmp/game/play"
cp "$root/tools/check-format" "$tmp/tools/"
cp "$root/.clang-format" "$tmp/"
printf 'int   speed( int x ){return x;}\n' >"$tmp/game/play/Bad.cpp"
printf 'int speed(int x) { return x; }\n' >"$tmp/game/play/Good.cpp"
git -C "$tmp" init -q && git -C "$tmp" add -A
if "$tmp/tools/check-format" 2>"$tmp/err" >/dev/null; then echo "passed an unformatted file"; exit 1; fi
grep -q "^game/play/Bad.cpp: not formatted" "$tmp/err" && ! grep -q Good.cpp "$tmp/err" ||
  { echo "unclear report:"; cat "$tmp/err"; exit 1; }
clang-format -i "$tmp/game/play/Bad.cpp"
"$tmp/tools/check-format" >/dev/null
echo "check-format names the unformatted file"
