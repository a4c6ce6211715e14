// A tiny software rasteriser for the draw list: checks that widgets put pixels where they stand,
// and writes PNGs to look at when GS_UI_PNG_DIR is set.
#include <cmath>
#include <cstdlib>

#include "platform/ui/sprites.h"
#include "tests/platform/ui/ui_fixture.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace gs::uitest {
namespace {

// Row-major picture with the top row first, like window pixels. at() does not check its arguments,
// so callers clip to w and h beforehand.
struct Canvas32 {
  int w, h;
  std::vector<Vec4> px;
  Canvas32(int w_, int h_, Vec4 bg) : w(w_), h(h_), px(size_t(w_) * h_, bg) {}
  Vec4& at(int x, int y) { return px[size_t(y) * w + x]; }
};

// Coordinates past the edge repeat the edge texel, which lets sample ask for neighbours outside
// the texture.
Vec4 texel(const UiTexture& t, int x, int y) {
  x = std::clamp(x, 0, t.width - 1);
  y = std::clamp(y, 0, t.height - 1);
  const uint8_t* p = &t.rgba[(size_t(y) * t.width + x) * 4];
  return Vec4(p[0], p[1], p[2], p[3]) / 255.f;
}

Vec4 sample(const UiTexture& t, Vec2 uv) {
  Vec2 f = uv * Vec2(t.width, t.height) - 0.5f;
  Vec2 i = glm::floor(f), a = f - i;
  int x = int(i.x), y = int(i.y);
  return glm::mix(glm::mix(texel(t, x, y), texel(t, x + 1, y), a.x),
                  glm::mix(texel(t, x, y + 1), texel(t, x + 1, y + 1), a.x), a.y);
}

// Blends the triangles over the picture strictly in batch and vertex order, with no depth test, so
// the order of the list alone decides what ends up on top.
void rasterise(const UiDrawList& list, Canvas32& out) {
  for (auto& b : list.batches) {
    const UiTexture* tex = b.texture >= 0 ? list.textures[b.texture] : nullptr;
    for (uint32_t i = b.first; i + 2 < b.first + b.count; i += 3) {
      const UiVertex* v = &list.vertices[i];
      Vec2 p0 = v[0].position, p1 = v[1].position, p2 = v[2].position;
      // Twice the signed area. Both windings are drawn; the sign is kept because the edge test and
      // the weights below depend on it, and near-zero triangles are skipped before anything is
      // divided by it.
      float area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
      if (std::abs(area) < 1e-6f) continue;
      Vec2 p{0};
      // A pixel centre on an edge shared by two triangles belongs to one of them only: the side
      // of an edge is worked out the same way from both (endpoints in a fixed order).
      auto owns = [&](float, Vec2 a, Vec2 b) {
        // Sorting the endpoints makes both neighbours compute the identical number for a shared
        // edge, apart from its sign. Otherwise rounding could let a pixel be blended twice or not
        // at all, which shows with translucent colours.
        bool swap = std::pair(a.x, a.y) > std::pair(b.x, b.y);
        Vec2 lo = swap ? b : a, hi = swap ? a : b;
        double side =
            (double(hi.x) - lo.x) * (double(p.y) - lo.y) - (double(hi.y) - lo.y) * (double(p.x) - lo.x);
        // Sorting may have reversed the edge and a negative area reverses the winding; when both
        // happen they cancel out, so the sign flips only if exactly one of them holds.
        if (swap != (area < 0)) side = -side;  // positive inside
        // Settles a pixel centre lying exactly on the edge. The neighbour runs along the shared
        // edge the other way, so e is (0, 10) for one triangle and (0, -10) for the other, and
        // just one of them passes.
        Vec2 e = (b - a) * (area > 0 ? 1.f : -1.f);
        return side > 0 || (side == 0 && (e.y > 0 || (e.y == 0 && e.x < 0)));
      };
      // Clipped to the picture here because the write below is unchecked; a triangle wholly
      // outside leaves an empty range.
      int x0 = std::max(0, int(std::floor(std::min({p0.x, p1.x, p2.x}))));
      int x1 = std::min(out.w - 1, int(std::ceil(std::max({p0.x, p1.x, p2.x}))));
      int y0 = std::max(0, int(std::floor(std::min({p0.y, p1.y, p2.y}))));
      int y1 = std::min(out.h - 1, int(std::ceil(std::max({p0.y, p1.y, p2.y}))));
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          // owns captures p by reference, so this has to be set before it is called for the pixel.
          p = {x + 0.5f, y + 0.5f};
          // Each weight is the area of the triangle between the pixel and the opposite edge,
          // divided by the whole. The sign of the area cancels out, so either winding gives
          // positive weights inside.
          float w0 = ((p1.x - p.x) * (p2.y - p.y) - (p2.x - p.x) * (p1.y - p.y)) / area;
          float w1 = ((p2.x - p.x) * (p0.y - p.y) - (p0.x - p.x) * (p2.y - p.y)) / area;
          float w2 = 1 - w0 - w1;
          if (!owns(w0, p1, p2) || !owns(w1, p2, p0) || !owns(w2, p0, p1)) continue;
          Vec2 uv = v[0].uv * w0 + v[1].uv * w1 + v[2].uv * w2;
          Vec4 c = v[0].color * w0 + v[1].color * w1 + v[2].color * w2;
          // A texture multiplies the vertex colour, a render target shows as a checkerboard of
          // eight cells each way, and with neither the vertex colour is used alone.
          if (tex)
            c *= sample(*tex, uv);
          else if (b.renderTarget >= 0)
            c *=
                ((int(uv.x * 8) + int(uv.y * 8)) % 2) ? Vec4(0.3f, 0.5f, 0.3f, 1) : Vec4(0.4f, 0.6f, 0.4f, 1);
          Vec4& d = out.at(x, y);
          d = Vec4(glm::mix(Vec3(d), Vec3(c), c.a), 1);
        }
    }
  }
}

