#!/usr/bin/env bash
# tools/check-includes on a small tree: an include that follows the layers passes; one from
# platform/ into game/, from a lower platform library into a higher one, against the game folders'
# order, or from a folder with no layer fails, each named with its file and line.
set -euo pipefail
check=$1/tools/check-includes
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp"/src/platform/{core,scene} "$tmp"/src/game/{state,play}
cat >"$tmp/layers.txt" <<'LAYERS'
platform/core:
platform/scene:platform/core
game/state:platform/core,platform/scene
game/play:platform/core,platform/scene,game/state
LAYERS
echo '#include "platform/core/math.h"' >"$tmp/src/platform/scene/engine.h"
printf '#include "platform/scene/engine.h"\n#include "game/state/Keys.h"\n#include <vector>\n' >"$tmp/src/game/play/GameControl.cpp"
echo '#include "platform/core/log.h"' >"$tmp/src/game/state/Keys.cpp"
python3 "$check" --layers "$tmp/layers.txt" "$tmp/src" || { echo "refused a tree that keeps its layers"; exit 1; }
echo '#include "game/state/Keys.h"' >>"$tmp/src/platform/core/math.h"
printf '// the engine\n#include "platform/scene/engine.h"\n' >>"$tmp/src/platform/core/log.cpp"
echo '  #  include "game/play/GameControl.h"' >>"$tmp/src/game/state/Keys.cpp"
mkdir "$tmp/src/game/extra"
if python3 "$check" --layers "$tmp/layers.txt" "$tmp/src" 2>"$tmp/err"; then echo "passed wrong-way includes"; exit 1; fi
for want in "platform/core/math.h:1: includes game/state/Keys.h" "platform/core/log.cpp:2: includes platform/scene/engine.h" \
  "game/state/Keys.cpp:2: includes game/play/GameControl.h" "game/extra: has no layer"; do
  grep -qF "$want" "$tmp/err" || { echo "does not report '$want':"; cat "$tmp/err"; exit 1; }
done
echo "check-includes holds the layers"
