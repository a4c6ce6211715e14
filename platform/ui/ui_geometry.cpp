#include "platform/ui/ui_geometry.h"

#include <cmath>

#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"

namespace gs {
namespace {

float alignOf(const std::string& s, const char* lo, const char* hi) {
  return s == lo ? 0.f : s == hi ? 1.f : 0.5f;
}

// Larger sizes snap to steps so an animated scale does not rasterise a new glyph set per frame.
int quantisePixels(float px) {
  int p = int(std::lround(px));
  if (p > 48) return (p + 2) / 4 * 4;
  if (p > 24) return (p + 1) / 2 * 2;
  return p;
}

struct Line {
  size_t begin, end;
};

float measure(const std::vector<uint32_t>& cps, size_t b, size_t e, const TextStyle& st) {
  auto& fonts = FontAtlas::shared();
  while (e > b && cps[e - 1] == ' ') --e;
  float w = 0;
  for (size_t i = b; i < e; ++i) {
    if (i > b) w += fonts.kerning(st.face, cps[i - 1], cps[i], st.size);
    w += fonts.advance(st.face, cps[i], st.size);
  }
  return w;
}

std::vector<Line> breakLines(const std::vector<uint32_t>& cps, const TextStyle& st, float maxWidth) {
  auto& fonts = FontAtlas::shared();
  std::vector<Line> lines;
  size_t start = 0;
  long lastSpace = -1;
  float width = 0;  // of cps[start, i)
  for (size_t i = 0; i < cps.size(); ++i) {
    uint32_t c = cps[i];
    if (c == '\n') {
      lines.push_back({start, i});
      start = i + 1;
      lastSpace = -1;
      width = 0;
      continue;
    }
    float next = width + (i > start ? fonts.kerning(st.face, cps[i - 1], c, st.size) : 0) +
                 fonts.advance(st.face, c, st.size);
    if (st.wrap && c != ' ' && next > maxWidth + 0.01f && (lastSpace >= long(start) || i > start)) {
      size_t cut = lastSpace >= long(start) ? size_t(lastSpace) : i;
      lines.push_back({start, cut});
      start = lastSpace >= long(start) ? cut + 1 : cut;
      lastSpace = -1;
      next = measure(cps, start, i + 1, st);
    }
    width = next;
    if (c == ' ') lastSpace = long(i);
  }
  lines.push_back({start, cps.size()});
  return lines;
}

Vec2 fitAspect(UiRect& r, Vec2 spriteSize) {
  Vec2 size = r.size();
  if (spriteSize.x <= 0 || spriteSize.y <= 0 || size.x <= 0 || size.y <= 0) return size;
  float k = std::min(size.x / spriteSize.x, size.y / spriteSize.y);
  Vec2 fit = spriteSize * k, c = r.center();
  r = {c - fit * 0.5f, c + fit * 0.5f};
  return fit;
}

}  // namespace

TextStyle styleOf(const Text& t) {
  TextStyle st;
  st.face = FontAtlas::shared().face(t.font);
  st.size = t.fontSize;
  st.hAlign = alignOf(t.horizontalAlign, "left", "right");
  st.vAlign = alignOf(t.verticalAlign, "top", "bottom");
  st.wrap = t.wrap;
  st.lineSpacing = t.lineSpacing;
  return st;
}

std::vector<GlyphQuad> layoutText(const std::string& text, const TextStyle& st, const UiRect& rect,
                                  float pixelsPerUnit) {
  std::vector<GlyphQuad> quads;
  auto& fonts = FontAtlas::shared();
  int px = quantisePixels(st.size * pixelsPerUnit);
  if (st.face < 0 || px < 1 || text.empty()) return quads;
  float k = st.size / float(px);
  auto cps = decodeUtf8(text);
  auto lines = breakLines(cps, st, rect.size().x);
  FontMetrics m = fonts.metrics(st.face, st.size);
  float lineH = (m.ascent + m.descent + m.lineGap) * st.lineSpacing;
  float blockH = (lines.size() - 1) * lineH + m.ascent + m.descent;
  float top = rect.max.y - (rect.size().y - blockH) * st.vAlign;
  for (size_t li = 0; li < lines.size(); ++li) {
    auto [b, e] = lines[li];
    float baseline = top - m.ascent - li * lineH;
    float pen = rect.min.x + (rect.size().x - measure(cps, b, e, st)) * st.hAlign;
    for (size_t i = b; i < e; ++i) {
      if (i > b) pen += fonts.kerning(st.face, cps[i - 1], cps[i], st.size);
      if (const GlyphImage* g = fonts.glyph(st.face, cps[i], px)) {
        Vec2 lo{pen + g->offset.x * k, baseline - (g->offset.y + g->size.y) * k};
        Vec2 hi{pen + (g->offset.x + g->size.x) * k, baseline - g->offset.y * k};
        quads.push_back({{lo, hi}, g->uv});
      }
      pen += fonts.advance(st.face, cps[i], st.size);
    }
  }
  return quads;
}

void UiGeometry::use(int texture, int renderTarget) {
  if (!out_.batches.empty()) {
    auto& b = out_.batches.back();
    if (b.texture == texture && b.renderTarget == renderTarget) return;
    if (b.count == 0) {
      b.texture = texture;
      b.renderTarget = renderTarget;
      return;
    }
  }
  UiBatch b;
  b.texture = texture;
  b.renderTarget = renderTarget;
  b.first = uint32_t(out_.vertices.size());
  out_.batches.push_back(b);
}

void UiGeometry::triangle(const Corner& a, const Corner& b, const Corner& c) {
  for (const Corner* k : {&a, &b, &c}) out_.vertices.push_back({xf_.apply(k->pos), k->uv, color_});
  out_.batches.back().count += 3;
}

void UiGeometry::quad(const UiRect& p, const UiRect& uv, bool flipV) {
  float vTop = flipV ? uv.max.y : uv.min.y, vBottom = flipV ? uv.min.y : uv.max.y;
  Corner bl{p.min, {uv.min.x, vBottom}}, tl{{p.min.x, p.max.y}, {uv.min.x, vTop}};
  Corner tr{p.max, {uv.max.x, vTop}}, br{{p.max.x, p.min.y}, {uv.max.x, vBottom}};
  triangle(bl, tl, tr);
  triangle(bl, tr, br);
}

void UiGeometry::sliced(const UiRect& p, const Sprite& s, float borderScale, bool fillCenter) {
  Vec4 bd = s.border * borderScale;  // left, bottom, right, top in canvas units
  Vec2 size = p.size();
  float fit = std::min(
      {1.f, bd.x + bd.z > 0 ? size.x / (bd.x + bd.z) : 1.f, bd.y + bd.w > 0 ? size.y / (bd.y + bd.w) : 1.f});
  bd *= fit;
  Vec2 duv = s.uv.size();
  float xs[4] = {p.min.x, p.min.x + bd.x, p.max.x - bd.z, p.max.x};
  float ys[4] = {p.min.y, p.min.y + bd.y, p.max.y - bd.w, p.max.y};
  float us[4] = {s.uv.min.x, s.uv.min.x + s.border.x / s.size.x * duv.x,
                 s.uv.max.x - s.border.z / s.size.x * duv.x, s.uv.max.x};
  // v grows downward: the bottom row of the picture is at uv.max.y.
  float vs[4] = {s.uv.max.y, s.uv.max.y - s.border.y / s.size.y * duv.y,
                 s.uv.min.y + s.border.w / s.size.y * duv.y, s.uv.min.y};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      if (i == 1 && j == 1 && !fillCenter) continue;
      quad({{xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}}, {{us[i], vs[j + 1]}, {us[i + 1], vs[j]}});
    }
}

