#include "platform/ui/ui_geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_batches.h"

namespace gs {
namespace {

// A string that matches neither end, a misspelt one included, counts as the middle.
float alignOf(const std::string& s, const char* lo, const char* hi) {
  return s == lo ? 0.f : s == hi ? 1.f : 0.5f;
}

// Larger sizes snap to steps so an animated scale does not rasterise a new glyph set per frame.
int quantisePixels(float px) {
  // Sizes up to 24 stay exact, 25 to 48 round to even numbers and larger ones to multiples of 4:
  // 31 gives 32 and 50 gives 52.
  int p = int(std::lround(px));
  if (p > 48) return (p + 2) / 4 * 4;
  if (p > 24) return (p + 1) / 2 * 2;
  return p;
}

struct Line {
  size_t begin, end;
};

// Trailing spaces don't count, so a line that ends in spaces is centred or right-aligned by its
// visible glyphs.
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

// Greedy breaking in one pass. Lines are half-open index ranges into cps, and the newline or space
// broken at belongs to neither side. The last line is added even when empty, so the result has at
// least one line, which layoutText() relies on when it subtracts 1 from the count.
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
    // The 0.01 absorbs rounding, so text that just fills the width stays whole. A space may hang
    // over the edge without causing a break. Without i > start, a glyph wider than the rectangle
    // would leave an empty line before it.
    if (st.wrap && c != ' ' && next > maxWidth + 0.01f && (lastSpace >= long(start) || i > start)) {
      // With a space to break at, the line ends there and the space is dropped: if "ab cd"
      // overflows at d, lastSpace is 2, the line is [0, 2) and the next starts at 3. With none,
      // the word is split before i.
      size_t cut = lastSpace >= long(start) ? size_t(lastSpace) : i;
      lines.push_back({start, cut});
      start = lastSpace >= long(start) ? cut + 1 : cut;
      lastSpace = -1;
      // The characters between the new start and i were already passed, so their width is measured
      // afresh. cps[i] is not a space here, so measure() trims nothing.
      next = measure(cps, start, i + 1, st);
    }
    width = next;
    if (c == ' ') lastSpace = long(i);
  }
  lines.push_back({start, cps.size()});
  return lines;
}

// A plain core smaller than this (window pixels) is not worth its extra triangles: on a software
// rasteriser each costs about what ~70 pixels save by being blended without a texture read.
constexpr float kMinCorePixels = 1500;

// One stretch of a sliced sprite between two of its lines along an axis: where it is drawn, the
// uv it spans, the slice it lies in (0 and 2 the borders, 1 the stretched middle) and its cell.
struct Span {
  float lo, hi, uvLo, uvHi;
  int slice, cell;
};

// The stretches between the lines that are not empty.
int spansOf(const float (&at)[6], const float (&uv)[6], Span (&out)[5]) {
  static const int kSlice[5] = {0, 0, 1, 2, 2};
  int n = 0;
  for (int i = 0; i < 5; ++i)
    if (at[i + 1] > at[i]) out[n++] = {at[i], at[i + 1], uv[i], uv[i + 1], kSlice[i], i};
  return n;
}

// Rectangles [i0, i1) x [j0, j1) of grid cells that together make up the cells `want` picks: a
// run along a row, carried on through the rows above that have the same run.
template <typename Want, typename Emit>
void rectsOf(int i0, int i1, int j0, int j1, Want want, Emit emit) {
  struct Run {
    int a, b, j;
  };
  std::vector<Run> open, next;
  for (int j = j0; j <= j1; ++j) {
    next.clear();
    for (int i = i0; j < j1 && i < i1;) {
      if (!want(i, j)) {
        ++i;
        continue;
      }
      int a = i;
      while (i < i1 && want(i, j)) ++i;
      auto it = std::find_if(open.begin(), open.end(), [&](const Run& r) { return r.a == a && r.b == i; });
      next.push_back({a, i, it == open.end() ? j : it->j});
      if (it != open.end()) it->a = -1;  // carried on
    }
    for (const Run& r : open)
      if (r.a >= 0) emit(r.a, r.b, r.j, j);
    open.swap(next);
  }
}

