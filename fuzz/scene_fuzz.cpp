// A scene file built into a scratch engine with every game component registered.
#include <cstddef>
#include <cstdint>

#include "platform/io/scene_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    gs::SceneFile::fromValue(gs::parseJsonText(text, "fuzz.json"), "fuzz.json").check();
  } catch (const gs::ContentError&) {
  }
  return 0;
}
