/*
 * Checks the triangles, texture coordinates, colours and batches that UI widgets turn into,
 * without drawing a pixel. Most tests place widgets on the fixture's canvas, call
 * ui.buildDrawList() and measure the result: areaOf sums the triangles, boundsOf gives their
 * extent, and the batches tell which texture a run of vertices uses. Canvas y runs up and window y
 * runs down, so expected heights are flipped with 720 - y. Text layout, batch merging and UTF-8
 * decoding are called directly on hand-made input instead. A test that changes a widget has to
 * build the list again before measuring it.
 */
#include "platform/ui/ui_geometry.h"

#include <cmath>

#include "platform/ui/font.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_batches.h"
#include "tests/platform/ui/ui_fixture.h"

namespace gs::uitest {
namespace {

using UiGeometryTest = UiFixture;

// Halves the absolute cross product of two edges, so winding does not matter: (0,0), (200,0),
// (200,200) gives 40000 / 2 = 20000. Overlapping triangles count twice, so a matching sum together
// with matching bounds also speaks against quads drawn over each other.
float areaOf(const UiDrawList& list) {
  float a = 0;
  // Adding 2 to i, rather than taking 2 from the unsigned size, keeps an empty list from wrapping
  // around to a huge limit.
  for (size_t i = 0; i + 2 < list.vertices.size(); i += 3) {
    Vec2 p = list.vertices[i].position, q = list.vertices[i + 1].position, r = list.vertices[i + 2].position;
    a += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
  }
  return a;
}

// Starts inside out, so the first vertex replaces both corners. An empty list returns that
// inverted box, which fails the bounds checks instead of passing as a box at zero.
UiRect boundsOf(const UiDrawList& list) {
  UiRect b{Vec2(1e9f), Vec2(-1e9f)};
  for (auto& v : list.vertices) {
    b.min = glm::min(b.min, v.position);
    b.max = glm::max(b.max, v.position);
  }
  return b;
}

TEST(UiImage, FillAmountIsClamped) {
  Image img;
  // The setter clamps on the way in, so the stored field itself is compared here; the write
  // further down goes round the setter, which is why clampedFill has to clamp again on reading.
  for (auto [in, out] : {std::pair{1.7f, 1.f}, {-0.2f, 0.f}, {0.4f, 0.4f}}) {
    img.setFillAmount(in);
    EXPECT_FLOAT_EQ(img.fillAmount, out);
  }
  img.fillAmount = 3;  // written straight into the field by a scene or a script
  EXPECT_FLOAT_EQ(img.clampedFill(), 1);
}

// One fill setting and the shape it must leave. As the cases show, origin 0 starts a horizontal
// fill at the left and a vertical one at the bottom, and 1 starts them at the opposite side; for
// radial360 it picks the side where the clockwise sweep begins.
struct FillCase {
  const char* method;
  int origin;
  float amount;
  float area;     // fraction of the 200×200 square
  Vec2 min, max;  // bounds in canvas units relative to the square's bottom-left
};

TEST_F(UiGeometryTest, FillsCoverTheirShareOfTheImage) {
  // Anchor, position and pivot are all zero, so the square's bottom-left corner is the canvas
  // origin and the bounds in the table need no offset.
  auto* gauge = box("Gauge", nullptr, {0, 0}, {0, 0}, {200, 200}, {0, 0});
  auto* img = gauge->getComponent<Image>();
  const FillCase cases[] = {
      {"none", 0, 0.3f, 1, {0, 0}, {200, 200}},
      {"horizontal", 0, 0.25f, 0.25f, {0, 0}, {50, 200}},
      {"horizontal", 1, 0.25f, 0.25f, {150, 0}, {200, 200}},
      {"horizontal", 0, 1.7f, 1, {0, 0}, {200, 200}},
      {"vertical", 0, 0.5f, 0.5f, {0, 0}, {200, 100}},
      {"vertical", 1, 0.5f, 0.5f, {0, 100}, {200, 200}},
      {"radial360", 2, 0.25f, 0.25f, {100, 100}, {200, 200}},  // from the top, clockwise: top-right
      {"radial360", 0, 0.125f, 0.125f, {0, 0}, {100, 100}},    // from the bottom towards the left
      {"radial360", 0, 0.5f, 0.5f, {0, 0}, {100, 200}},
      {"radial360", 1, 0.75f, 0.75f, {0, 0}, {200, 200}},
      {"radial360", 3, 0.875f, 0.875f, {0, 0}, {200, 200}},
      {"radial360", 0, 1, 1, {0, 0}, {200, 200}},
  };
  // One image serves all cases, so each case sets method, origin and amount together; a value left
  // over from the case before would change the shape.
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " origin " + std::to_string(c.origin) + " amount " +
                 std::to_string(c.amount));
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillAmount = c.amount;
    auto& list = ui.buildDrawList();
    // A radial quarter, for example, must measure 0.25 * 40000 = 10000 square pixels. Area alone
    // would accept the wrong quarter, so the bounds are checked as well.
    EXPECT_NEAR(areaOf(list), c.area * 200 * 200, 1);
    auto b = boundsOf(list);
    // Window pixels are y down: canvas (x, y) lands on (x, 720 - y).
    EXPECT_NEAR(b.min.x, c.min.x, 0.01f);
    EXPECT_NEAR(b.max.x, c.max.x, 0.01f);
    // Flipping y swaps the extremes: a vertical half from the top covers canvas y 100 to 200,
    // which is window y 620 down to 520, so the canvas minimum meets the window maximum.
    EXPECT_NEAR(b.max.y, 720 - c.min.y, 0.01f);
    EXPECT_NEAR(b.min.y, 720 - c.max.y, 0.01f);
  }
}