// Shrinks r around its centre to the sprite's proportions: a 100 by 50 rectangle and a 32 by 32
// sprite give k = 1.5625 and a 50 by 50 result. If either has no area, r stays as it is.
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
  // The px test also guards the division below, for a size that rounds to zero pixels.
  if (st.face < 0 || px < 1 || text.empty()) return quads;
  // Takes glyph image measures from px-sized pixels back to canvas units: size 28 at 1.5 pixels
  // per unit gives px = 42 and k of about 0.667.
  float k = st.size / float(px);
  auto cps = decodeUtf8(text);
  auto lines = breakLines(cps, st, rect.size().x);
  FontMetrics m = fonts.metrics(st.face, st.size);
  float lineH = (m.ascent + m.descent + m.lineGap) * st.lineSpacing;
  // One line step for each line after the first, plus a single ascent and descent. With vAlign 0
  // the block's top is at rect.max.y; with 1 its bottom is at rect.min.y.
  float blockH = (lines.size() - 1) * lineH + m.ascent + m.descent;
  float top = rect.max.y - (rect.size().y - blockH) * st.vAlign;
  for (size_t li = 0; li < lines.size(); ++li) {
    auto [b, e] = lines[li];
    float baseline = top - m.ascent - li * lineH;
    float pen = rect.min.x + (rect.size().x - measure(cps, b, e, st)) * st.hAlign;
    for (size_t i = b; i < e; ++i) {
      if (i > b) pen += fonts.kerning(st.face, cps[i - 1], cps[i], st.size);
      // Advances use the exact size and only the bitmaps use px, so snapping the pixel size does
      // not change line widths. A character without an image still moves the pen.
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
    if (b.count == 0) {
      b.texture = texture;
      b.renderTarget = renderTarget;
      widgets_.back() = widget_;
      return;
    }
    if (b.texture == texture && b.renderTarget == renderTarget && widgets_.back() == widget_) return;
  }
  UiBatch b;
  b.texture = texture;
  b.renderTarget = renderTarget;
  b.first = uint32_t(out_.vertices.size());
  out_.batches.push_back(b);
  widgets_.push_back(widget_);
}

void UiGeometry::finish() { mergeBatches(out_, widgets_); }

// Colour and transform are baked into the vertices here, so later changes to them do not affect
// what is already emitted.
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

// The nine slices, each border cut once more where its shaded edge ends (Sprite::edge): the cells
// that show only opaque white are drawn in the plain colour, joined into as few rectangles as
// they make; the empty ones are left out; the rest is drawn with the texture.
void UiGeometry::sliced(const UiRect& p, const Sprite& s, float borderScale, bool fillCenter) {
  Vec4 bd = s.border * borderScale;  // left, bottom, right, top in canvas units
  Vec2 size = p.size();
  float fit = std::min(
      {1.f, bd.x + bd.z > 0 ? size.x / (bd.x + bd.z) : 1.f, bd.y + bd.w > 0 ? size.y / (bd.y + bd.w) : 1.f});
  bd *= fit;
  Vec2 duv = s.uv.size();
  // Canvas units of a border's first `edge` texels.
  auto in = [](float edge, float drawn, float border) { return border > 0 ? edge * drawn / border : 0.f; };
  auto u = [&](float texels) { return texels / s.size.x * duv.x; };
  auto v = [&](float texels) { return texels / s.size.y * duv.y; };
  const Vec4 e = s.edge, b = s.border;
  const float xs[6] = {p.min.x,        p.min.x + in(e.x, bd.x, b.x), p.min.x + bd.x,
                       p.max.x - bd.z, p.max.x - in(e.z, bd.z, b.z), p.max.x};
  const float ys[6] = {p.min.y,        p.min.y + in(e.y, bd.y, b.y), p.min.y + bd.y,
                       p.max.y - bd.w, p.max.y - in(e.w, bd.w, b.w), p.max.y};
  const float us[6] = {s.uv.min.x,          s.uv.min.x + u(e.x), s.uv.min.x + u(b.x),
                       s.uv.max.x - u(b.z), s.uv.max.x - u(e.z), s.uv.max.x};
  // v grows downward: the bottom row of the picture is at uv.max.y.
  const float vs[6] = {s.uv.max.y,          s.uv.max.y - v(e.y), s.uv.max.y - v(b.y),
                       s.uv.min.y + v(b.w), s.uv.min.y + v(e.w), s.uv.min.y};
  Span cols[5], rows[5];
  const int nc = spansOf(xs, us, cols), nr = spansOf(ys, vs, rows);
  auto look = [&](int i, int j) {
    if (!fillCenter && cols[i].slice == 1 && rows[j].slice == 1) return SpriteLook::Clear;
    return s.cells[size_t(rows[j].cell * 5 + cols[i].cell)];
  };
  auto emit = [&](int i0, int i1, int j0, int j1) {
    quad({{cols[i0].lo, rows[j0].lo}, {cols[i1 - 1].hi, rows[j1 - 1].hi}},
         {{cols[i0].uvLo, rows[j1 - 1].uvHi}, {cols[i1 - 1].uvHi, rows[j0].uvLo}});
  };
  useSprite(true);
  rectsOf(
      0, nc, 0, nr, [&](int i, int j) { return look(i, j) == SpriteLook::Plain; }, emit);
  useSprite(false);
  // Textured cells join only within a slice: across one, a quad would stretch the border.
  auto first = [](const Span* spans, int n, int slice) {
    int k = 0;
    while (k < n && spans[k].slice < slice) ++k;
    return k;
  };
  for (int sj = 0; sj < 3; ++sj)
    for (int si = 0; si < 3; ++si)
      rectsOf(
          first(cols, nc, si), first(cols, nc, si + 1), first(rows, nr, sj), first(rows, nr, sj + 1),
          [&](int i, int j) { return look(i, j) == SpriteLook::Textured; }, emit);
}