void UiGeometry::whole(const UiRect& p, const Sprite& s) {
  if (s.mesh.empty()) return quad(p, s.uv);
  const std::vector<Vec2>& m = s.mesh;
  for (size_t i = 0; i + 2 < m.size(); i += 3)
    triangle(cornerAt(p, s.uv, m[i]), cornerAt(p, s.uv, m[i + 1]), cornerAt(p, s.uv, m[i + 2]));
}

UiGeometry::Corner UiGeometry::cornerAt(const UiRect& p, const UiRect& uv, Vec2 n) {
  return {p.min + n * p.size(), {lerpf(uv.min.x, uv.max.x, n.x), lerpf(uv.max.y, uv.min.y, n.y)}};
}

void UiGeometry::radial(const UiRect& p, const UiRect& uv, float amount, int origin, bool clockwise) {
  static const float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left
  float start = kStart[std::clamp(origin, 0, 3)];
  float dir = clockwise ? -1.f : 1.f;
  float sweep = amount * 360;
  auto at = [&](float progress) {
    float a = glm::radians(start + dir * progress);
    Vec2 d{std::cos(a), std::sin(a)};
    return cornerAt(p, uv, Vec2(0.5f) + 0.5f * d / std::max(std::abs(d.x), std::abs(d.y)));
  };
  Corner centre{p.center(), uv.center()};
  // Break at the rectangle's corners (45° past each side's middle) so every edge stays straight.
  std::vector<float> stops{0};
  for (float c = 45; c < sweep; c += 90) stops.push_back(c);
  stops.push_back(sweep);
  for (size_t i = 0; i + 1 < stops.size(); ++i) {
    Corner a = at(stops[i]), b = at(stops[i + 1]);
    triangle(centre, a, b);
  }
}

