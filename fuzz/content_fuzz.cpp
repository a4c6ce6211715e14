// The content readers and the validator: the first byte picks town, levels or buses, the rest is
// that file's text; the other two files are the bundled ones.
#include <cstddef>
#include <cstdint>

#include "game/content/GameContent.h"
#include "platform/io/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const GameContent bundled = loadContent(GS_CONTENT_DIR);
  if (size < 1) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  GameContent c = bundled;
  try {
    gs::Value doc = gs::parseJsonText(text, "fuzz.json");
    switch (data[0] % 3) {
      case 0:
        c.town = readTown(doc, "town.json");
        break;
      case 1:
        c.levels = readLevels(doc, "levels.json");
        break;
      default:
        c.buses = readBuses(doc, "buses.json");
        break;
    }
    (void)validateContent(c.town, c.levels, c.buses);
  } catch (const gs::ContentError&) {
  }
  return 0;
}
