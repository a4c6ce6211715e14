// The font loader: the bytes as the game's regular font, checked, then laid out and rasterised
// if they pass. Random damage rarely keeps the table checksums, so they are summed again first:
// the damage then reaches the checks of the tables' insides.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/ui/font.h"
#include "platform/ui/font_check.h"

namespace {

uint32_t u32(const std::vector<unsigned char>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

void resum(std::vector<unsigned char>& b) {
  if (b.size() < 12) return;
  size_t count = size_t(b[4]) << 8 | b[5];
  for (size_t i = 0; i < count && 12 + i * 16 + 16 <= b.size(); ++i) {
    size_t rec = 12 + i * 16;
    uint64_t off = u32(b, rec + 8), len = u32(b, rec + 12);
    if (off + len > b.size()) continue;
    bool head = std::string(reinterpret_cast<char*>(&b[rec]), 4) == "head";
    uint32_t sum = 0;
    for (uint64_t k = 0; k < len; k += 4) {
      if (head && k == 8) continue;
      uint32_t w = 0;
      for (uint64_t j = 0; j < 4; ++j) w = w << 8 | (k + j < len ? b[off + k + j] : 0);
      sum += w;
    }
    for (int j = 0; j < 4; ++j) b[rec + 4 + j] = static_cast<unsigned char>(sum >> (24 - 8 * j));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gs::setLogEcho(false);
  // Removed when the fuzzer exits, so the short rounds in ./test leave nothing in /tmp.
  struct Scratch {
    std::string path;
    ~Scratch() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Scratch scratch{[] {
    char tmpl[] = "/tmp/gs-fontfuzz-XXXXXX";
    std::string d = ::mkdtemp(tmpl);
    std::filesystem::create_directories(d + "/fonts");
    return d;
  }()};
  const std::string& dir = scratch.path;
  std::vector<unsigned char> bytes(data, data + size);
  resum(bytes);
  if (!gs::checkFont(bytes).empty()) return 0;
  std::ofstream(dir + "/fonts/DejaVuSans.ttf", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  gs::setContentDir(dir);
  gs::FontAtlas atlas;
  int face = atlas.face("regular");
  if (face < 0) return 0;
  atlas.metrics(face, 16);
  for (uint32_t cp : {0x41u, 0x56u, 0x61u, 0x20u, 0xe9u, 0x20acu, 0xfffdu, 0x1f600u}) {
    atlas.advance(face, cp, 16);
    atlas.kerning(face, cp, 0x56, 16);
    atlas.glyph(face, cp, 24);
  }
  return 0;
}