void UiGeometry::image(const Image& img, const UiNode& node, Vec4 tint) {
  color_ = img.color * tint;
  if (color_.a <= 0) return;
  xf_ = node.toScreen;
  UiRect r = node.rect;
  if (img.renderTarget >= 0) {
    use(-1, img.renderTarget);
    const UiRect uv = img.mirrored ? UiRect{{1, 0}, {0, 1}} : UiRect{Vec2(0), Vec2(1)};
    quad(r, uv, true);  // render textures are bottom-up
    return;
  }
  const Sprite& s = SpriteAtlas::shared().find(img.sprite);
  if (img.preserveAspect) fitAspect(r, s.size);
  use(kUiSpriteTexture, -1);
  float f = img.clampedFill();
  UiRect uv = s.uv;
  const std::string& m = img.fillMethod;
  if ((m == "horizontal" || m == "vertical") && f < 1) {
    if (f <= 0) return;
    int axis = m == "horizontal" ? 0 : 1;
    bool fromMin = img.fillOrigin == 0;  // left or bottom
    float len = r.size()[axis] * f, ulen = uv.size()[axis] * f;
    // uv v runs downward, so "from the bottom" cuts uv from its max side.
    bool uvFromMin = axis == 0 ? fromMin : !fromMin;
    if (fromMin)
      r.max[axis] = r.min[axis] + len;
    else
      r.min[axis] = r.max[axis] - len;
    // A sliced sprite keeps its corners on the filled part (a rounded bar grows, it does not
    // squeeze the whole picture into a point).
    if (s.sliced()) return sliced(r, s, img.borderScale, img.fillCenter);
    if (uvFromMin)
      uv.max[axis] = uv.min[axis] + ulen;
    else
      uv.min[axis] = uv.max[axis] - ulen;
    quad(r, uv);
  } else if (m == "radial360" && f < 1) {
    if (f > 0) radial(r, uv, f, img.fillOrigin, img.fillClockwise);
  } else if (s.sliced()) {
    sliced(r, s, img.borderScale, img.fillCenter);
  } else {
    whole(r, s);
  }
}

void UiGeometry::frame(const std::string& sprite, const UiNode& node, Vec4 color, float grow) {
  color_ = color;
  xf_ = node.toScreen;
  UiRect r{node.rect.min - Vec2(grow), node.rect.max + Vec2(grow)};
  const Sprite& s = SpriteAtlas::shared().find(sprite);
  use(kUiSpriteTexture, -1);
  if (s.sliced())
    sliced(r, s, 1);
  else
    whole(r, s);
}

void UiGeometry::text(const std::string& s, const TextStyle& style, Vec4 color, const Affine2& toScreen,
                      const UiRect& rect) {
  if (color.a <= 0 || s.empty()) return;
  float ppu = std::sqrt(std::abs(toScreen.determinant()));
  auto quads = layoutText(s, style, rect, ppu);
  if (quads.empty()) return;
  color_ = color;
  xf_ = toScreen;
  bool axisAligned = toScreen.x.y == 0 && toScreen.y.x == 0;
  use(kUiFontTexture, -1);
  for (auto& q : quads) {
    if (axisAligned) {
      // Whole pixels keep the glyphs crisp: shift the quad so its top-left corner is on one.
      Vec2 tl = toScreen.apply({q.pos.min.x, q.pos.max.y});
      Vec2 shift = glm::round(tl) - tl;
      xf_.t = toScreen.t + shift;
    }
    quad(q.pos, q.uv);
  }
}

void UiGeometry::text(const Text& t, const UiNode& node) {
  text(t.text, styleOf(t), t.color, node.toScreen, node.rect);
}

}  // namespace gs
