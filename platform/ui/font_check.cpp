/*
 * Walks the raw bytes of a TrueType font and returns the first problem as text, or an empty string
 * when it passes. checkFontFile loads the bytes for checkFont, which has readDirectory record one
 * Span per table, takes the glyph count from maxp, then runs the character map, metrics, outline
 * and kerning checks. The directory must come first, since later checks fetch required tables
 * without testing for them. A bad offset mostly becomes zeros or an empty window, which a later
 * size test rejects.
 */
#include "platform/ui/font_check.h"

#include <cstdint>
#include <map>

#include "platform/core/files.h"

namespace gs {
namespace {

using Bytes = std::vector<unsigned char>;

// A window of the file; every read is checked against it, out of range reads as a failure.
struct Span {
  const Bytes* data = nullptr;
  uint64_t start = 0, size = 0;
  // Subtracts instead of adding so that a huge n cannot wrap around. With size 10, has(8, 2)
  // holds, has(8, 3) fails, and has(10, 0) holds as an empty range.
  bool has(uint64_t at, uint64_t n) const { return at <= size && n <= size - at; }
  // Big-endian: bytes 1 and 2 give 258. A failed read gives 0, the same as a stored 0, so callers
  // test has() where the difference matters.
  uint32_t u16(uint64_t at) const {
    return has(at, 2) ? uint32_t((*data)[start + at]) << 8 | (*data)[start + at + 1] : 0;
  }
  uint32_t u32(uint64_t at) const { return has(at, 4) ? u16(at) << 16 | u16(at + 2) : 0; }
  Span sub(uint64_t at, uint64_t n) const {
    return has(at, n) ? Span{data, start + at, n} : Span{data, 0, 0};
  }
  Span from(uint64_t at) const { return at <= size ? Span{data, start + at, size - at} : Span{data, 0, 0}; }
};

// The windows in tables, keyed by four-character tag, borrow the bytes that file points at, so the
// byte vector must outlive the Font.
struct Font {
  Span file;
  std::map<std::string, Span> tables;
  uint32_t numGlyphs = 0;
};

// The sum of a table's 32-bit words, the last padded with zeros; head's adjustment word skipped.
uint32_t checksum(const Span& t, bool head) {
  uint32_t sum = 0;
  for (uint64_t i = 0; i < t.size; i += 4) {
    // This word is worked out from the whole file after the table checksums are, so counting it
    // would make an intact head table fail.
    if (head && i == 8) continue;
    uint32_t w = 0;
    for (uint64_t k = 0; k < 4; ++k) w = w << 8 | (i + k < t.size ? (*t.data)[t.start + i + k] : 0);
    sum += w;
  }
  return sum;
}

std::string readDirectory(Font& f) {
  const Span& s = f.file;
  uint32_t version = s.u32(0);
  if (!s.has(0, 12) || (version != 0x00010000 && version != 0x74727565)) return "not a TrueType font";
  uint32_t count = s.u16(4);
  if (!s.has(12, uint64_t(count) * 16)) return "its table directory is cut short";
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t rec = 12 + uint64_t(i) * 16;
    // Reads past Span's checks, which holds only because the size test above covers every record
    // and file starts at byte 0.
    std::string tag(reinterpret_cast<const char*>(s.data->data()) + rec, 4);
    uint32_t offset = s.u32(rec + 8), length = s.u32(rec + 12);
    if (!s.has(offset, length)) return "table " + tag + " lies outside the file";
    Span t = s.sub(offset, length);
    if (checksum(t, tag == "head") != s.u32(rec + 4)) return "table " + tag + " is damaged (checksum)";
    f.tables[tag] = t;
  }
  // Later checks call tables.at() with these names, which throws on a missing key; GPOS and kern
  // are optional and go through find().
  for (const char* need : {"cmap", "head", "hhea", "hmtx", "loca", "glyf", "maxp"})
    if (!f.tables.count(need)) return std::string("has no ") + need + " table";
  return "";
}

constexpr const char* kBadGlyphId = "its character map names a glyph that does not exist";

// A format 4 map: the parser's binary search steps by the header's own numbers, so they must be
// the standard ones, and every glyph it can reach must exist.
std::string checkCmap4(const Span& t, uint32_t numGlyphs) {
  Span m = t.sub(0, t.u16(2));
  uint32_t segX2 = m.u16(6), segs = segX2 / 2;
  // Four arrays of segX2 bytes follow 16 fixed bytes: end codes, start codes, deltas and range
  // offsets. Three segments make segX2 6 and need 16 + 24 = 40 bytes.
  if (m.size < 16 || segs == 0 || segX2 % 2 || !m.has(16, uint64_t(segX2) * 4))
    return "its format 4 character map is cut short";
  // The largest power of two not above segX2; selector is then the log2 of its half. For 39
  // segments segX2 is 78, giving range 64, selector 5 and shift 14.
  uint32_t range = 2;
  while (range * 2 <= segX2) range *= 2;
  uint32_t selector = 0;
  while ((2u << selector) < range) ++selector;
  if (m.u16(8) != range || m.u16(10) != selector || m.u16(12) != segX2 - range)
    return "its format 4 character map has a damaged search header";
  for (uint32_t seg = 0; seg < segs; ++seg) {
    uint64_t rangeAt = 16 + uint64_t(segX2) * 3 + seg * 2;
    uint32_t end = m.u16(14 + seg * 2), start = m.u16(16 + segX2 + seg * 2);
    uint32_t delta = m.u16(16 + uint64_t(segX2) * 2 + seg * 2), offset = m.u16(rangeAt);
    if (start > end) continue;  // never matched
    for (uint32_t c = start; c <= end; ++c) {
      uint32_t glyph = (c + delta) & 0xffff;
      if (offset) {
        // The offset counts from its own entry in the range array, not from the start of the
        // subtable. With rangeAt 40, offset 8 and the segment's third character, the glyph id is
        // at 40 + 8 + 4 = 52.
        uint64_t at = rangeAt + offset + uint64_t(c - start) * 2;
        if (!m.has(at, 2)) return "its character map points outside itself";
        // A stored 0 means no glyph and stays 0; delta is added, modulo 65536, only to other ids.
        glyph = m.u16(at) ? (m.u16(at) + delta) & 0xffff : 0;
      }
      if (glyph >= numGlyphs) return kBadGlyphId;
    }
  }
  return "";
}

// The kinds the parser reads (0, 4, 6 and 12); it skips the others.
std::string checkCmapSubtable(const Span& cmap, uint32_t offset, uint32_t numGlyphs) {
  Span t = cmap.from(offset);
  // An offset beyond the table gives an empty window, which reads as kind 0 with length 0 and is
  // rejected as cut short.
  switch (t.u16(0)) {
    case 0: {
      uint32_t length = t.u16(2);
      if (length < 6 || !t.has(0, length)) return "its format 0 character map is cut short";
      for (uint32_t i = 6; i < length; ++i)
        if ((*t.data)[t.start + i] >= numGlyphs) return kBadGlyphId;
      return "";
    }
    case 4:
      return checkCmap4(t, numGlyphs);
    case 6: {
      uint32_t count = t.u16(8);
      if (!t.has(10, uint64_t(count) * 2)) return "its format 6 character map is cut short";
      for (uint32_t i = 0; i < count; ++i)
        if (t.u16(10 + uint64_t(i) * 2) >= numGlyphs) return kBadGlyphId;
      return "";
    }
    case 12: {
      uint32_t groups = t.u32(12);
      if (!t.has(16, uint64_t(groups) * 12)) return "its format 12 character map is cut short";
      for (uint32_t g = 0; g < groups; ++g) {
        uint64_t at = 16 + uint64_t(g) * 12;
        uint32_t first = t.u32(at), last = t.u32(at + 4), glyph = t.u32(at + 8);
        // The 64-bit sum keeps a large first glyph from wrapping below the limit. Characters 100
        // to 109 starting at glyph 50 reach glyph 59.
        if (last < first || uint64_t(glyph) + (last - first) >= numGlyphs) return kBadGlyphId;
      }
      return "";
    }
  }
  return "";
}

std::string checkCmap(const Span& cmap, uint32_t numGlyphs) {
  uint32_t count = cmap.u16(2);
  if (!cmap.has(4, uint64_t(count) * 8)) return "its character map is cut short";
  for (uint32_t i = 0; i < count; ++i)
    if (auto err = checkCmapSubtable(cmap, cmap.u32(4 + uint64_t(i) * 8 + 4), numGlyphs); !err.empty())
      return err;
  return "";
}

// One outline: its contours, instructions, flags and coordinates, or its components.
std::string checkGlyph(const Span& g, uint32_t numGlyphs, std::vector<uint32_t>& parts) {
  if (g.size == 0) return "";
  if (g.size < 10) return "a glyph is shorter than its header";
  int16_t contours = static_cast<int16_t>(g.u16(0));
  if (contours < -1) return "a glyph has an unknown kind of outline";
  if (contours >= 0) {
    uint64_t at = 10 + uint64_t(contours) * 2;
    if (!g.has(10, uint64_t(contours) * 2 + 2)) return "a glyph's contours are cut short";
    // The last contour's end index plus one is the point count, so contours ending at 3 and 7 make
    // 8 points. The instruction length follows at `at`.
    uint64_t points = contours ? uint64_t(g.u16(at - 2)) + 1 : 0;
    at += 2 + g.u16(at);
    uint64_t xBytes = 0, yBytes = 0;
    for (uint64_t p = 0; p < points;) {
      if (!g.has(at, 1)) return "a glyph's flags are cut short";
      uint32_t flag = (*g.data)[g.start + at++], repeat = 1;
      if (flag & 8) {
        if (!g.has(at, 1)) return "a glyph's flags are cut short";
        repeat += (*g.data)[g.start + at++];
      }
      // A coordinate takes one byte when short, none when it repeats the previous one, else two.
      // Flag 8 with a repeat byte of 3 covers 4 points and adds 8 bytes per axis.
      xBytes += uint64_t(repeat) * ((flag & 2) ? 1 : (flag & 16) ? 0 : 2);
      yBytes += uint64_t(repeat) * ((flag & 4) ? 1 : (flag & 32) ? 0 : 2);
      p += repeat;
    }
    if (!g.has(at, xBytes + yBytes)) return "a glyph's points are cut short";
    return "";
  }
  // A record takes at least 6 bytes, so the position moves on each turn; past the end the flags
  // read as 0 and the size test ends the loop.
  for (uint64_t at = 10;;) {
    uint32_t flags = g.u16(at);
    uint64_t size = 4 + ((flags & 1) ? 4 : 2) +
                    ((flags & 8)      ? 2
                     : (flags & 0x40) ? 4
                     : (flags & 0x80) ? 8
                                      : 0);
    if (!g.has(at, size)) return "a glyph's components are cut short";
    if (g.u16(at + 2) >= numGlyphs) return "a glyph uses a glyph that does not exist";
    parts.push_back(g.u16(at + 2));
    at += size;
    if (!(flags & 0x20)) return "";
  }
}

std::string checkOutlines(const Font& f) {
  const Span &head = f.tables.at("head"), &loca = f.tables.at("loca"), &glyf = f.tables.at("glyf");
  if (head.size < 54) return "its head table is cut short";
  uint32_t format = head.u16(50);
  if (format > 1) return "its glyph index has an unknown format";
  uint64_t entry = format ? 4 : 2;
  if (!loca.has(0, (uint64_t(f.numGlyphs) + 1) * entry)) return "its glyph index is cut short";
  // The short format stores half the byte offset: 150 means byte 300.
  auto at = [&](uint32_t i) { return format ? uint64_t(loca.u32(i * 4)) : uint64_t(loca.u16(i * 2)) * 2; };
  std::vector<std::vector<uint32_t>> parts(f.numGlyphs);
  for (uint32_t i = 0; i < f.numGlyphs; ++i) {
    uint64_t a = at(i), b = at(i + 1);
    if (a > b || b > glyf.size) return "its glyph index points outside the outlines";
    if (auto err = checkGlyph(glyf.sub(a, b - a), f.numGlyphs, parts[i]); !err.empty()) return err;
  }
  // The parser follows components recursively: a glyph made of itself would never end.
  std::vector<int> state(f.numGlyphs, 0);  // 0 unseen, 1 on the path, 2 done
  std::vector<std::pair<uint32_t, size_t>> path;
  for (uint32_t root = 0; root < f.numGlyphs; ++root) {
    if (state[root]) continue;
    path.push_back({root, 0});
    state[root] = 1;
    while (!path.empty()) {
      // Both names refer into path, so next has to be advanced before the push_back below, which
      // may move the storage.
      auto& [glyph, next] = path.back();
      if (next == parts[glyph].size()) {
        state[glyph] = 2;
        path.pop_back();
        continue;
      }
      uint32_t part = parts[glyph][next++];
      // State 1 means the part is still being expanded above this glyph, so the chain loops. A
      // part in state 2 is merely shared, like an accent used by several letters, and is not
      // walked again.
      if (state[part] == 1) return "a glyph is made of itself";
      if (state[part] == 0) {
        state[part] = 1;
        path.push_back({part, 0});
      }
    }
  }
  return "";
}

std::string checkMetrics(const Font& f) {
  const Span &hhea = f.tables.at("hhea"), &hmtx = f.tables.at("hmtx");
  if (hhea.size < 36) return "its hhea table is cut short";
  uint64_t metrics = hhea.u16(34);
  // The upper limit also keeps the subtraction below from wrapping. With 100 glyphs and 10 full
  // entries, hmtx needs 40 + 180 = 220 bytes.
  if (metrics == 0 || metrics > f.numGlyphs) return "its metrics count is out of range";
  if (!hmtx.has(0, metrics * 4 + (f.numGlyphs - metrics) * 2)) return "its metrics are cut short";
  return "";
}

// A coverage table whose indices all fall below `limit`.
std::string checkCoverage(const Span& c, uint64_t limit) {
  uint32_t format = c.u16(0), count = c.u16(2);
  if (format == 1 && c.has(4, uint64_t(count) * 2) && count <= limit) return "";
  if (format != 2 || !c.has(4, uint64_t(count) * 6)) return "a kerning coverage table is damaged";
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t at = 4 + uint64_t(i) * 6;
    uint32_t first = c.u16(at), last = c.u16(at + 2), index = c.u16(at + 4);
    // Glyphs 10 to 14 starting at index 3 reach index 7, so limit must be at least 8.
    if (last >= first && uint64_t(index) + (last - first) >= limit)
      return "a kerning coverage table is damaged";
  }
  return "";
}

