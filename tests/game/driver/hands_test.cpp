/*
 * Checks how a bus driver's hand IK goals respond to the steering wheel: which grip a goal sits on
 * or moves between, how far the wrist bends, when the hand opens, and whether the IK pass puts the
 * hand bones there. The fixture builds bus, column and driver, then records the start poses before
 * a frame has run. A test sets the steering angle, runs one frame and reads the goals, the
 * animator flags or the bones. The goals are children of the column, so some checks compare in its
 * space and others in world space.
 */
#include "game/driver/hands.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/anim/humanoid.h"
#include "platform/scene/engine.h"
#include "platform/vehicle/vehicle_physics.h"

namespace gs::test {
namespace {

constexpr float kEps = 1e-4f;

void expectNear(const Vec3& a, const Vec3& b, float eps = kEps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
// A quaternion and its negative are the same rotation, hence the absolute value. For unit
// quaternions the dot product is the cosine of half the angle between them, so an eps of 1e-4 lets
// about 1.6 degrees through and 1e-3 about 5 degrees.
void expectSame(const Quat& a, const Quat& b, float eps = kEps) {
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1, eps);
}

// A bus with its vehicle physics (no physics world: the steering angle is ours to set), a tilted
// column holding the ten hand targets, and the seated driver with an IK-pass animator.
struct HandsFixture : ::testing::Test {
  Engine engine;
  AnimationSystem animation{engine};
  VehiclePhysics* vp = nullptr;
  SceneObject* column = nullptr;
  SceneObject* driver = nullptr;
  Animator* anim = nullptr;
  hands* h = nullptr;
  // Index 0 stays null, so that the index matches the number in the target's name.
  SceneObject *R[6]{}, *L[6]{};  // [1] is the goal, [2..5] the grips

  SceneObject* target(const std::string& name, const Vec3& at, const Vec3& euler) {
    auto* t = engine.createObject(name, column);
    t->setLocalPosition(at);
    t->setLocalEulerDegrees(euler);
    return t;
  }
  void SetUp() override {
    engine.beginBatch();
    auto* bus = engine.createObject("Bus");
    bus->setPosition({10, 0, 5});
    // The bus is turned and moved and the column is tilted, so local and world poses differ and a
    // goal placed in the wrong space fails the checks.
    bus->setRotation(eulerDegrees({0, 30, 0}));
    vp = bus->addComponent<VehiclePhysics>();
    driver = engine.createObject("Driver", bus);
    buildHumanoidRig(engine, driver);
    anim = driver->addComponent<Animator>();
    anim->ikPass = true;
    column = engine.createObject("Column", bus);
    column->setLocalPosition({0, 1.2f, 0.35f});
    column->setLocalEulerDegrees({-20, 0, 0});
    for (int i = 1; i <= 5; ++i) {
      float k = static_cast<float>(i);
      // The right targets run from (0.14, 0.01, 0.09) at i = 1 to (0.06, 0.05, -0.03) at i = 5.
      // The left ones use other steps and angles, so the two hands are not exact mirror images and
      // mixing them up shows.
      R[i] = target(std::string("R").append(std::to_string(i)),
                    {0.16f - 0.02f * k, 0.01f * k, 0.12f - 0.03f * k}, {-90, 10 * k, 0});
      L[i] = target(std::string("L").append(std::to_string(i)),
                    {-0.16f + 0.025f * k, 0.015f * k, 0.1f - 0.02f * k}, {-90, -12 * k, 5 * k});
    }
    auto* hl = engine.createObject("HintLeft", driver);
    hl->setLocalPosition({-0.5f, 1.0f, 0.1f});
    auto* hr = engine.createObject("HintRight", driver);
    hr->setLocalPosition({0.5f, 1.0f, 0.1f});
    h = driver->addComponent<hands>();
    h->rightIkTarget = R[1], h->rightIkTarget2 = R[2], h->rightIkTarget3 = R[3];
    h->rightIkTarget4 = R[4], h->rightIkTarget5 = R[5];
    h->leftIkTarget = L[1], h->leftIkTarget2 = L[2], h->leftIkTarget3 = L[3];
    h->leftIkTarget4 = L[4], h->leftIkTarget5 = L[5];
    h->hintLeft = hl;
    h->hintRight = hr;
    engine.endBatch();
    // Taken before the first frame because the component moves the goals from then on. The values
    // must follow the field order of Poses: right position and rotation, then left.
    start1 = {R[1]->localPosition(), R[1]->localRotation(), L[1]->localPosition(), L[1]->localRotation()};
    start5 = {R[5]->localPosition(), R[5]->localRotation(), L[5]->localPosition(), L[5]->localRotation()};
  }
  struct Poses {
    Vec3 rPos;
    Quat rRot;
    Vec3 lPos;
    Quat lRot;
  } start1, start5;