TEST_F(UiGeometryTest, EmptyOrNegativeFillDrawsNothing) {
  auto* img = box("Bar", nullptr, {0, 0}, {0, 0}, {200, 20}, {0, 0})->getComponent<Image>();
  for (const char* m : {"horizontal", "vertical", "radial360"}) {
    img->fillMethod = m;
    // Written straight into the field, past the setter's clamp, so building the list has to cope
    // with a negative amount itself. No vertices at all are expected, not triangles of zero area.
    img->fillAmount = -0.3f;
    EXPECT_EQ(ui.buildDrawList().vertices.size(), 0u) << m;
  }
}

TEST_F(UiGeometryTest, FillCutsTheTextureWithThePicture) {
  auto* img = box("Fuel", nullptr, {0, 0}, {0, 0}, {200, 20}, {0, 0})->getComponent<Image>();
  img->sprite = "circle";
  img->fillMethod = "horizontal";
  img->fillAmount = 0.5f;
  auto& s = SpriteAtlas::shared().find("circle");
  // The halfway check below holds only for a sprite stretched as one piece; a sliced one keeps its
  // end caps and would reach the sprite's right edge even when half full.
  ASSERT_FALSE(s.sliced());
  float uMax = 0;
  for (auto& v : ui.buildDrawList().vertices) uMax = std::max(uMax, v.uv.x);
  // The cut falls at the same share of the texture as of the picture: a sprite spanning u 0.2 to
  // 0.4 would have to stop at 0.3.
  EXPECT_NEAR(uMax, s.uv.min.x + s.uv.size().x * 0.5f, 1e-5f);
}

// A rounded bar half full is a shorter rounded bar: both of its ends keep the sprite's corners.
TEST_F(UiGeometryTest, ASlicedFillKeepsItsCornersOnTheFilledPart) {
  auto* img = box("Stat", nullptr, {0, 0}, {0, 0}, {200, 20}, {0, 0})->getComponent<Image>();
  img->sprite = "rounded";
  img->fillMethod = "horizontal";
  img->fillAmount = 0.5f;
  auto& s = SpriteAtlas::shared().find("rounded");
  auto& list = ui.buildDrawList();
  // Both start at the opposite end of the 0 to 1 range, so the first vertex replaces them.
  float uMin = 1, uMax = 0;
  for (auto& v : list.vertices) uMin = std::min(uMin, v.uv.x), uMax = std::max(uMax, v.uv.x);
  EXPECT_NEAR(uMin, s.uv.min.x, 1e-5f);
  EXPECT_NEAR(uMax, s.uv.max.x, 1e-5f) << "the right-hand rounded end is drawn";
  EXPECT_NEAR(boundsOf(list).max.x, 100, 0.01f);
  // The tolerance of 1 has to absorb the transparent corner texels that are left out. The 28-texel
  // borders shrink to fit the height of 20, a factor of 20 / 56, so four such texels come to about
  // half a square pixel.
  EXPECT_NEAR(areaOf(list), 100 * 20, 1);
}

