// Bodies are drawn between their last two physics steps: at 60 frames a second over 50 steps a
// second a steady body moves the same distance every drawn frame, while the simulation itself
// only ever sees its own poses.
#include <gtest/gtest.h>

#include <vector>

#include "platform/physics/physics_world.h"

namespace gs {

// Writes down its object's x before every physics step.
class StepProbe : public Component {
  GS_COMPONENT(StepProbe)
 public:
  std::vector<float> xs;
  void physicsStep() override { xs.push_back(object().position().x); }
};
GS_REGISTER(StepProbe)

namespace {

// Registered after the physics world, so it sees what the renderer would draw.
struct DrawProbe : Subsystem {
  SceneObject* watched = nullptr;
  std::vector<float> drawnX;
  void render() override { drawnX.push_back(watched->position().x); }
};

struct DrawnPoseTest : ::testing::Test {
  Engine engine;
  PhysicsWorld world{engine};
  DrawProbe probe;
  SceneObject* body = nullptr;
  void SetUp() override {
    world.setGravity(Vec3(0));
    engine.addSubsystem(&probe);
    body = engine.createObject("Bus");
    auto* rb = body->addComponent<RigidBody>();
    rb->mass = 12000;
    body->addComponent<BoxCollider>()->size = Vec3(2.5f, 3, 11);
    body->addComponent<StepProbe>();
    rb->setVelocity(Vec3(12.5f, 0, 0));  // 45 km/h
    probe.watched = body;
  }
  ~DrawnPoseTest() override { engine.removeSubsystem(&probe); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0f / 60.0f);
  }
};

TEST_F(DrawnPoseTest, SteadyBodyMovesEvenlyFromFrameToFrameAndTheSimulationKeepsItsOwnPoses) {
  frames(10);
  probe.drawnX.clear();
  frames(120);
  const float perFrame = 12.5f / 60.0f;
  for (size_t i = 1; i < probe.drawnX.size(); ++i) {
    float moved = probe.drawnX[i] - probe.drawnX[i - 1];
    EXPECT_NEAR(moved, perFrame, 0.1f * perFrame) << "frame " << i;
  }
  const auto& xs = body->getComponent<StepProbe>()->xs;
  ASSERT_GT(xs.size(), 90u);
  for (size_t i = 1; i < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], 0.25f, 1e-4f) << "step " << i;
  // Between frames the object holds its simulated pose, not the drawn one.
  EXPECT_NEAR(body->position().x, xs.back() + 0.25f, 1e-4f);
}

TEST_F(DrawnPoseTest, PlacedBodyIsDrawnWhereItWasPutNotSweptThere) {
  frames(10);
  body->setPosition(Vec3(500, 0, 0));
  probe.drawnX.clear();
  frames(3);
  for (float x : probe.drawnX) EXPECT_GT(x, 499.0f);
}

}  // namespace
}  // namespace gs
