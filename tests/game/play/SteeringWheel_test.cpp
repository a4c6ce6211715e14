/*
 * Checks how drags around the wheel's centre become an angle of at most 50 degrees either way and
 * a steering value from -1 to 1. The fixture turns clock positions into screen points; a press
 * sets the reference angle and each drag adds the turn made since the last point. A release ends
 * the hold, after which the engine's frames wind the angle back to 0 and turn the picture with it.
 */
#include "game/play/SteeringWheel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using gs::Vec2;

struct WheelTest : ::testing::Test {
  gs::Engine engine;
  gs::SceneObject* picture = nullptr;
  SteeringWheel* wheel = nullptr;
  const Vec2 c{300, 500};  // the wheel's centre on screen, y down

  void SetUp() override {
    picture = engine.createObject("WheelPicture");
    wheel = picture->addComponent<SteeringWheel>();
    wheel->UI_Element = picture;
    wheel->centerProvider = [this] { return c; };
    engine.frame(1 / 60.0f);
  }
  // A point at r pixels from the centre, clockwise degrees from 12 o'clock.
  Vec2 at(float clockDeg, float r = 100) const {
    // Screen y grows downward, hence the minus before the cosine: at(0) is (300, 400) and at(90)
    // is (400, 500).
    float a = glm::radians(clockDeg);
    return c + Vec2(std::sin(a), -std::cos(a)) * r;
  }
  void dragClockwise(float fromDeg, float toDeg, float stepDeg = 5) {
    wheel->PressEvent(at(fromDeg));
    for (float d = fromDeg; stepDeg > 0 ? d <= toDeg : d >= toDeg; d += stepDeg) wheel->DragEvent(at(d));
  }
};

TEST_F(WheelTest, CentreComesFromTheProviderBeforeTheFirstFrame) { EXPECT_EQ(wheel->getCenterPoint(), c); }

TEST_F(WheelTest, DraggingClockwiseTurnsRightAndStopsAtTheMaximum) {
  dragClockwise(0, 30);
  EXPECT_NEAR(wheel->GetAngle(), 30, 1e-3f);
  EXPECT_NEAR(wheel->GetClampedValue(), 0.6f, 1e-4f);
  // The wheel was never released, so it goes on from 30; the new press only renews the reference,
  // and the 5-degree steps add up until 50 stops them.
  dragClockwise(30, 355);  // nearly a full turn
  EXPECT_FLOAT_EQ(wheel->GetAngle(), 50);
  EXPECT_FLOAT_EQ(wheel->GetClampedValue(), 1);
}

TEST_F(WheelTest, DraggingCounterClockwiseTurnsLeft) {
  dragClockwise(0, -40, -5);
  EXPECT_NEAR(wheel->GetAngle(), -40, 1e-3f);
  dragClockwise(-40, -200, -5);
  EXPECT_FLOAT_EQ(wheel->GetClampedValue(), -1);
}

TEST_F(WheelTest, AngleTable) {
  struct Case {
    Vec2 press, drag;
    float angle;
    const char* what;
  } cases[] = {
      {{300, 400}, {400, 500}, 50, "top to right, 90 degrees, clamped to 50"},
      {{400, 500}, {370.71f, 570.71f}, 45, "right to lower right"},
      {{300, 600}, {229.29f, 570.71f}, 45, "bottom to lower left, still clockwise"},
      {{300, 400}, {200, 500}, -50, "top to left"},
      {{300, 400}, {370.71f, 429.29f}, 45, "top to upper right"},
      {{400, 500}, {370.71f, 429.29f}, -45, "back up the right side turns left"},
      {{300, 400}, {310, 500}, 0, "within 20 px of the centre: no turn"},
  };
  for (const Case& k : cases) {
    // A fresh wheel outside the engine starts each case at angle 0, with its centre set by hand as
    // it has no provider.
    SteeringWheel w;
    w.setCenterPoint(c);
    w.PressEvent(k.press);
    w.DragEvent(k.drag);
    EXPECT_NEAR(w.GetAngle(), k.angle, 1e-2f) << k.what;
  }
}

TEST_F(WheelTest, DeadZoneStillMovesTheReferenceAngle) {
  wheel->PressEvent(at(0));
  wheel->DragEvent(at(90, 10));  // inside the dead zone: no turn, but the reference is now 90
  EXPECT_FLOAT_EQ(wheel->GetAngle(), 0);
  // Had the reference stayed at 0, this drag would count 120 degrees and stop at 50.
  wheel->DragEvent(at(120));
  EXPECT_NEAR(wheel->GetAngle(), 30, 1e-3f);  // measured from 90, not from 0
}

TEST_F(WheelTest, ReleaseDragsOnceThenSpringsBackAt200DegreesPerSecond) {
  dragClockwise(0, 40);
  wheel->ReleaseEvent(at(50));
  EXPECT_NEAR(wheel->GetAngle(), 50, 1e-3f);
  EXPECT_FALSE(wheel->isHeld());
  for (int i = 0; i < 6; ++i) engine.frame(0.02f);  // 0.12 s: 24 degrees back
  EXPECT_NEAR(wheel->GetAngle(), 26, 1e-3f);
  // A turn to the right is a negative z rotation of the picture, hence the opposite sign.
  EXPECT_NEAR(gs::toEulerDegrees(picture->localRotation()).z, -26, 1e-2f);
  // Twenty frames allow 80 degrees of travel with only 26 left, so an overshoot would show here.
  for (int i = 0; i < 20; ++i) engine.frame(0.02f);
  EXPECT_FLOAT_EQ(wheel->GetAngle(), 0);  // lands exactly on the centre
}

TEST_F(WheelTest, HeldWheelDoesNotSpringBack) {
  dragClockwise(0, 30);
  // These 0.6 s would bring a released wheel all the way back from 30.
  for (int i = 0; i < 30; ++i) engine.frame(0.02f);
  EXPECT_NEAR(wheel->GetAngle(), 30, 1e-3f);
  EXPECT_NEAR(gs::toEulerDegrees(picture->localRotation()).z, -30, 1e-2f);
}

}  // namespace
