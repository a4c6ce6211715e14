#pragma once
// The bundled fonts, rasterised on demand into one glyph atlas (white, coverage in alpha).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/ui_draw.h"
#include "platform/ui/ui_rect.h"

namespace gs {

struct GlyphImage {
  UiRect uv;       // in the atlas, v down
  Vec2 offset{0};  // top-left corner from the pen on the baseline, pixels, y down
  Vec2 size{0};    // pixels
};

struct FontMetrics {
  float ascent = 0;   // above the baseline, positive
  float descent = 0;  // below the baseline, positive
  float lineGap = 0;
};

class FontAtlas {
 public:
  // The program-wide atlas; fonts load from contentDir()/fonts on first use.
  static FontAtlas& shared();
  FontAtlas();
  ~FontAtlas();

  // Face index for "regular" / "bold" (anything else is regular); -1 when the font file is missing.
  int face(const std::string& name);
  // Layout metrics at an em size in any unit.
  FontMetrics metrics(int face, float emSize) const;
  float advance(int face, uint32_t codepoint, float emSize) const;
  float kerning(int face, uint32_t a, uint32_t b, float emSize) const;
  // The glyph rasterised at an em size in whole pixels; nullptr for a blank glyph. When the atlas
  // is full it starts over empty (overflowed() turns true) so the caller can rebuild its frame.
  const GlyphImage* glyph(int face, uint32_t codepoint, int pixelSize);
  bool overflowed() const { return overflowed_; }
  void clearOverflow() { overflowed_ = false; }
  const UiTexture& texture() const { return texture_; }

 private:
  struct Face;
  bool place(int w, int h, int& x, int& y);
  void reset();
  void rasterise(int face, uint32_t codepoint, int pixelSize);
  std::vector<std::unique_ptr<Face>> faces_;
  std::map<uint64_t, GlyphImage> glyphs_;  // key: face, pixel size, codepoint
  std::map<uint64_t, bool> preloaded_;     // face and size whose ASCII set is in
  // Font-unit advances and kerning pairs (the kerning table is slow to search).
  mutable std::unordered_map<uint64_t, int> advances_;
  mutable std::unordered_map<uint64_t, int> kerns_;
  UiTexture texture_;
  int penX_ = 1, penY_ = 1, rowH_ = 0;
  bool overflowed_ = false;
};

// Checks the bundled font files under a content folder: "" or "PATH: what is wrong".
std::string checkBundledFonts(const std::string& contentDir);

// Decodes UTF-8 into code points; bad bytes become U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& s);

}  // namespace gs