TEST_F(UiGeometryTest, ChildrenDrawOverParentsAndHiddenOnesNot) {
  auto* parent = box("Panel", nullptr, {0, 0}, {0, 0}, {300, 300}, {0, 0});
  parent->getComponent<Image>()->color = {1, 0, 0, 1};
  auto* a = box("A", parent, {0, 0}, {0, 0}, {10, 10}, {0, 0});
  a->getComponent<Image>()->color = {0, 1, 0, 1};
  auto* hidden = box("Hidden", parent, {0, 0}, {0, 0}, {10, 10}, {0, 0});
  hidden->setActive(false);
  auto* b = box("B", parent, {0, 0}, {0, 0}, {10, 10}, {0, 0});
  b->getComponent<Image>()->color = {0, 0, 1, 1};
  auto* clear = box("Clear", parent, {0, 0}, {0, 0}, {10, 10}, {0, 0});
  clear->getComponent<Image>()->color = {1, 1, 1, 0};  // invisible but still a target
  auto& list = ui.buildDrawList();
  // Panel, A and B give 6 vertices each. The inactive object and the one with alpha 0 add none, so
  // the colours below are read at 0, 6 and 12, in parent-first, then sibling order.
  ASSERT_EQ(list.vertices.size(), 18u);
  EXPECT_EQ(list.vertices[0].color, Vec4(1, 0, 0, 1));
  EXPECT_EQ(list.vertices[6].color, Vec4(0, 1, 0, 1));
  EXPECT_EQ(list.vertices[12].color, Vec4(0, 0, 1, 1));
  ASSERT_EQ(list.batches.size(), 1u);
  EXPECT_EQ(list.batches[0].texture, -1) << "the white sprite is drawn in its plain colour";
  EXPECT_EQ(list.batches[0].count, 18u);
  EXPECT_EQ(list.textures[kUiSpriteTexture], &SpriteAtlas::shared().texture());
  // Window (5, 715) is canvas (5, 5), which lies in Panel, A, B and Clear alike. The last sibling
  // wins although it drew nothing, so hit testing must not rely on the draw list.
  EXPECT_EQ(ui.hitTest({5, 715}), clear);
}

TEST_F(UiGeometryTest, RenderTargetsAndSlicedSpritesGetTheirOwnShapes) {
  auto* map = box("Minimap", nullptr, {0, 0}, {0, 0}, {200, 200}, {0, 0})->getComponent<Image>();
  map->renderTarget = 0;
  auto* panel = box("Panel", nullptr, {0, 0}, {300, 0}, {300, 100}, {0, 0})->getComponent<Image>();
  panel->sprite = "rounded";
  auto& list = ui.buildDrawList();
  ASSERT_EQ(list.batches.size(), 3u);
  EXPECT_EQ(list.batches[0].renderTarget, 0);
  EXPECT_EQ(list.batches[0].texture, -1);
  EXPECT_EQ(list.batches[0].count, 6u);
  // The panel: its fill in the plain colour, the round corners and shaded edges with the texture.
  EXPECT_EQ(list.batches[1].renderTarget, -1);
  EXPECT_EQ(list.batches[1].texture, -1);
  EXPECT_EQ(list.batches[2].texture, kUiSpriteTexture);
  // More than four quads' worth of vertices must carry the texture. The area below comes to 40000
  // + 30000 - 4 = 69996, one square pixel lost at each of the panel's corners.
  EXPECT_GT(list.batches[2].count, 4u * 6) << "nine slices keep the corners round";
  // The outermost texel of each corner is transparent: left out.
  EXPECT_NEAR(areaOf(list), 200 * 200 + 300 * 100 - 4, 1);
}

