// A script read and played for a few frames against a small scene: a failure is a line, never a
// crash, and no wait may run past the frames it asked for.
#include <cstddef>
#include <cstdint>

#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/input/script_player.h"
#include "platform/scene/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gs::setLogEcho(false);
  std::string text(reinterpret_cast<const char*>(data), size), error;
  auto player = gs::ScriptPlayer::parse(text, "fuzz.txt", error);
  if (!player) return 0;
  gs::Engine engine;
  gs::Input input(engine);
  engine.createObject("Pause", engine.createObject("Canvas"));
  input.addSource(&*player);
  for (int i = 0; i < 20 && !player->finished(); ++i) engine.frame(1.0f / 60.0f);
  input.removeSource(&*player);
  return 0;
}