std::string checkClassDef(const Span& c) {
  uint32_t format = c.u16(0);
  if (format == 1 && c.has(6, uint64_t(c.u16(4)) * 2)) return "";
  if (format == 2 && c.has(4, uint64_t(c.u16(2)) * 6)) return "";
  return "a kerning class table is damaged";
}

// Pair adjustments, the only part of the positioning table the parser reads.
std::string checkPairPos(const Span& p) {
  if (!p.has(0, 10)) return "a kerning subtable is cut short";
  uint32_t format = p.u16(0), value1 = p.u16(4), value2 = p.u16(6);
  // The parser looks a glyph up in the coverage first, then (format 1) reads its pair set.
  if (auto err = checkCoverage(p.from(p.u16(2)), format == 1 ? p.u16(8) : 0x10000); !err.empty()) return err;
  // What remains has one 16-bit value for the first glyph and none for the second, hence 4 bytes
  // per pair record and 2 per matrix cell below.
  if (value1 != 4 || value2 != 0) return "";  // kinds the parser skips
  if (format == 1) {
    uint32_t sets = p.u16(8);
    if (!p.has(10, uint64_t(sets) * 2)) return "a kerning subtable is cut short";
    for (uint32_t i = 0; i < sets; ++i) {
      Span set = p.from(p.u16(10 + uint64_t(i) * 2));
      if (!set.has(2, uint64_t(set.u16(0)) * 4)) return "a kerning pair set is cut short";
    }
    return "";
  }
  if (format == 2) {
    if (!p.has(0, 16)) return "a kerning subtable is cut short";
    if (auto err = checkClassDef(p.from(p.u16(8))); !err.empty()) return err;
    if (auto err = checkClassDef(p.from(p.u16(10))); !err.empty()) return err;
    if (!p.has(16, uint64_t(p.u16(12)) * p.u16(14) * 2)) return "a kerning class matrix is cut short";
  }
  return "";
}

