/*
 * Checks the geometry that scene components produce, by inspecting mesh data without drawing
 * anything. Each test creates an Engine, attaches components to its objects, sets their fields and
 * then asks for the result. MeshRenderer supplies the meshes that staticBatch merges into new
 * child objects, while LineRenderer builds a ribbon from its points and an eye position.
 */
#include <gtest/gtest.h>

#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/static_batch.h"
#include "platform/scene/scene.h"

namespace gs {
namespace {

TEST(MeshRenderer, UsesItsMeshElseTheNamedPrimitiveAndScalesBySize) {
  Engine engine;
  auto* obj = engine.createObject("Crate");
  obj->setPosition(Vec3(1, 2, 3));
  auto* r = obj->addComponent<MeshRenderer>();
  EXPECT_EQ(r->meshData(), nullptr);
  r->primitive = "box";
  r->size = Vec3(2, 4, 6);
  EXPECT_EQ(r->meshData(), mesh::primitive("box"));
  // The unit box corner 0.5 times size (2, 4, 6) gives (1, 2, 3), and the object's position adds
  // (1, 2, 3) again.
  EXPECT_EQ(Vec3(r->modelMatrix() * Vec4(0.5f, 0.5f, 0.5f, 1)), Vec3(2, 4, 6));
  auto own = std::make_shared<MeshData>(mesh::sphere(1));
  r->mesh = own;
  // An own mesh wins although primitive still says box.
  EXPECT_EQ(r->meshData(), own);
  EXPECT_NE(MeshRenderer::staticType().field("castShadows"), nullptr);
}

TEST(StaticBatch, MergesVisibleMeshesPerCellAndHidesTheOriginals) {
  Engine engine;
  auto* town = engine.createObject("Town");
  town->setPosition(Vec3(0, 0, 5));
  auto addBox = [&](Vec3 at, bool shadows) {
    auto* o = engine.createObject("House", town);
    o->setLocalPosition(at);
    auto* r = o->addComponent<MeshRenderer>();
    r->primitive = "box";
    r->castShadows = shadows;
    r->color = Vec4(0.5f, 0.5f, 0.5f, 1);
    return r;
  };
  auto* a = addBox(Vec3(0), true);
  auto* b = addBox(Vec3(10, 0, 0), true);
  auto* far = addBox(Vec3(500, 0, 0), true);
  // Stands between a and b and differs only in shadows, which are set per renderer, so it needs a
  // batch of its own.
  auto* flat = addBox(Vec3(5, 0, 0), false);
  auto* hidden = addBox(Vec3(6, 0, 0), true);
  hidden->visible = false;

  EXPECT_EQ(staticBatch(*town), 3);  // near shadow casters, the far one, the one without shadows
  for (auto* r : {a, b, far, flat}) EXPECT_FALSE(r->visible);
  size_t triangles = 0;
  for (auto* batch : town->children()) {
    // The original houses are children of the town too, so batches are picked out by name.
    if (batch->name() != "StaticBatch") continue;
    auto* r = batch->getComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    triangles += r->meshData()->triangleCount();
    if (!r->castShadows) {
      EXPECT_NEAR(r->meshData()->boundsCenter().x, 5, 1e-4f);
    }
    // The renderer's colour has been moved into the vertices, which lets differently coloured
    // meshes share a batch.
    EXPECT_EQ(r->meshData()->colors.front(), Vec4(0.5f, 0.5f, 0.5f, 1));
    // Vertices are in the town's space; the batch object sits at the town's origin.
    EXPECT_EQ(batch->position(), Vec3(0, 0, 5));
  }
  // Four merged boxes of 12 triangles make 48; the hidden one would have raised it to 60.
  EXPECT_EQ(triangles, 4u * 12);
  EXPECT_EQ(staticBatch(*town), 0);  // a second pass finds nothing new to merge
}

TEST(LineRenderer, FlatRibbonHasItsWidthOnTheGround) {
  Engine engine;
  auto* line = engine.createObject("Route")->addComponent<LineRenderer>();
  line->flat = true;
  line->setWidth(2, 2);
  line->points = {Vec3(0), Vec3(0, 0, 10), Vec3(10, 0, 10)};
  MeshData m;
  line->buildRibbon(Vec3(0, 50, 0), m);
  // Each of the three points gives two vertices, one per side, and each of the two segments gives
  // two triangles.
  ASSERT_EQ(m.vertexCount(), 6u);
  EXPECT_EQ(m.triangleCount(), 4u);
  EXPECT_NEAR(glm::length(m.positions[1] - m.positions[0]), 2, 1e-4f);
  for (auto& p : m.positions) EXPECT_NEAR(p.y, line->lift, 1e-6f);
  // A single point has no direction or length, so no ribbon is built.
  line->setPositionCount(1);
  MeshData none;
  line->buildRibbon(Vec3(0), none);
  EXPECT_TRUE(none.empty());
}

// The ribbon spreads at right angles to both the line, here along z, and the view direction.
TEST(LineRenderer, FacingRibbonTurnsTowardsTheEye) {
  Engine engine;
  auto* line = engine.createObject("Wire")->addComponent<LineRenderer>();
  line->points = {Vec3(0), Vec3(0, 0, 10)};
  MeshData m;
  line->buildRibbon(Vec3(0, 10, 5), m);  // seen from above: the ribbon spreads sideways in x
  EXPECT_NEAR(std::abs(m.positions[1].x - m.positions[0].x), line->startWidth, 1e-4f);
  // Starts from an empty mesh, so vertices 0 and 1 below belong to the second build.
  m = {};
  line->buildRibbon(Vec3(10, 0, 5), m);  // seen from the side: it spreads in y
  EXPECT_NEAR(std::abs(m.positions[1].y - m.positions[0].y), line->startWidth, 1e-4f);
}

}  // namespace
}  // namespace gs
