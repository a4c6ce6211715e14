#pragma once
// The built-in sprites, drawn procedurally (anti-aliased signed-distance shapes) into one atlas.
// They are white on transparent so an Image's colour tints them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/sprite_outline.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/ui_rect.h"

namespace gs {

// What a part of a sprite shows wherever the bilinear filter samples it: a mix of texels (drawn
// with the texture), opaque white only (drawn in the plain colour: the same pixels without a
// texture read, which a software rasteriser pays for) or nothing (left out).
enum class SpriteLook : uint8_t { Textured, Plain, Clear };

struct Sprite {
  std::string name;
  UiRect uv;               // in the atlas, v grows downward (row 0 = top)
  Vec2 size{0};            // texels
  Vec4 border{0};          // 9-slice border in texels: left, bottom, right, top (0 = not sliced)
  SpriteOutline outline;   // around the texels that can show; unused by a sliced sprite
  std::vector<Vec2> mesh;  // the outline's triangles in the unit square; empty = the plain quad
  // The same area as `mesh` split in two (both empty when the sprite has no plain core): `band`
  // drawn with the texture, `core` in the plain colour; coreArea is the core's share of the square.
  std::vector<Vec2> band, core;
  float coreArea = 0;
  bool plain = false;  // every texel the filter can reach is opaque white (the "white" sprite)
  // A sliced sprite's borders cut once more where their shaded edge ends (texels from the outer
  // edge: left, bottom, right, top; 0 = not cut), and what each of the 5×5 cells between those
  // lines and the slice lines shows, bottom row first, left to right.
  Vec4 edge{0};
  std::array<SpriteLook, 25> cells{};
  bool sliced() const { return border != Vec4(0); }
};

class SpriteAtlas {
 public:
  // Built on first use; lives for the program.
  static const SpriteAtlas& shared();
  // The sprite of this name, or "white" for an unknown name.
  const Sprite& find(const std::string& name) const;
  bool has(const std::string& name) const;
  const UiTexture& texture() const { return texture_; }
  const std::vector<Sprite>& sprites() const { return sprites_; }

 private:
  SpriteAtlas();
  UiTexture texture_;
  std::vector<Sprite> sprites_;
};

// Every built-in sprite name, in atlas order.
std::vector<std::string> spriteNames();

}  // namespace gs
