// JSON text into a Value: anything but ContentError is a fault; a parsed value writes back out.
#include <cstddef>
#include <cstdint>

#include "platform/io/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    gs::Value v = gs::parseJsonText(text, "fuzz.json");
    (void)gs::toJsonText(v);
  } catch (const gs::ContentError&) {
  }
  return 0;
}
