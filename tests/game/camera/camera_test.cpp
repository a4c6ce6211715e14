/*
 * Drives a CameraController over a small bus with five views and checks what the follow camera and
 * the cockpit parts do. SetDefaultCam ties the controller to the bus; after that the button, the
 * door view and the reset choose between the follow camera and the cockpit, and ReverseCam turns
 * the pivot being followed. View 1 is the cockpit: there the follow camera is off and the view
 * itself is on. Most checks read the state straight after a call, and only the settling test runs
 * frames.
 */
#include <gtest/gtest.h>

#include "game/camera/CameraController.h"
#include "game/mission/BusWorking.h"

namespace {

using gs::Engine;
using gs::SceneObject;

// A bus with five camera positions, a driver body and hands, and the follow camera.
struct CameraRig {
  Engine engine;
  SceneObject* bus;
  SceneObject* follow;
  CameraController* controller;
  BusWorking* working;
  CameraRig() {
    bus = engine.createObject("Bus");
    working = bus->addComponent<BusWorking>();
    working->camDistance = 12;
    working->camHeight = 4;
    auto* campos = engine.createObject("campos", bus);
    for (int i = 0; i < 5; ++i) engine.createObject("view" + std::to_string(i), campos);
    // The cockpit view starts switched off, like the hands, which matches the outside view the rig
    // begins in.
    campos->child(1)->setActive(false);
    working->Character = engine.createObject("Driver", bus);
    working->Hands = engine.createObject("Hands", bus);
    working->Hands->setActive(false);
    follow = engine.createObject("FollowCamera");
    auto* smooth = follow->addComponent<SmoothFollow1>();
    controller = engine.createObject("Cameras")->addComponent<CameraController>();
    controller->smooth = smooth;
    // Comes last: the views, distance and height must be in place by now, as the first test reads
    // them from the follow camera without running a frame.
    controller->SetDefaultCam(bus);
  }
  SceneObject* view(int i) { return bus->findChild("campos")->child(i); }
  SmoothFollow1& smooth() { return *controller->smooth; }
};

TEST(Cameras, TheButtonCyclesEveryViewAndTheCockpitSwapsBodyForHands) {
  CameraRig rig;
  EXPECT_EQ(rig.smooth().target.get(), rig.view(0));
  EXPECT_FLOAT_EQ(rig.smooth().distance, 12);
  EXPECT_FLOAT_EQ(rig.smooth().height, 4);
  std::vector<int> seen;
  // Six presses go once round the five views and into the cockpit a second time, so both the wrap
  // from 4 to 0 and a repeated swap are covered.
  for (int press = 0; press < 6; ++press) {
    rig.controller->CamBtnClick();
    seen.push_back(rig.controller->camnumValue());
    bool cockpit = seen.back() == 1;
    EXPECT_EQ(rig.follow->activeSelf(), !cockpit);
    EXPECT_EQ(rig.view(1)->activeSelf(), cockpit);
    EXPECT_EQ(rig.working->Character->activeSelf(), !cockpit);
    EXPECT_EQ(rig.working->Hands->activeSelf(), cockpit);
    // In the cockpit the follow camera is off, so its target is left unchecked.
    if (!cockpit) {
      EXPECT_EQ(rig.smooth().target.get(), rig.view(seen.back()));
    }
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 0, 1}));
}

TEST(Cameras, DoorViewThenResetReturnsToTheChosenCockpitView) {
  CameraRig rig;
  rig.controller->CamBtnClick();  // cockpit
  // The door view borrows view 2 but must not replace the player's choice, or the reset would not
  // lead back to the cockpit.
  rig.controller->SetDoorCam();
  EXPECT_TRUE(rig.follow->activeSelf());
  EXPECT_EQ(rig.smooth().target.get(), rig.view(2));
  EXPECT_TRUE(rig.working->Character->activeSelf());
  rig.controller->ResetCamPosition();
  EXPECT_FALSE(rig.follow->activeSelf());
  EXPECT_TRUE(rig.working->Hands->activeSelf());
}

TEST(Cameras, ReverseCamTurnsTheChasePivotAndBack) {
  CameraRig rig;
  rig.controller->ReverseCam(true);
  // 180 and -180 are the same heading, hence the absolute value.
  EXPECT_NEAR(std::abs(SmoothFollow1::headingOf(rig.view(0)->localRotation())), 180.0f, 1e-3f);
  rig.controller->ReverseCam(false);
  EXPECT_NEAR(SmoothFollow1::headingOf(rig.view(0)->localRotation()), 0.0f, 1e-3f);
}

TEST(Cameras, HeadingFollowsTheShorterArc) {
  // From 10 to 350 the short way is -20, so half of it gives 0. The other way round it is +20, and
  // the result is 360 because it is not wrapped back to 0.
  EXPECT_NEAR(SmoothFollow1::lerpAngle(10, 350, 0.5f), 0.0f, 1e-4f);
  EXPECT_NEAR(SmoothFollow1::lerpAngle(350, 10, 0.5f), 360.0f, 1e-4f);
  EXPECT_NEAR(SmoothFollow1::lerpAngle(0, 90, 2.0f), 90.0f, 1e-4f) << "the fraction is clamped";
}

TEST(Cameras, FollowCameraSettlesBehindAndAboveItsTarget) {
  CameraRig rig;
  // A yaw of 90 makes +X the way ahead, so 12 behind the target means 12 less in x.
  rig.bus->setPose({100, 0, 50}, gs::eulerDegrees({0, 90, 0}));
  // Ten seconds of frames let the smoothing die out to within 5 cm.
  for (int i = 0; i < 600; ++i) rig.engine.frame(1.0f / 60.0f);
  gs::Vec3 expected = rig.view(0)->position() - gs::Vec3(12, 0, 0);
  gs::Vec3 at = rig.follow->position();
  EXPECT_NEAR(at.x, expected.x, 0.05f);
  EXPECT_NEAR(at.z, expected.z, 0.05f);
  EXPECT_NEAR(at.y, rig.view(0)->position().y + 4, 0.05f);
  gs::Vec3 toTarget = glm::normalize(rig.view(0)->position() - at);
  EXPECT_GT(glm::dot(rig.follow->forward(), toTarget), 0.999f) << "it looks at the target";
}

}  // namespace