void UiGeometry::triangles(const UiRect& p, const UiRect& uv, const std::vector<Vec2>& m) {
  for (size_t i = 0; i + 2 < m.size(); i += 3)
    triangle(cornerAt(p, uv, m[i]), cornerAt(p, uv, m[i + 1]), cornerAt(p, uv, m[i + 2]));
}

void UiGeometry::whole(const UiRect& p, const Sprite& s) {
  useSprite(s.plain);
  if (s.plain) return quad(p, s.uv);
  const float corePixels = s.coreArea * p.size().x * p.size().y * std::abs(xf_.determinant());
  if (!s.core.empty() && corePixels >= kMinCorePixels) {
    triangles(p, s.uv, s.band);
    useSprite(true);
    return triangles(p, s.uv, s.core);
  }
  if (s.mesh.empty()) return quad(p, s.uv);
  triangles(p, s.uv, s.mesh);
}

UiGeometry::Corner UiGeometry::cornerAt(const UiRect& p, const UiRect& uv, Vec2 n) {
  return {p.min + n * p.size(), {lerpf(uv.min.x, uv.max.x, n.x), lerpf(uv.max.y, uv.min.y, n.y)}};
}

// Fans triangles out from the centre. Angles are measured in the unit square and stretched with
// the rectangle, so the corners are at 45 degrees even in a wide one.
void UiGeometry::radial(const UiRect& p, const UiRect& uv, float amount, int origin, bool clockwise) {
  static const float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left
  float start = kStart[std::clamp(origin, 0, 3)];
  float dir = clockwise ? -1.f : 1.f;
  float sweep = amount * 360;
  auto at = [&](float progress) {
    float a = glm::radians(start + dir * progress);
    Vec2 d{std::cos(a), std::sin(a)};
    // Dividing by the larger component pushes the circle's point out to the square's edge: 45
    // degrees gives (1, 1), a corner, and 0 degrees gives (1, 0), the middle of the right side.
    return cornerAt(p, uv, Vec2(0.5f) + 0.5f * d / std::max(std::abs(d.x), std::abs(d.y)));
  };
  Corner centre{p.center(), uv.center()};
  // Break at the rectangle's corners (45° past each side's middle) so every edge stays straight.
  std::vector<float> stops{0};
  // An amount of 0.5 sweeps 180 degrees and gives the stops 0, 45, 135 and 180, so three
  // triangles.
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
  begin();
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
  useSprite(s.plain);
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
  begin();
  color_ = color;
  xf_ = node.toScreen;
  UiRect r{node.rect.min - Vec2(grow), node.rect.max + Vec2(grow)};
  const Sprite& s = SpriteAtlas::shared().find(sprite);
  if (s.sliced())
    sliced(r, s, 1);
  else
    whole(r, s);
}

void UiGeometry::text(const std::string& s, const TextStyle& style, Vec4 color, const Affine2& toScreen,
                      const UiRect& rect) {
  if (color.a <= 0 || s.empty()) return;
  begin();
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
