/*
 * Rasterises glyphs from two font files on demand into one shared texture and caches where each
 * one landed. A glyph request looks in the cache, then rasterises and packs the bitmap into rows;
 * when the texture is full, everything is dropped and packing starts again. Metrics, advances and
 * kerning come straight from the font and do not depend on the texture. The texture's version
 * rises whenever its pixels change.
 */
#include "platform/ui/font.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/ui/font_check.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace gs {
namespace {
constexpr int kAtlasSize = 1024;
constexpr const char* kFontFiles[] = {"/fonts/DejaVuSans.ttf", "/fonts/DejaVuSans-Bold.ttf"};
constexpr int kMaxPixelSize = 200;
// Code point in the low 32 bits, size from bit 32, face from bit 48. Code point 0 doubles as the
// key of a whole size in preloaded_.
uint64_t glyphKey(int face, int size, uint32_t cp) {
  return (uint64_t(face) << 48) | (uint64_t(size) << 32) | cp;
}
}  // namespace

// The parser's info points into data, so the bytes must stay in place while the face is in use.
struct FontAtlas::Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  bool ok = false;
};

FontAtlas& FontAtlas::shared() {
  static FontAtlas atlas;
  return atlas;
}

FontAtlas::FontAtlas() {
  for (const char* file : kFontFiles) {
    auto f = std::make_unique<Face>();
    const std::string path = contentDir() + file;
    // The parser trusts every offset in the file: only a font that passed the checks reaches it.
    std::string problem = checkFontFile(path, &f->data);
    f->ok = problem.empty() &&
            stbtt_InitFont(&f->info, f->data.data(), stbtt_GetFontOffsetForIndex(f->data.data(), 0));
    if (!f->ok)
      logWarning("ui: cannot load font " + (problem.empty() ? path : problem) + ", texts stay blank");
    // A failed face is stored too, keeping indices in step with kFontFiles.
    faces_.push_back(std::move(f));
  }
  texture_.width = texture_.height = kAtlasSize;
  reset();
}

FontAtlas::~FontAtlas() = default;

std::string checkBundledFonts(const std::string& dir) {
  for (const char* file : kFontFiles)
    if (auto err = checkFontFile(dir + file); !err.empty()) return err;
  return "";
}

void FontAtlas::reset() {
  // Texels start white with zero alpha. Rasterising writes alpha alone, so the colour stays white
  // up to and beyond a glyph's edge.
  texture_.rgba.assign(size_t(kAtlasSize) * kAtlasSize * 4, 0);
  for (size_t i = 0; i < texture_.rgba.size(); i += 4)
    texture_.rgba[i] = texture_.rgba[i + 1] = texture_.rgba[i + 2] = 255;
  texture_.version++;
  glyphs_.clear();
  preloaded_.clear();
  penX_ = penY_ = 1;
  rowH_ = 0;
}

// Bold falls back to regular; without regular, a regular request gives -1, which the other methods
// answer with zeros or null.
int FontAtlas::face(const std::string& name) {
  int i = name == "bold" ? 1 : 0;
  return faces_[i]->ok ? i : (faces_[0]->ok ? 0 : -1);
}

FontMetrics FontAtlas::metrics(int face, float emSize) const {
  if (face < 0) return {};
  auto& f = *faces_[face];
  int a, d, g;
  stbtt_GetFontVMetrics(&f.info, &a, &d, &g);
  float s = stbtt_ScaleForMappingEmToPixels(&f.info, emSize);
  // The font's descent is negative below the baseline, so it is negated to a positive distance.
  return {a * s, -d * s, g * s};
}

float FontAtlas::advance(int face, uint32_t cp, float emSize) const {
  if (face < 0) return 0;
  auto& f = *faces_[face];
  // Caches unscaled font units, so one entry serves every size.
  auto [it, fresh] = advances_.try_emplace((uint64_t(face) << 32) | cp, 0);
  if (fresh) {
    int lsb;
    stbtt_GetCodepointHMetrics(&f.info, int(cp), &it->second, &lsb);
  }
  return it->second * stbtt_ScaleForMappingEmToPixels(&f.info, emSize);
}

