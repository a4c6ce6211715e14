/*
 * Loads a real TrueType font into memory, damages one copy per case, and expects checkFont to
 * report the matching problem, while the untouched font must yield an empty string. Font reads the
 * table directory once on loading, and the damage lambdas use those offsets to find the field they
 * overwrite. Unless a case opts out, the checksums are then recomputed, so the report has to come
 * from a check on the table's contents.
 */
#include "platform/ui/font_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

namespace gs {
namespace {

using Bytes = std::vector<unsigned char>;

// Font files are big-endian: bytes 12 34 (hex) read as 0x1234. The readers and writers do no
// bounds check, so callers must stay inside the buffer.
uint32_t get16(const Bytes& b, size_t at) { return uint32_t(b[at]) << 8 | b[at + 1]; }
uint32_t get32(const Bytes& b, size_t at) { return get16(b, at) << 16 | get16(b, at + 2); }
void put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<unsigned char>(v >> 8);
  b[at + 1] = static_cast<unsigned char>(v);
}
void put32(Bytes& b, size_t at, uint32_t v) {
  put16(b, at, v >> 16);
  put16(b, at + 2, v & 0xffff);
}

// The bundled font with its table directory read: tag -> (record offset, table offset).
struct Font {
  Bytes bytes;
  std::map<std::string, std::pair<size_t, size_t>> tables;
  Font() {
    std::ifstream in(std::string(GS_CONTENT_DIR) + "/fonts/DejaVuSans.ttf", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    for (size_t i = 0; i < get16(bytes, 4); ++i) {
      // The directory has a 12-byte header and 16-byte records, so record 1 starts at 28. In a
      // record the tag comes first, the checksum at +4, the table offset at +8 and the length at
      // +12.
      size_t rec = 12 + i * 16;
      tables[std::string(reinterpret_cast<char*>(&bytes[rec]), 4)] = {rec, get32(bytes, rec + 8)};
    }
  }
  size_t at(const std::string& tag) const { return tables.at(tag).second; }
  // Damage inside a table with its checksum made right again, so the inner checks are what catch it.
  void resum() {
    // Offsets are those cached at load while lengths come from the current bytes, so a case that
    // truncates the file or rewrites a directory offset must not come through here.
    for (auto& [tag, where] : tables) {
      auto [rec, off] = where;
      uint32_t len = get32(bytes, rec + 12), sum = 0;
      for (uint32_t k = 0; k < len; k += 4) {
        // This word of head holds the whole-file checksum adjustment, which the table's own sum
        // counts as zero.
        if (tag == "head" && k == 8) continue;
        uint32_t w = 0;
        // Bytes past the table's end count as zero: a length of 6 gives a second word of two real
        // bytes and two zeros.
        for (uint32_t j = 0; j < 4; ++j) w = w << 8 | (k + j < len ? bytes[off + k + j] : 0);
        sum += w;
      }
      put32(bytes, rec + 4, sum);
    }
  }
  // The first composite glyph's index and the offset of its first component's glyph id.
  std::pair<uint32_t, size_t> firstComposite() const {
    bool longLoca = get16(bytes, at("head") + 50) == 1;
    for (uint32_t g = 0; g < get16(bytes, at("maxp") + 4); ++g) {
      // The short index stores half offsets, so a stored 50 means byte 100.
      size_t a = longLoca ? get32(bytes, at("loca") + g * 4) : get16(bytes, at("loca") + g * 2) * 2u;
      size_t b = longLoca ? get32(bytes, at("loca") + g * 4 + 4) : get16(bytes, at("loca") + g * 2 + 2) * 2u;
      // Equal offsets mean an empty glyph with no header to read. A contour count of -1 (0xffff)
      // marks a composite; its 10-byte header and 2 bytes of flags put the first component's id at
      // +12.
      if (b > a && get16(bytes, at("glyf") + a) == 0xffff) return {g, at("glyf") + a + 12};
    }
    throw std::runtime_error("no composite glyph");
  }
};

TEST(FontCheck, TheBundledFontPassesAndEachDamageIsNamed) {
  const Font original;
  ASSERT_GT(original.bytes.size(), 100000u);
  EXPECT_EQ(checkFont(original.bytes), "");
  struct Case {
    const char* name;
    std::function<void(Font&)> damage;
    std::string problem;
    bool resum = true;
  };
  const Case cases[] = {
      {"cut short", [](Font& f) { f.bytes.resize(9000); }, "lies outside the file", false},
      {"a byte changed", [](Font& f) { f.bytes[f.at("glyf") + 5000] ^= 0x40; },
       "table glyf is damaged (checksum)", false},
      {"not a font", [](Font& f) { put32(f.bytes, 0, 0x12345678); }, "not a TrueType font", false},
      {"table past the end", [](Font& f) { put32(f.bytes, f.tables["kern"].first + 8, 0xfffffff0); },
       "table kern lies outside the file", false},
      {"unknown glyph index format", [](Font& f) { put16(f.bytes, f.at("head") + 50, 7); }, "unknown format"},
      {"more glyphs than the index holds", [](Font& f) { put16(f.bytes, f.at("maxp") + 4, 0xffff); },
       "cut short"},  // the metrics or the glyph index, whichever is read first
      {"glyph beyond the outlines",
       [](Font& f) {
         // The index has one entry more than there are glyphs, so entry n is the end of the last
         // glyph.
         size_t n = get16(f.bytes, f.at("maxp") + 4);
         if (get16(f.bytes, f.at("head") + 50) == 1)
           put32(f.bytes, f.at("loca") + n * 4, 0x7fffffff);
         else
           put16(f.bytes, f.at("loca") + n * 2, 0xffff);
       },
       "points outside the outlines"},
      {"no metrics", [](Font& f) { put16(f.bytes, f.at("hhea") + 34, 0); }, "metrics count is out of range"},
      {"character map far away", [](Font& f) { put32(f.bytes, f.at("cmap") + 8, 0x00ffffff); },
       "character map"},
      {"character map search header",
       [](Font& f) {
         for (uint32_t i = 0; i < get16(f.bytes, f.at("cmap") + 2); ++i) {
           size_t sub = f.at("cmap") + get32(f.bytes, f.at("cmap") + 4 + i * 8 + 4);
           // Only format 4 subtables have this search field, so the others are left alone.
           if (get16(f.bytes, sub) == 4) put16(f.bytes, sub + 12, 0x7ff0);
         }
       },
       "damaged search header"},
      {"a glyph made of itself",
       [](Font& f) {
         auto [glyph, component] = f.firstComposite();
         put16(f.bytes, component, glyph);
       },
       "made of itself"},
      {"kerning lookups far away", [](Font& f) { put16(f.bytes, f.at("GPOS") + 8, 0xfff0); },
       "positioning lookups are cut short"},
  };
  for (const Case& c : cases) {
    // A fresh copy each time keeps one case's damage out of the next.
    Font f = original;
    c.damage(f);
    if (c.resum) f.resum();
    std::string problem = checkFont(f.bytes);
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
  }
}

}  // namespace
}  // namespace gs
