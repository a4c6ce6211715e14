// The people who move on their own: the parade squads' soldiers and the walkers who pay a fare.
#include <gtest/gtest.h>

#include "game/mission/SoldierMovement.h"
#include "game/mission/characterMovement.h"
#include "game/mission/checkparking.h"
#include "game/state/Keys.h"
#include "game/world/TownBuilderParts.h"
#include "platform/anim/animator.h"
#include "platform/movers/waypoint_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/text.h"

namespace gs::test {
namespace {

// Distance from p to the nearest side of the axis-aligned rectangle [lo, hi].
float offRectangle(Vec3 p, Vec2 lo, Vec2 hi) {
  // Each term is the distance to the nearer of two parallel sides. The smaller of both is the
  // distance to the outline only for a point inside the rectangle, which is why points outside are
  // handled separately below.
  float dx = std::min(std::abs(p.x - lo.x), std::abs(p.x - hi.x));
  float dz = std::min(std::abs(p.z - lo.y), std::abs(p.z - hi.y));
  bool insideX = p.x > lo.x - 0.01f && p.x<hi.x + 0.01f, insideZ = p.z> lo.y - 0.01f && p.z < hi.y + 0.01f;
  // A point more than 0.01 m outside gets a huge distance, so it fails whatever tolerance the
  // caller compares with.
  if (!insideX || !insideZ) return 1e9f;
  return std::min(dx, dz);
}

TEST(MarchingSquad, MarchesInFileRoundItsGroundLapAfterLap) {
  Engine engine;
  townbuild::defineAnimations();
  TownData town;
  town.marchingSquads.push_back({"drill", 4, {{0, 0}, {20, 0}, {20, 10}, {0, 10}}});
  engine.beginBatch();
  townbuild::buildMarchingSquads(engine, town);
  engine.endBatch();
  auto* squad = engine.find("Parade/Squad-drill");
  ASSERT_NE(squad, nullptr);
  ASSERT_EQ(squad->childCount(), 4u);
  for (auto* s : squad->children()) {
    EXPECT_EQ(s->tag(), "armedperson");
    EXPECT_NE(s->getComponent<SoldierMovement>(), nullptr);
  }
  engine.frame(1 / 60.f);
  EXPECT_TRUE(squad->child(0)->getComponent<Animator>()->getBool("iswalk")) << "marching from the start";
  // Two and a half laps of the 60 m ground at 1.4 m/s.
  for (int i = 0; i < 60 * 107; ++i) engine.frame(1 / 60.f);
  // 107 s at 1.4 m/s is about 150 m, or two and a half times round the 60 m outline, so the squad
  // has turned every corner at least twice before it is measured.
  std::vector<Vec3> before;
  for (auto* s : squad->children()) {
    EXPECT_LT(offRectangle(s->position(), {0, 0}, {20, 10}), 0.05f) << s->name() << " keeps to the path";
    before.push_back(s->position());
  }
  // Neighbours are compared in child order by straight-line distance, which is shorter across a
  // corner than along the path. The bounds leave room for that.
  for (size_t i = 0; i + 1 < before.size(); ++i) {
    float gap = glm::length(before[i + 1] - before[i]);
    EXPECT_GT(gap, 0.9f) << "the file stays spaced";
    EXPECT_LT(gap, 1.5f);
  }
  // One frame at 1.4 m/s covers about 0.023 m, so a moving soldier clears the 0.01 m limit.
  engine.frame(1 / 60.f);
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_GT(glm::length(squad->child(i)->position() - before[i]), 0.01f) << "still marching";
}

// A bus tagged "Player" standing beside a stop's door spot, and a walker coming to it.
struct WalkerFixture : ::testing::Test {
  Engine engine;
  PhysicsWorld world{engine};
  SceneObject *bus = nullptr, *door = nullptr, *cash = nullptr;

  void SetUp() override {
    // The store, the passenger count and the tag lookups must start the same for each test. The
    // count is static and would otherwise carry over from the test before.
    Prefs::useMemory();
    Prefs::setInt(Keys::cash, 500);
    checkparking::passengerloadcount = 0;
    bus = engine.createObject("Bus");
    bus->setTag("Player");
    bus->setPosition({0, 0, 0});
    auto* box = bus->addComponent<BoxCollider>();
    box->size = {2.5f, 3, 12};
    box->center = {0, 1.5f, 0};
    door = engine.createObject("DoorSpot");
    door->setTag("door");
    // The box is 2.5 m wide, so the bus side is at x = 1.25 and the spot lies 0.65 m outside it.
    door->setPosition({1.9f, 0, 3});
    cash = engine.createObject("Cash");
    cash->addComponent<Text>();
  }
  characterMovement* walker(Vec3 at, float headingDeg) {
    auto* w = engine.createObject("Walker");
    w->setPosition(at);
    w->setRotation(eulerDegrees({0, headingDeg, 0}));
    auto* c = w->addComponent<characterMovement>();
    c->cashtext = cash->getComponent<Text>();
    return c;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1 / 60.f);
  }
};

TEST_F(WalkerFixture, AWalkerFacingTheBusPaysItsFareOnceAndGoes) {
  auto* w = walker({8, 0, 3}, -90);  // facing -x, towards the bus side
  frames(30);
  // 30 steps of 0.06 m make 1.8 m, so the walker should be at x = 6.2.
  EXPECT_NEAR(w->object().position().x, 8 - 30 * characterMovement::kStep, 1e-3f) << "0.06 m a frame";
  EXPECT_TRUE(w->object().activeSelf());
  // The 6.1 m to the door spot take about 102 steps, and 150 frames have run after this call.
  frames(120);
  EXPECT_FALSE(w->object().activeSelf()) << "it boarded";
  // The fare is 1000, added to the 500 that SetUp saved.
  EXPECT_EQ(Prefs::getInt(Keys::cash), 1500);
  EXPECT_EQ(cash->getComponent<Text>()->text, "1500");
  EXPECT_EQ(checkparking::passengerloadcount, 1);
  frames(60);
  EXPECT_EQ(Prefs::getInt(Keys::cash), 1500) << "paid once";
}

TEST_F(WalkerFixture, AWalkerFacingAwayReachesTheSpotButNeverPays) {
  auto* w = walker({8, 0, 3}, 90);
  // 300 frames are far more than the walk needs, so a walker still active and unpaid was refused
  // for its heading and not for lack of time.
  frames(300);
  EXPECT_TRUE(w->object().activeSelf());
  EXPECT_NEAR(w->object().position().x, 1.9f, 1e-3f) << "it stands on the door spot";
  EXPECT_EQ(Prefs::getInt(Keys::cash), 500);
}

}  // namespace
}  // namespace gs::test
