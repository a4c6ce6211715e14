#pragma once
// Turns images and texts into the draw list's triangles, in window pixels.
#include <string>
#include <vector>

#include "platform/ui/ui_draw.h"
#include "platform/ui/ui_layout.h"

namespace gs {

class Image;
class Text;

// Fixed texture slots of the draw list.
constexpr int kUiSpriteTexture = 0;
constexpr int kUiFontTexture = 1;

struct TextStyle {
  int face = 0;
  float size = 28;      // em size, canvas units
  float hAlign = 0.5f;  // 0 left, 0.5 centre, 1 right
  float vAlign = 0.5f;  // 0 top, 0.5 middle, 1 bottom
  bool wrap = true;
  float lineSpacing = 1;
};

struct GlyphQuad {
  UiRect pos;  // canvas units in the text's own space, y up
  UiRect uv;   // font atlas, v down
};

// Lays the text out inside rect; glyph bitmaps are chosen for pixelsPerUnit window pixels per
// canvas unit so they land one texel per pixel.
std::vector<GlyphQuad> layoutText(const std::string& text, const TextStyle& style, const UiRect& rect,
                                  float pixelsPerUnit);
TextStyle styleOf(const Text& t);

class UiGeometry {
 public:
  explicit UiGeometry(UiDrawList& out) : out_(out) {}
  // Regroups what was drawn into as few batches as the picture allows (see mergeBatches); call
  // once, after the last image or text.
  void finish();
  // tint multiplies the image colour (a button's pressed or disabled look).
  void image(const Image& img, const UiNode& node, Vec4 tint = Vec4(1));
  void text(const Text& t, const UiNode& node);
  // A sprite drawn over the node's rectangle grown by `grow` canvas units (the focus ring).
  void frame(const std::string& sprite, const UiNode& node, Vec4 color, float grow);
  void text(const std::string& s, const TextStyle& style, Vec4 color, const Affine2& toScreen,
            const UiRect& rect);

 private:
  struct Corner {
    Vec2 pos;  // own space
    Vec2 uv;
  };
  // The point n of the unit square (0, 0 bottom-left) of pos, and its uv (v grows downward).
  static Corner cornerAt(const UiRect& pos, const UiRect& uv, Vec2 n);
  // Starts the next widget's part of the list: the batches of one widget never overlap.
  void begin() { ++widget_; }
  void use(int texture, int renderTarget);
  // The sprite atlas, or the plain colour where the sprite's texels are opaque white.
  void useSprite(bool plain) { use(plain ? -1 : kUiSpriteTexture, -1); }
  void triangle(const Corner& a, const Corner& b, const Corner& c);
  void triangles(const UiRect& pos, const UiRect& uv, const std::vector<Vec2>& unitTriangles);
  void quad(const UiRect& pos, const UiRect& uv, bool flipV = false);
  void sliced(const UiRect& pos, const struct Sprite& s, float borderScale, bool fillCenter = true);
  // The whole sprite over pos: its outline's triangles where it has one, else the quad; a large
  // enough plain core in the plain colour.
  void whole(const UiRect& pos, const Sprite& s);
  void radial(const UiRect& pos, const UiRect& uv, float amount, int origin, bool clockwise);
  UiDrawList& out_;
  Affine2 xf_;
  Vec4 color_{1};
  uint32_t widget_ = 0;
  std::vector<uint32_t> widgets_;  // each batch's widget
};

}  // namespace gs