  // Steers so the wheel shows this angle and runs one frame.
  void wheel(float degrees) {
    // Divides by the gear that the component multiplies by: at 8.5 wheel degrees per steering
    // degree, wheel(170) sets a steering angle of 20.
    vp->steeringAngle = degrees / hands::kWheelPerSteer;
    engine.frame(1.0f / 60.0f);
  }
  // The start pose turned by the wrist bend a (mirror -1 for the left hand), in the column.
  static Quat bent(const Quat& base, float a, float mirror) {
    // For a = 60 the right hand gets (-60, 0, 30) degrees and the left (-60, 0, -30): only the
    // roll changes sign. Multiplying on the right turns the hand about the start pose's own axes.
    return base * eulerDegrees({-a, 0, mirror * a * 0.5f});
  }
  Vec3 worldOfLocal(const Vec3& local) const { return column->transformPoint(local); }
  Vec3 mixWorld(SceneObject* a, SceneObject* b, float t) const {
    return glm::mix(a->position(), b->position(), t);
  }
};

TEST_F(HandsFixture, CentredWheelLeavesBothGoalsAtTheirStartPosesAndHandsClosed) {
  wheel(0);
  expectNear(R[1]->localPosition(), start1.rPos);
  expectSame(R[1]->localRotation(), start1.rRot);
  expectNear(L[1]->localPosition(), start1.lPos);
  expectSame(L[1]->localRotation(), start1.lRot);
  EXPECT_FALSE(anim->getBool("rightOpen"));
  EXPECT_FALSE(anim->getBool("leftOpen"));
}

TEST_F(HandsFixture, WheelAngleIsTheSteeringAngleGearedUpAndClamped) {
  struct Case {
    float steer, wheel;
  };
  // The first cases fix the gear at 8.5. Steering 30 would give 255 and -90 would give -765, so
  // both end at the 200 degree limit, with the sign kept.
  for (Case c : {Case{0, 0}, Case{10, 85}, Case{-20, -170}, Case{30, 200}, Case{-90, -200}}) {
    vp->steeringAngle = c.steer;
    engine.frame(1.0f / 60.0f);
    EXPECT_NEAR(h->wheelAngle(), c.wheel, 1e-3f) << "steer " << c.steer;
  }
}

TEST_F(HandsFixture, FullRightLockHoldsTheLeftHandAtItsLastGripAndCrossesTheRight) {
  vp->steeringAngle = 30;  // 255 on the wheel, held at 200
  engine.frame(1.0f / 60.0f);
  expectNear(L[1]->position(), L[5]->position());
  expectSame(L[1]->rotation(), L[5]->rotation());
  EXPECT_FALSE(anim->getBool("leftOpen"));
  EXPECT_FALSE(anim->getBool("rightOpen"));
  // The right hand has closed on its third grip with the wrist fully bent by 60 degrees. The shift
  // goes with the bend, 60 * 0.0013 = 0.078, but here along z instead of x.
  expectSame(R[1]->localRotation(), R[3]->localRotation() * eulerDegrees({-60, 0, 30}));
  expectNear(R[1]->localPosition(), R[3]->localPosition() + Vec3(0, 0, 0.078f));
  // The last grip is put back to where it started.
  expectNear(L[5]->localPosition(), start5.lPos);
  expectSame(L[5]->localRotation(), start5.lRot);
}

TEST_F(HandsFixture, FullLeftLockMirrorsIt) {
  wheel(-200);
  expectNear(R[1]->position(), R[5]->position());
  EXPECT_FALSE(anim->getBool("rightOpen"));
  expectSame(L[1]->localRotation(), L[3]->localRotation() * eulerDegrees({-60, 0, -30}));
  expectNear(L[1]->localPosition(), L[3]->localPosition() + Vec3(0, 0, 0.078f));
  expectNear(R[5]->localPosition(), start5.rPos);
}

TEST_F(HandsFixture, RightHandOpensAndStartsForItsSecondGripJustPastSixty) {
  wheel(59.9f);
  EXPECT_FALSE(anim->getBool("rightOpen"));
  expectNear(R[1]->localPosition(), start1.rPos);
  // The move to the second grip spans 60 to 90 degrees, t = wheel / 30 - 2. At 61 that is 0.033,
  // and at 60 it would be 0, so this hand leaves its start pose without a jump.
  wheel(61);
  EXPECT_TRUE(anim->getBool("rightOpen"));
  float t = 61.0f / 30 - 2;
  Vec3 base = worldOfLocal(start1.rPos);
  expectNear(R[1]->position(), glm::mix(base, R[2]->position(), t), 1e-3f);
}

TEST_F(HandsFixture, JustPastMinusOneTenTheRightHandJumpsAFifthTowardItsFarGrip) {
  wheel(-109.9f);
  EXPECT_FALSE(anim->getBool("rightOpen"));
  // Turning left has bent the right wrist to its limit by now, which also shifts the goal by 0.078
  // along the column's x. The move to the far grip starts from this shifted place, not from the
  // start pose.
  Vec3 base = start1.rPos - Vec3(60 * 0.0013f, 0, 0);
  expectNear(R[1]->localPosition(), base);
  expectSame(R[1]->localRotation(), bent(start1.rRot, 60, 1));
  wheel(-110.1f);
  EXPECT_TRUE(anim->getBool("rightOpen"));
  // This move is measured from 100 degrees over a span of 50, but the hand lets go only past 110,
  // so t is already 110.1 / 50 - 2 = 0.202 when it begins.
  float t = 110.1f / 50 - 2;
  EXPECT_NEAR(t, 0.2f, 0.01f);
  expectNear(R[1]->position(), glm::mix(worldOfLocal(base), R[4]->position(), t), 1e-3f);
}

TEST_F(HandsFixture, AtOneHundredTheRightHandIsAThirdOfTheWayToItsThirdGripAndTheLeftWristBendsFully) {
  wheel(100);
  EXPECT_NEAR(h->wristAngle(true), 0, 1e-3f);
  EXPECT_NEAR(h->wristAngle(false), 60, 1e-3f);
  // The second leg spans 90 to 120 degrees, so 100 / 30 - 3 gives one third.
  expectNear(R[1]->position(), mixWorld(R[2], R[3], 1.0f / 3), 1e-3f);
  EXPECT_TRUE(anim->getBool("rightOpen"));
  EXPECT_FALSE(anim->getBool("leftOpen"));
  expectSame(L[1]->localRotation(), bent(start1.lRot, 60, -1));
  expectNear(L[1]->localPosition(), start1.lPos + Vec3(60 * 0.0013f, 0, 0));
}

TEST_F(HandsFixture, WristsBendInMirrorImage) {
  struct Case {
    float wheel;
    bool right;
    float bend;
  };
  // The bend is the wheel angle past 40 degrees, up to 60: 70 gives 30, 85 gives 45 and 100 just
  // reaches the limit. A left turn bends the right wrist and a right turn the left one.
  for (Case c : {Case{-70, true, 30}, Case{-100, true, 60}, Case{70, false, 30}, Case{85, false, 45}}) {
    wheel(c.wheel);
    SceneObject* goal = c.right ? R[1] : L[1];
    float m = c.right ? 1.0f : -1.0f;
    EXPECT_NEAR(h->wristAngle(c.right), c.bend, 1e-3f) << c.wheel;
    expectSame(goal->localRotation(), bent(c.right ? start1.rRot : start1.lRot, c.bend, m));
    expectNear(goal->localPosition(),
               (c.right ? start1.rPos : start1.lPos) - Vec3(m * c.bend * 0.0013f, 0, 0));
  }
}

TEST_F(HandsFixture, GoalsFollowTheWheelFrameByFrameWithoutDrift) {
  wheel(170);
  Vec3 leftAt170 = L[1]->position();
  // Sweeping to the other side and back must give the same pose at 170, so a goal may depend on
  // the wheel angle alone and not on where the last frame left it.
  wheel(-180);
  wheel(0);
  wheel(170);
  expectNear(L[1]->position(), leftAt170);
  // Between 150 and 190 the left hand walks from its fourth grip toward its fifth.
  expectNear(leftAt170, mixWorld(L[4], L[5], 170.0f / 50 - 3), 1e-3f);
}

TEST_F(HandsFixture, TheIkPassPinsBothHandBonesToTheirGoals) {
  auto* handR = driver->findChild("hips/spine/chest/upperArm.R/forearm.R/hand.R");
  auto* handL = driver->findChild("hips/spine/chest/upperArm.L/forearm.L/hand.L");
  // The bones are dereferenced below, so a changed rig path has to stop the test here.
  ASSERT_TRUE(handR && handL);
  // The angles cover hands at rest, bent wrists and hands moving between grips on both sides.
  for (float w : {0.0f, 75.0f, 105.0f, -130.0f, 180.0f}) {
    wheel(w);
    expectNear(handR->position(), R[1]->position(), 2e-3f);
    expectNear(handL->position(), L[1]->position(), 2e-3f);
    expectSame(handR->rotation(), R[1]->rotation(), 1e-3f);
    expectSame(handL->rotation(), L[1]->rotation(), 1e-3f);
  }
  // The grips lie apart, so a turned wheel carries the hand bones with it.
  wheel(0);
  // The loop above would also pass if goals and bones both stood still. From 0 to 180 the left
  // goal travels about 0.13, well over the 0.05 asked for.
  Vec3 centred = handL->position();
  wheel(180);
  EXPECT_GT(glm::length(handL->position() - centred), 0.05f);
}

}  // namespace
}  // namespace gs::test