std::string checkKerning(const Font& f) {
  if (auto it = f.tables.find("GPOS"); it != f.tables.end()) {
    const Span& g = it->second;
    if (!g.has(0, 10)) return "its positioning table is cut short";
    // Each offset counts from the start of the structure that holds it: GPOS to lookup list, list
    // to lookup, lookup to subtable.
    Span lookups = g.from(g.u16(8));
    uint32_t count = lookups.u16(0);
    if (!lookups.has(2, uint64_t(count) * 2)) return "its positioning lookups are cut short";
    for (uint32_t i = 0; i < count; ++i) {
      Span lookup = lookups.from(lookups.u16(2 + uint64_t(i) * 2));
      uint32_t subtables = lookup.u16(4);
      if (!lookup.has(6, uint64_t(subtables) * 2)) return "a positioning lookup is cut short";
      if (lookup.u16(0) != 2) continue;
      for (uint32_t k = 0; k < subtables; ++k)
        if (auto err = checkPairPos(lookup.from(lookup.u16(6 + uint64_t(k) * 2))); !err.empty()) return err;
    }
  }
  if (auto it = f.tables.find("kern"); it != f.tables.end()) {
    const Span& k = it->second;
    if (k.u16(2) >= 1 && k.u16(8) == 1 && !k.has(18, uint64_t(k.u16(10)) * 6))
      return "its kerning pairs are cut short";
  }
  return "";
}

}  // namespace

std::string checkFont(const Bytes& data) {
  Font f;
  f.file = Span{&data, 0, data.size()};
  if (auto err = readDirectory(f); !err.empty()) return err;
  const Span& maxp = f.tables.at("maxp");
  if (maxp.size < 6) return "its maxp table is cut short";
  f.numGlyphs = maxp.u16(4);
  // Building the list runs all four checks before any result is looked at, so each must cope with
  // data another one rejects. The first message in list order is returned.
  for (auto check :
       {checkCmap(f.tables.at("cmap"), f.numGlyphs), checkMetrics(f), checkOutlines(f), checkKerning(f)})
    if (!check.empty()) return check;
  return "";
}

// The bytes reach out only after the checks pass; on failure it is left untouched, and null asks
// for the verdict alone.
std::string checkFontFile(const std::string& path, Bytes* out) {
  std::string text;
  if (auto err = readFileLimited(path, kMaxInputFile, text); !err.empty()) return path + ": " + err;
  Bytes data(text.begin(), text.end());
  if (auto err = checkFont(data); !err.empty()) return path + ": " + err;
  if (out) *out = std::move(data);
  return "";
}

}  // namespace gs