// A frame whose centre something opaque covers leaves exactly that cell out, also cut by a fill.
TEST_F(UiGeometryTest, ASlicedFrameWithoutItsCentreDrawsOnlyTheBorderCells) {
  auto* img = box("Frame", nullptr, {0, 0}, {0, 0}, {300, 100}, {0, 0})->getComponent<Image>();
  img->sprite = "rounded";  // 28-texel borders
  img->fillCenter = false;
  auto& list = ui.buildDrawList();
  // The centre cell is 244 x 44 = 10736, so 30000 - 10736 - 4 = 19260 remains.
  EXPECT_NEAR(areaOf(list), 300 * 100 - (300 - 56) * (100 - 56) - 4, 1);  // less the corners' outer texel
  for (auto& v : list.vertices) {
    // The centre spans x 28 to 272 and window y 648 to 692. The 0.01 slack lets vertices sit on
    // its edge, where the border cells end. A triangle reaching right across would escape this
    // test but not the area check above.
    bool inCentre = v.position.x > 28.01f && v.position.x < 271.99f && v.position.y < 720 - 28.01f &&
                    v.position.y > 720 - 71.99f;
    EXPECT_FALSE(inCentre) << v.position.x << "," << v.position.y;
  }
  // The fill shortens the frame to 150 while its borders stay 28 wide, leaving a centre of 94 x
  // 44: 15000 - 4136 - 4 = 10860.
  img->fillMethod = "horizontal";
  img->fillAmount = 0.5f;
  EXPECT_NEAR(areaOf(ui.buildDrawList()), 150 * 100 - (150 - 56) * (100 - 56) - 4, 1);
}

TEST_F(UiGeometryTest, PressedButtonsDrawDarker) {
  auto* o = button("Gas", {0, 0});
  input.pointerDown(0, centre());
  frame();
  EXPECT_LT(ui.buildDrawList().vertices[0].color.r, 1);
  input.pointerUp(0, centre());
  frame();
  EXPECT_EQ(ui.buildDrawList().vertices[0].color, Vec4(1));
  o->getComponent<Button>()->transition = false;
  o->getComponent<Button>()->interactable = false;
  EXPECT_EQ(ui.buildDrawList().vertices[0].color, Vec4(1));
}

TEST_F(UiGeometryTest, EverySpriteIsInTheAtlas) {
  auto& atlas = SpriteAtlas::shared();
  for (const char* name : {"white", "circle", "ring", "rounded", "wheel", "pedal", "arrow-left",
                           "arrow-right", "fuel", "pause", "camera", "horn", "indicator-left",
                           "indicator-right", "hazard", "radio", "door", "handbrake", "gear"}) {
    // Has to come before find, which returns the white sprite for an unknown name; a missing
    // sprite would otherwise be examined as white.
    ASSERT_TRUE(atlas.has(name)) << name;
    auto& s = atlas.find(name);
    EXPECT_GE(s.uv.min.x, 0);
    EXPECT_LE(s.uv.max.y, 1);
    // Something is drawn, and the edge is smooth (partly covered texels exist).
    int solid = 0, partial = 0;
    auto& t = atlas.texture();
    for (int y = int(s.uv.min.y * t.height); y < int(s.uv.max.y * t.height); ++y)
      for (int x = int(s.uv.min.x * t.width); x < int(s.uv.max.x * t.width); ++x) {
        // Rows are stored one after another at four bytes per texel, with alpha last.
        uint8_t a = t.rgba[(y * t.width + x) * 4 + 3];
        solid += a == 255;
        partial += a > 0 && a < 255;
      }
    EXPECT_GT(solid, 0) << name;
    if (std::string(name) != "white") {
      EXPECT_GT(partial, 0) << name;
    }
  }
  EXPECT_EQ(&atlas.find("no-such-sprite"), &atlas.find("white"));
}