// Does nothing unless the environment variable is set, so ordinary runs leave no files behind.
void writePng(const std::string& name, Canvas32& c) {
  const char* dir = std::getenv("GS_UI_PNG_DIR");
  if (!dir) return;
  std::vector<uint8_t> bytes;
  for (auto& p : c.px)
    for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(std::lround(std::clamp(p[k], 0.f, 1.f) * 255)));
  stbi_write_png((std::string(dir) + "/" + name).c_str(), c.w, c.h, 4, bytes.data(), c.w * 4);
}

// Builds a full driving display from the same widgets a scene would use. Objects are named after
// their sprite, which is how the test finds them again, for example as "Canvas/wheel" or
// "Canvas/pauseButton".
struct UiRender : UiFixture {
  SceneObject* icon(const std::string& sprite, SceneObject* parent, Vec2 anchor, Vec2 pos, Vec2 size,
                    Vec4 color) {
    auto* o = box(sprite, parent, anchor, pos, size);
    auto* img = o->getComponent<Image>();
    img->sprite = sprite;
    img->color = color;
    img->preserveAspect = true;
    return o;
  }
  // A round button with a white icon on it.
  SceneObject* roundButton(const std::string& sprite, Vec2 anchor, Vec2 pos, Vec4 color) {
    auto* b = box(sprite + "Button", nullptr, anchor, pos, {96, 96});
    auto* img = b->getComponent<Image>();
    img->sprite = "circle";
    img->color = color;
    b->addComponent<Button>();
    icon(sprite, b, {0.5f, 0.5f}, {0, 0}, {60, 60}, Vec4(1));
    return b;
  }
  void buildHud() {
    const Vec4 olive{0.33f, 0.42f, 0.2f, 0.92f}, dark{0.1f, 0.12f, 0.1f, 0.75f};
    auto* wheel = icon("wheel", nullptr, {0, 0}, {190, 190}, {280, 280}, {0.15f, 0.15f, 0.15f, 1});
    wheel->setLocalEulerDegrees({0, 0, -20});
    icon("pedal", nullptr, {1, 0}, {-90, 130}, {110, 190}, {0.75f, 0.75f, 0.75f, 1});
    icon("pedal", nullptr, {1, 0}, {-230, 110}, {100, 150}, {0.75f, 0.75f, 0.75f, 1});
    icon("arrow-left", nullptr, {0, 0}, {420, 80}, {90, 90}, Vec4(1, 1, 1, 0.9f));
    icon("arrow-right", nullptr, {0, 0}, {530, 80}, {90, 90}, Vec4(1, 1, 1, 0.9f));
    const char* buttons[] = {"pause",           "camera", "horn", "indicator-left", "hazard",
                             "indicator-right", "radio",  "door", "handbrake",      "gear"};
    // Centres run from x 70 to 70 + 9 * 110 = 1060, so the last button, 96 wide, ends at 1108 of
    // the 1280 reference units. Index 4, the hazard button, gets its own colour. The count has to
    // match the array above.
    for (int i = 0; i < 10; ++i)
      roundButton(buttons[i], {0, 1}, {70 + i * 110.f, -70}, i == 4 ? Vec4(0.8f, 0.3f, 0.1f, 1) : olive);
    auto* panel = box("FuelPanel", nullptr, {1, 1}, {-20, -150}, {300, 70}, {1, 1});
    panel->getComponent<Image>()->sprite = "rounded";
    panel->getComponent<Image>()->color = dark;
    icon("fuel", panel, {0, 0.5f}, {40, 0}, {48, 48}, {1, 0.8f, 0.2f, 1});
    auto* bar = box("FuelBar", panel, {0, 0.5f}, {80, 0}, {200, 22}, {0, 0.5f});
    bar->getComponent<Image>()->sprite = "rounded";
    bar->getComponent<Image>()->color = {0.2f, 0.2f, 0.2f, 1};
    // Given no rectangle of its own, so it takes the whole bar; the fill then shows 0.65 * 200 =
    // 130 units of it.
    auto* fill = engine.createObject("Fill", bar);
    auto* fi = fill->addComponent<Image>();
    fi->sprite = "white";
    fi->color = {0.9f, 0.7f, 0.1f, 1};
    fi->fillMethod = "horizontal";
    fi->fillAmount = 0.65f;
    auto* gauge = icon("ring", nullptr, {1, 0}, {-420, 130}, {150, 150}, {0.2f, 0.9f, 0.3f, 1});
    gauge->getComponent<Image>()->fillMethod = "radial360";
    gauge->getComponent<Image>()->fillOrigin = 0;
    gauge->getComponent<Image>()->fillAmount = 0.6f;
    auto* speed = engine.createObject("Speed", gauge);
    auto* st = speed->addComponent<Text>();
    st->text = "39";
    st->font = "bold";
    st->fontSize = 44;
    auto* needle = icon("needle", gauge, {0.5f, 0.5f}, {0, 40}, {40, 80}, {1, 0.3f, 0.2f, 1});
    needle->setLocalEulerDegrees({0, 0, -44});
    auto* title = engine.createObject("Objective", canvas);
    rectOf(*title).place({0.5f, 0.5f}, {0, 60}, {560, 120});
    auto* ti = title->addComponent<Image>();
    ti->sprite = "rounded";
    ti->color = dark;
    auto* text = engine.createObject("Label", title);
    // Insets of 20 and 10 on both sides leave the text 520 x 100 of the 560 x 120 panel to wrap
    // in.
    rectOf(*text).stretch({0, 0}, {1, 1}, {20, 10}, {20, 10});
    auto* tx = text->addComponent<Text>();
    tx->text = "Drive to the first bus stop and park inside the marked bay.";
    tx->fontSize = 26;
    auto* map = box("Minimap", nullptr, {1, 1}, {-20, -240}, {180, 180}, {1, 1});
    map->getComponent<Image>()->renderTarget = 0;
    icon("ring", map, {0.5f, 0.5f}, {0, 0}, {190, 190}, {0.1f, 0.1f, 0.1f, 1});
    ui.overlayText({1100, 690}, "16.7 ms (60 fps)", 16, {1, 1, 0.4f, 1});
  }
};

