// Boarding in the real gameplay scene: the first bay's passengers walk the paths the town builder
// gave them into the bus parked on the bay, sit and are counted, then walk out again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/host.h"
#include "game/mission/BusWorking.h"
#include "game/mission/PassengerController.h"
#include "game/play/GameControl.h"
#include "platform/io/scene_list.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/engine.h"
#include "tests/scratch_dir.h"

namespace gs::test {
namespace {

TEST(BoardingScene, FirstBaysPassengersBoardTheParkedBusSitAndLeave) {
  Prefs::useMemory();
  Prefs::setInt("levelno", 1);
  app::Options o;
  o.headless = true;
  gs::test::ScratchDir dir("boarding-scene");
  auto host = std::make_unique<app::Host>(o, loadSceneList(GS_CONTENT_DIR), GS_CONTENT_DIR, dir.path());
  Engine& engine = host->engine();
  engine.loadSceneNow(5);
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0f / 60.0f);
  };
  frames(2);
  SceneObject* bus = engine.findWithTag("Player");
  ASSERT_NE(bus, nullptr);
  SceneObject* group = engine.findWithTag("passenger") ? engine.findWithTag("passenger")->parent() : nullptr;
  ASSERT_NE(group, nullptr);
  SceneObject* marker = group->parent()->parent()->findChild("Marker");
  ASSERT_NE(marker, nullptr);
  // Park the bus on the bay and hold it there.
  if (auto* rb = bus->getComponent<RigidBody>()) rb->isKinematic = true;
  bus->setPose(marker->position() - Vec3(0, 0.2f, 0), marker->rotation());
  frames(2);
  BusWorking::passengerSittingCount = 0;
  auto people = group->getComponentsInChildren<PassengerController>();
  ASSERT_GE(people.size(), 3u);
  for (auto* p : people) p->ActiveNow = true;
  GameControl::door.raise(true);
  frames(60 * 40);
  // The bus takes the seated count back to 0 once everyone it chose is seated; each passenger
  // says for itself that it sits.
  for (auto* p : people) {
    Vec3 local = bus->inverseTransformPoint(p->object().position());
    EXPECT_TRUE(p->seated()) << p->object().path();
    EXPECT_LT(std::abs(local.x), 1.4f) << p->object().path();  // inside the body
  }
  GameControl::door.raise(false);
  frames(60 * 30);
  for (auto* p : people) {
    EXPECT_TRUE(p->leaving());
    Vec3 local = bus->inverseTransformPoint(p->object().position());
    EXPECT_GT(std::abs(local.x), 2.0f) << p->object().path();  // back out on the kerb
  }
  GameControl::door.clear();
}

}  // namespace
}  // namespace gs::test