struct AlignCase {
  const char* h;
  const char* v;
};

TEST_F(UiGeometryTest, TextGlyphsStayInsideTheirRect) {
  auto& fonts = FontAtlas::shared();
  TextStyle st;
  st.face = fonts.face("regular");
  ASSERT_GE(st.face, 0) << "the bundled font is missing";
  st.size = 24;
  UiRect rect{{0, 0}, {300, 120}};
  for (AlignCase c : {AlignCase{"left", "top"}, {"center", "middle"}, {"right", "bottom"}}) {
    SCOPED_TRACE(std::string(c.h) + " " + c.v);
    Text t;
    t.horizontalAlign = c.h;
    t.verticalAlign = c.v;
    // styleOf replaces the whole style, so the size has to be set again after it.
    st = styleOf(t);
    st.size = 24;
    auto quads = layoutText("Level 3 complete", st, rect, 1);
    ASSERT_EQ(quads.size(), 14u);  // the two spaces draw nothing
    UiRect b{Vec2(1e9f), Vec2(-1e9f)};
    for (auto& q : quads) {
      b.min = glm::min(b.min, q.pos.min);
      b.max = glm::max(b.max, q.pos.max);
    }
    EXPECT_GE(b.min.x, rect.min.x - 2);
    EXPECT_LE(b.max.x, rect.max.x + 2);
    EXPECT_GE(b.min.y, rect.min.y - 1);
    EXPECT_LE(b.max.y, rect.max.y + 1);
    // The block hugs the chosen side (a glyph's side bearing and the line's ascent leave a gap).
    std::string h = c.h, v = c.v;
    // The gap to the side the alignment names or, for centred text, the distance between the two
    // centres. A glyph may reach slightly past the edge and make it negative, hence the absolute
    // value below.
    float expectX = h == "left"    ? b.min.x - rect.min.x
                    : h == "right" ? rect.max.x - b.max.x
                                   : b.center().x - rect.center().x;
    EXPECT_LT(std::abs(expectX), 6);
    if (v != "middle") {
      EXPECT_LT(v == "top" ? rect.max.y - b.max.y : b.min.y - rect.min.y, 8);
    }
  }
}

TEST_F(UiGeometryTest, LongTextWrapsAtSpaces) {
  TextStyle st;
  st.face = FontAtlas::shared().face("bold");
  st.size = 20;
  st.hAlign = 0;
  UiRect rect{{0, 0}, {160, 400}};
  auto quads = layoutText("Park the bus inside the marked bay before the fuel runs out", st, rect, 1);
  ASSERT_FALSE(quads.empty());
  std::vector<float> tops;
  for (auto& q : quads) {
    EXPECT_LE(q.pos.max.x, rect.max.x + 1);
    bool seen = false;
    // Counts lines by the lower edges of the glyphs. A descender hangs lower than its neighbours,
    // so edges less than 12 apart count as one line: 300, 296 and 276 make two, because 296 joins
    // 300 and 276 starts a new one.
    for (float t : tops) seen |= std::abs(t - q.pos.min.y) < 12;
    if (!seen) tops.push_back(q.pos.min.y);
  }
  EXPECT_GE(tops.size(), 3u);
}

TEST_F(UiGeometryTest, TextWidgetsDrawWithTheFontTexture) {
  auto* label = engine.createObject("Speed", canvas);
  rectOf(*label).place({0.5f, 0.5f}, {0, 0}, {200, 60});
  auto* t = label->addComponent<Text>();
  t->text = "88 km/h";
  t->fontSize = 32;
  auto& list = ui.buildDrawList();
  ASSERT_EQ(list.batches.size(), 1u);
  EXPECT_EQ(list.batches[0].texture, kUiFontTexture);
  // Seven characters, but the space draws nothing: six quads of six vertices.
  EXPECT_EQ(list.batches[0].count, 6u * 6);
  auto r = *ui.screenRectOf(label);
  for (auto& v : list.vertices) EXPECT_TRUE(r.contains(v.position)) << v.position.x << "," << v.position.y;
  // Unturned text lands on whole pixels (each quad: bottom-left, top-left, ...).
  for (size_t i = 1; i < list.vertices.size(); i += 6)
    EXPECT_EQ(list.vertices[i].position, glm::round(list.vertices[i].position));
  EXPECT_EQ(list.textures[kUiFontTexture], &FontAtlas::shared().texture());
}

