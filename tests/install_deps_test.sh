#!/usr/bin/env bash
# tools/install-deps on a system without apt: says what to install and fails; GS_NO_INSTALL=1
# skips it quietly.
set -euo pipefail
script=$1/tools/install-deps
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin"  # a PATH with no apt-get, no dpkg-query, nothing at all
if env PATH="$tmp/bin" "$BASH" "$script" play 2>"$tmp/err"; then echo "succeeded without apt"; exit 1; fi
grep -q "no apt-get" "$tmp/err" && grep -q "libsdl2-dev" "$tmp/err" && grep -q "GS_NO_INSTALL=1" "$tmp/err" ||
  { echo "unclear message:"; cat "$tmp/err"; exit 1; }
if grep -q "libgtest-dev" "$tmp/err"; then echo "play asks for the test libraries"; exit 1; fi
env PATH="$tmp/bin" GS_NO_INSTALL=1 "$BASH" "$script" 2>"$tmp/err"
[ ! -s "$tmp/err" ] || { cat "$tmp/err"; exit 1; }
echo "install-deps explains itself"