// Share of the rectangle's pixels whose colour clearly differs from the background. Pixels outside
// the picture count neither way, and a rectangle with none inside gives 0 rather than a division
// by zero.
float coverage(Canvas32& c, const UiRect& r, Vec4 bg) {
  int hits = 0, all = 0;
  for (int y = int(r.min.y); y < int(r.max.y); ++y)
    for (int x = int(r.min.x); x < int(r.max.x); ++x) {
      if (x < 0 || y < 0 || x >= c.w || y >= c.h) continue;
      ++all;
      hits += glm::length(Vec3(c.at(x, y)) - Vec3(bg)) > 0.05f;
    }
  return all ? float(hits) / all : 0;
}

TEST_F(UiRender, HudWidgetsPutPixelsWhereTheyStand) {
  const Vec4 sky{0.45f, 0.62f, 0.78f, 1};
  buildHud();
  for (auto [w, h] : {std::pair{1280, 720}, {800, 600}, {2400, 1080}}) {
    // The HUD is built once and only the window changes, so the list has to be rebuilt after this
    // call for the widgets to move.
    ui.setScreenSize(w, h);
    Canvas32 img(w, h, sky);
    rasterise(ui.buildDrawList(), img);
    writePng("hud_" + std::to_string(w) + "x" + std::to_string(h) + ".png", img);
    for (const char* name : {"wheel", "pedal", "pauseButton", "FuelPanel", "Objective"}) {
      auto* o = engine.find("Canvas/" + std::string(name));
      ASSERT_NE(o, nullptr) << name;
      auto r = *ui.screenRectOf(o);
      EXPECT_GT(r.min.x, -1);
      EXPECT_LT(r.max.x, w + 1);
      // Only 0.3 is asked for, since a round or open sprite leaves much of its rectangle showing
      // the sky.
      EXPECT_GT(coverage(img, r, sky), 0.3f) << name << " at " << w << "x" << h;
    }
    // The wheel's hole shows the sky through it.
    auto c = *ui.screenCenterOf(engine.find("Canvas/wheel"));
    // The rectangle encloses the wheel turned by 20 degrees and is about 1.28 times its side, so
    // at 1280 x 720 the strip below starts some 77 pixels above the centre rather than 60.
    float s = ui.screenRectOf(engine.find("Canvas/wheel"))->size().x / 280;
    EXPECT_LT(coverage(img, {c + Vec2(-4, -60 * s), c + Vec2(4, -52 * s)}, sky), 0.5f);
  }
}