// Quads in drawing order: each its widget, texture and place; mergeBatches may move a quad up to
// an earlier batch of its texture only past quads it does not overlap.
struct MergeQuad {
  int texture;
  float x;  // left edge; each is 10 wide
};

struct MergeCase {
  std::vector<MergeQuad> quads;
  std::vector<std::pair<int, std::vector<float>>> batches;  // texture, the quads' x in order
};

TEST(UiBatches, QuadsJoinAnEarlierBatchOfTheirTextureOnlyPastWhatTheyDoNotOverlap) {
  // In the second case the quads cover 0-10, 5-15 and 10-20. The third shares a texture with the
  // first but would have to pass under the second, which it overlaps, so three batches remain. In
  // the last case 8-18 stays clear of 30-40 and may move up.
  const MergeCase cases[] = {
      // Apart: one call per texture.
      {{{0, 0}, {1, 20}, {0, 40}}, {{0, {0, 40}}, {1, {20}}}},
      // The third overlaps the second: it stays after it.
      {{{0, 0}, {1, 5}, {0, 10}}, {{0, {0}}, {1, {5}}, {0, {10}}}},
      // Overlapping quads of one texture keep their order in one call.
      {{{0, 0}, {0, 5}, {1, 30}, {0, 8}}, {{0, {0, 5, 8}}, {1, {30}}}},
  };
  for (const MergeCase& c : cases) {
    UiDrawList list;
    std::vector<uint32_t> widgets;
    for (const MergeQuad& q : c.quads) {
      UiBatch b;
      b.texture = q.texture;
      // Has to be read before the vertices are added, while the size is still this quad's start.
      b.first = uint32_t(list.vertices.size());
      b.count = 6;
      for (Vec2 p : {Vec2(0, 0), Vec2(10, 0), Vec2(10, 10), Vec2(0, 0), Vec2(10, 10), Vec2(0, 10)})
        list.vertices.push_back({p + Vec2(q.x, 0), Vec2(0), Vec4(1)});
      list.batches.push_back(b);
      // Gives each batch its own widget number, in a list that runs parallel to the batches.
      widgets.push_back(uint32_t(widgets.size()));
    }
    mergeBatches(list, widgets);
    ASSERT_EQ(list.batches.size(), c.batches.size());
    for (size_t i = 0; i < c.batches.size(); ++i) {
      const UiBatch& b = list.batches[i];
      EXPECT_EQ(b.texture, c.batches[i].first);
      // Asserted before the loop below, which reads the first vertex of each quad. That vertex is
      // the quad's left corner, so its x tells which quad landed there and in what order.
      ASSERT_EQ(b.count, c.batches[i].second.size() * 6);
      for (size_t k = 0; k < c.batches[i].second.size(); ++k)
        EXPECT_EQ(list.vertices[b.first + k * 6].position.x, c.batches[i].second[k]);
    }
  }
}

TEST(UiText, Utf8Decodes) {
  // One, two and three bytes: C3 A9 gives 3 * 64 + 0x29 = 0xE9, and E2 82 AC gives 0x2000 + 0x80 +
  // 0x2C = 0x20AC.
  EXPECT_EQ(decodeUtf8("A\xC3\xA9\xE2\x82\xAC"), (std::vector<uint32_t>{'A', 0xE9, 0x20AC}));
  // FF can never start a character and the final C3 lacks its second byte; each becomes one U+FFFD
  // and the b between them survives. The literal is split because b is a hex digit and would be
  // read as part of the escape.
  EXPECT_EQ(decodeUtf8("\xFF"
                       "b\xC3"),
            (std::vector<uint32_t>{0xFFFD, 'b', 0xFFFD}));
}

}  // namespace
}  // namespace gs::uitest
