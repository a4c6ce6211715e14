// The seated driver of every bus in the real gameplay scene: at every wheel angle both hands
// reach their goals on the wheel, so the hands are seen holding the rim, never short of it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/host.h"
#include "game/content/GameContent.h"
#include "game/driver/CabWheel.h"
#include "game/driver/hands.h"
#include "platform/anim/animator.h"
#include "platform/io/scene_list.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/engine.h"
#include "platform/vehicle/vehicle_physics.h"
#include "tests/scratch_dir.h"

namespace gs::test {
namespace {

// The cockpit view's own hands ride on their goals and open while they slide to the next grip.
void expectCockpitHandsFollow(Engine& engine, SceneObject& bus) {
  auto* cockpit = bus.findChild("Cab/Column/Hands");
  ASSERT_NE(cockpit, nullptr);
  cockpit->setActive(true);
  auto* vp = bus.getComponent<VehiclePhysics>();
  auto* h = cockpit->getComponent<hands>();
  struct Case {
    float wheel;
    const char* state;
  };
  for (const Case& c :
       {Case{0, "closed"}, Case{75, "rightOpen"}, Case{-75, "leftOpen"}, Case{-130, "rightOpen"}}) {
    SCOPED_TRACE(c.wheel);
    cockpit->getComponent<Animator>()->play("closed");
    vp->steeringAngle = c.wheel / hands::kWheelPerSteer;
    for (int i = 0; i < 3; ++i) engine.frame(1 / 60.f);
    // Game time stands still here, so the cross-fade towards the state has only begun.
    auto* anim = cockpit->getComponent<Animator>();
    EXPECT_EQ(anim->inTransition() ? anim->nextState() : anim->currentState(), c.state);
    EXPECT_LT(glm::length(cockpit->findChild("Right")->position() - h->rightIkTarget->position()), 1e-4f);
    EXPECT_LT(glm::length(cockpit->findChild("Left")->position() - h->leftIkTarget->position()), 1e-4f);
  }
  cockpit->setActive(false);
}

TEST(DriverReach, BothHandsReachTheirGoalsAtEveryWheelAngleAndTheCabWheelTurnsWithThem) {
  Prefs::useMemory();
  Prefs::setInt("levelno", 1);
  app::Options o;
  o.headless = true;
  test::ScratchDir dir("driver-reach");  // outlives the host, which keeps its files there
  auto host = std::make_unique<app::Host>(o, loadSceneList(GS_CONTENT_DIR), GS_CONTENT_DIR, dir.path());
  // The hands are checked as a window draws them: posed every frame (headless leaves rigs that
  // only the picture shows unposed).
  host->animation().setDrawing(AnimationSystem::Drawing::All);
  Engine& engine = host->engine();
  const size_t buses = loadValidContent(GS_CONTENT_DIR).buses.buses.size();
  ASSERT_GT(buses, 0u);
  for (size_t i = 0; i < buses; ++i) {
    // The scene builds the chosen bus only.
    Prefs::setInt("vehicle", static_cast<int>(i));
    engine.loadSceneNow(5);
    engine.frame(1 / 60.f);
    Time::setTimeScale(0);  // the steering angle is ours to set
    SceneObject* bus = engine.find("VehicleManager")->child(i);
    SCOPED_TRACE(bus->name());
    bus->setActive(true);
    auto* vp = bus->getComponent<VehiclePhysics>();
    auto* driver = bus->findChild("Driver");
    ASSERT_TRUE(vp && driver);
    auto* h = driver->getComponent<hands>();
    auto* handR = driver->findChild("hips/spine/chest/upperArm.R/forearm.R/hand.R");
    auto* handL = driver->findChild("hips/spine/chest/upperArm.L/forearm.L/hand.L");
    auto* cab = bus->findChild("Cab/Column/SteeringWheel")->getComponent<CabWheel>();
    ASSERT_TRUE(h && handR && handL && cab);
    float worst = 0, worstAt = 0;
    for (float w = -200; w <= 200; w += 5) {
      vp->steeringAngle = w / hands::kWheelPerSteer;
      engine.frame(1 / 60.f);
      engine.frame(1 / 60.f);
      float d = std::max(glm::length(handR->position() - h->rightIkTarget->position()),
                         glm::length(handL->position() - h->leftIkTarget->position()));
      if (d > worst) worst = d, worstAt = w;
      ASSERT_NEAR(cab->angle(), h->wheelAngle(), 1e-3f)
          << "one wheel angle for the cab's wheel and the hands";
    }
    EXPECT_LT(worst, 0.02f) << "worst at wheel angle " << worstAt;
    EXPECT_FLOAT_EQ(cab->angle(), hands::kWheelLimit) << "full lock";
    expectCockpitHandsFollow(engine, *bus);
    Time::setTimeScale(1);
  }
  Time::setTimeScale(1);
}

}  // namespace
}  // namespace gs::test
