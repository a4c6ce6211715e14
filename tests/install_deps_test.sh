#!/usr/bin/env bash
# tools/install-deps where it cannot install (no apt; not root and no sudo): says what to install
# in one short list, names the README's section and fails; GS_NO_INSTALL=1 skips it quietly.
# No package is pinned to a version where Debian has an unversioned name.
set -euo pipefail
script=$1/tools/install-deps
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin" "$tmp/apt"  # a PATH with no apt-get, no dpkg-query, nothing at all
explains() {  # $1: why, the rest: words the message must hold
  local why=$1; shift
  [ "$(wc -l <"$tmp/err")" -le 3 ] || { echo "$why: more than a short list:"; cat "$tmp/err"; exit 1; }
  for w in "$@" '"Requirements"' GS_NO_INSTALL=1; do
    grep -qF -- "$w" "$tmp/err" || { echo "$why: the message lacks $w:"; cat "$tmp/err"; exit 1; }
  done
}
if env PATH="$tmp/bin" "$BASH" "$script" play 2>"$tmp/err"; then echo "succeeded without apt"; exit 1; fi
explains "no apt" "no apt-get" libsdl2-dev
if grep -q "libgtest-dev" "$tmp/err"; then echo "play asks for the test libraries"; exit 1; fi

# Not root, no sudo: apt and dpkg-query are there (dpkg-query says nothing is installed).
printf '#!/bin/sh\nexit 0\n' >"$tmp/apt/apt-get"
printf '#!/bin/sh\nexit 1\n' >"$tmp/apt/dpkg-query"
printf '#!/bin/sh\necho 1000\n' >"$tmp/apt/id"
chmod +x "$tmp/apt/"*
for tool in grep wc; do ln -s "$(command -v $tool)" "$tmp/apt/$tool"; done
if env PATH="$tmp/apt" "$BASH" "$script" play 2>"$tmp/err"; then echo "succeeded without sudo"; exit 1; fi
explains "no sudo" "no sudo" libsdl2-dev

env PATH="$tmp/bin" GS_NO_INSTALL=1 "$BASH" "$script" 2>"$tmp/err"
[ ! -s "$tmp/err" ] || { cat "$tmp/err"; exit 1; }
if grep -Eo '\b[a-z0-9+.-]+-[0-9]+(\.[0-9]+)?-dev\b' "$script"; then
  echo "version-pinned packages above"; exit 1
fi
echo "install-deps explains itself"