float FontAtlas::kerning(int face, uint32_t a, uint32_t b, float emSize) const {
  if (face < 0) return 0;
  auto& f = *faces_[face];
  // Each code point gets 31 bits, which leaves the top two for the face.
  auto [it, fresh] = kerns_.try_emplace((uint64_t(face) << 62) | (uint64_t(a) << 31) | b, 0);
  if (fresh) it->second = stbtt_GetCodepointKernAdvance(&f.info, int(a), int(b));
  return it->second * stbtt_ScaleForMappingEmToPixels(&f.info, emSize);
}

bool FontAtlas::place(int w, int h, int& x, int& y) {
  // Each glyph keeps a one-pixel gap from its neighbours. At pen 1004 a glyph 20 wide needs 1025
  // pixels, so it opens a new row.
  if (penX_ + w + 1 > kAtlasSize) {
    penX_ = 1;
    penY_ += rowH_ + 1;
    rowH_ = 0;
  }
  if (penY_ + h + 1 > kAtlasSize || w + 2 > kAtlasSize) return false;
  x = penX_;
  y = penY_;
  penX_ += w + 1;
  rowH_ = std::max(rowH_, h);
  return true;
}

void FontAtlas::rasterise(int face, uint32_t cp, int px) {
  auto& f = *faces_[face];
  float s = stbtt_ScaleForMappingEmToPixels(&f.info, float(px));
  int x0, y0, x1, y1;
  stbtt_GetCodepointBitmapBox(&f.info, int(cp), s, s, &x0, &y0, &x1, &y1);
  int w = x1 - x0, h = y1 - y0;
  GlyphImage g;
  g.offset = {x0, y0};
  g.size = {w, h};
  int ax = 0, ay = 0;
  // Blank glyphs such as the space take no room in the texture but are still cached, with size 0.
  if (w > 0 && h > 0) {
    // A reset invalidates all glyph pointers and texture coordinates handed out before, which
    // overflowed_ records. A glyph that does not fit the emptied texture stays uncached, and
    // glyph() then returns null.
    if (!place(w, h, ax, ay)) {
      reset();
      overflowed_ = true;
      if (!place(w, h, ax, ay)) return;
    }
    std::vector<unsigned char> bmp(size_t(w) * h);
    stbtt_MakeCodepointBitmap(&f.info, bmp.data(), w, h, w, s, s, int(cp));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) texture_.rgba[((ay + y) * kAtlasSize + ax + x) * 4 + 3] = bmp[y * w + x];
    texture_.version++;
  }
  float inv = 1.f / kAtlasSize;
  g.uv = {Vec2(ax, ay) * inv, Vec2(ax + w, ay + h) * inv};
  glyphs_[glyphKey(face, px, cp)] = g;
}

const GlyphImage* FontAtlas::glyph(int face, uint32_t cp, int px) {
  if (face < 0 || px <= 0) return nullptr;
  // Larger requests get the 200-pixel image.
  px = std::min(px, kMaxPixelSize);
  // A new size brings its whole printable ASCII set at once: fewer texture uploads later.
  uint64_t sizeKey = glyphKey(face, px, 0);
  if (!preloaded_[sizeKey]) {
    preloaded_[sizeKey] = true;
    for (uint32_t c = 33; c < 127; ++c) rasterise(face, c, px);
  }
  auto it = glyphs_.find(glyphKey(face, px, cp));
  if (it == glyphs_.end()) {
    rasterise(face, cp, px);
    it = glyphs_.find(glyphKey(face, px, cp));
    if (it == glyphs_.end()) return nullptr;
  }
  // Null also means there is nothing to draw, as for a space; its width still comes from
  // advance().
  return it->second.size.x > 0 ? &it->second : nullptr;
}

std::vector<uint32_t> decodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  for (size_t i = 0; i < s.size();) {
    unsigned char c = byte(i);
    // n is the number of continuation bytes the lead byte announces, or -1 when it cannot start a
    // sequence.
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Keeps the lead byte's payload: C3 A9 has n = 1, so C3 & 1F = 3, and adding the low six bits
    // of A9 gives E9.
    uint32_t cp = n <= 0 ? c : c & (0x3F >> n);
    bool bad = n < 0;
    for (int k = 1; k <= n && !bad; ++k) {
      bad = i + k >= s.size() || (byte(i + k) & 0xC0) != 0x80;
      if (!bad) cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    out.push_back(bad ? 0xFFFD : cp);
    // A bad sequence skips one byte only, so C3 41 decodes to FFFD followed by the letter A.
    i += bad ? 1 : n + 1;
  }
  return out;
}

}  // namespace gs