// Where a window pixel centre samples the sprite when the image is its plain quad (or nine quads):
// the texture mapping the cheaper shapes must keep, written out per axis.
// `fit` shrinks the borders of an image smaller than they are.
float texelAlong(float at, float lo, float hi, float border0, float border1, float texels, bool sliced,
                 float fit) {
  float size = hi - lo;
  if (!sliced) return (at - lo) / size * texels;
  float b0 = border0 * fit, b1 = border1 * fit;
  // Within a border the texels map one to one at fit 1: 14 pixels in is texel 14. At fit 0.5 a
  // border of 28 covers only 14 pixels, and its end still maps to texel 28.
  if (at < lo + b0) return (at - lo) / b0 * border0;
  // Measured back from the far end, so the last texels stay on the edge however long the image is;
  // only the part between the borders stretches.
  if (at > hi - b1) return texels - (hi - at) / b1 * border1;
  return border0 + (at - lo - b0) / (size - b0 - b1) * (texels - border0 - border1);
}

// One sprite at one size; a fill below 1 also switches the image to a horizontal fill.
struct LookCase {
  const char* sprite;
  Vec2 size;
  bool fillCenter = true;
  float fill = 1;  // horizontal, from the left
};

// The plain cores, the left-out empty cells and the regrouped batches change what is drawn how,
// never the picture: every pixel comes out as the sprite's plain quad (or nine quads) would put it.
TEST_F(UiRender, CheaperShapesPutTheSamePixelsAsThePlainQuads) {
  // The tint is translucent on purpose useful here: a pixel covered by two quads would be blended
  // twice and come out different, which an opaque tint would hide.
  const Vec4 bg{0.3f, 0.5f, 0.7f, 1}, tint{0.9f, 0.6f, 0.2f, 0.7f};
  std::vector<LookCase> cases;
  // The sprites drawn otherwise than through their outline: plain, with a core, sliced.
  for (const Sprite& s : SpriteAtlas::shared().sprites())
    if (s.plain || !s.core.empty() || s.sliced())
      for (Vec2 size : {Vec2(220, 180), Vec2(40, 40)}) cases.push_back({s.name.c_str(), size});
  for (const char* sliced : {"rounded", "rounded-outline"}) {
    cases.push_back({sliced, {300, 100}, false});
    cases.push_back({sliced, {50, 36}});  // smaller than its borders
    cases.push_back({sliced, {300, 100}, true, 0.45f});
  }
  auto& atlas = SpriteAtlas::shared();
  auto* o = box("Look", nullptr, {0, 0}, {20, 20}, {100, 100}, {0, 0});
  auto* img = o->getComponent<Image>();
  for (const LookCase& c : cases) {
    SCOPED_TRACE(std::string(c.sprite) + " " + std::to_string(int(c.size.x)) + "x" +
                 std::to_string(int(c.size.y)));
    const Sprite& s = atlas.find(c.sprite);
    rectOf(*o).place({0, 0}, {20, 20}, c.size, {0, 0});
    img->sprite = c.sprite;
    img->color = tint;
    img->fillCenter = c.fillCenter;
    img->fillMethod = c.fill < 1 ? "horizontal" : "none";
    img->fillAmount = c.fill;
    Canvas32 drawn(1280, 720, bg);
    rasterise(ui.buildDrawList(), drawn);
    UiRect r = *ui.screenRectOf(o);  // window pixels, y down
    // Confirms that the image sits low in the window: 180 high and 20 above the bottom puts its
    // top at 520. The two-pixel margin scanned below thus stays inside the picture.
    ASSERT_GT(r.min.y, 400);
    const UiTexture& t = atlas.texture();
    const Vec2 origin = s.uv.min * Vec2(t.width, t.height), texels = s.uv.size() * Vec2(t.width, t.height);
    const Vec4 b = s.border;
    // Both axes shrink by the same factor, so corners keep their shape: 50 x 36 with borders of 28
    // gives min(50 / 56, 36 / 56) = 0.643. An axis without borders counts as 1, which avoids
    // dividing by zero.
    const float fit = std::min({1.f, b.x + b.z > 0 ? r.size().x / (b.x + b.z) : 1.f,
                                b.y + b.w > 0 ? r.size().y / (b.y + b.w) : 1.f});
    int wrong = 0, shown = 0;
    // Goes two pixels beyond the image on each side, where the background has to be untouched.
    for (int y = int(r.min.y) - 2; y < int(r.max.y) + 2; ++y)
      for (int x = int(r.min.x) - 2; x < int(r.max.x) + 2; ++x) {
        Vec2 p{x + 0.5f, y + 0.5f};
        Vec4 want = bg;
        bool inside = p.x > r.min.x && p.x < r.min.x + r.size().x * c.fill && p.y > r.min.y && p.y < r.max.y;
        // A sliced fill is a shorter image, not a cut one: 0.45 * 300 = 135 moves the right edge
        // to 155, and the right border is laid out against that edge.
        float right = c.fill < 1 ? r.min.x + r.size().x * c.fill : r.max.x;
        if (inside) {
          float u = texelAlong(p.x, r.min.x, right, b.x, b.z, texels.x, s.sliced(), fit);
          // Rows run downwards, so the top border, w, comes first and the bottom one, y, last.
          float row = texelAlong(p.y, r.min.y, r.max.y, b.w, b.y, texels.y, s.sliced(), fit);
          // Decided in texels rather than pixels, so it holds for shrunk borders and partial fills
          // as well.
          bool centre =
              u > s.border.x && u < s.size.x - s.border.z && row > s.border.w && row < s.size.y - s.border.y;
          if (c.fillCenter || !centre) {
            Vec4 k = tint * sample(t, (origin + Vec2(u, row)) / Vec2(t.width, t.height));
            want = Vec4(glm::mix(Vec3(bg), Vec3(k), k.a), 1);
          }
        }
        // Allows a difference of about two steps of an 8-bit channel for rounding between the two
        // ways of computing the colour.
        bool bad = glm::length(Vec4(drawn.at(x, y)) - want) > 2.f / 255;
        wrong += bad;
        // Guards against a hollow pass: if the expected picture were background everywhere,
        // drawing nothing would count as correct.
        shown += want != bg;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(shown, 0);
  }
}

// Lays the atlas over a dark background so that its transparent parts can be seen in the PNG; the
// only thing checked is that it holds four bytes per texel.
TEST(UiSprites, AtlasPicture) {
  auto& t = SpriteAtlas::shared().texture();
  Canvas32 img(t.width, t.height, {0.2f, 0.25f, 0.3f, 1});
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x) {
      Vec4 c = texel(t, x, y);
      img.at(x, y) = Vec4(glm::mix(Vec3(img.at(x, y)), Vec3(c), c.a), 1);
    }
  writePng("sprites.png", img);
  EXPECT_EQ(t.rgba.size(), size_t(t.width) * t.height * 4);
}

}  // namespace
}  // namespace gs::uitest
