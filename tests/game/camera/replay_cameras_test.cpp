// The theatre's cuts: a trackside camera by the bay or junction the bus passes, standing still
// while it does, else the chase and the top view in turn.
#include <gtest/gtest.h>

#include "game/camera/ReplayCameras.h"

namespace {

using gs::Vec3;

TEST(ReplayCameras, CutToTheNearestSpotAndOtherwiseTakeTurnsOnTheOpenRoad) {
  ReplayCameras cams;
  cams.setSpots({{Vec3(0, 0, 100), true}, {Vec3(200, 0, 0), false}});
  const Vec3 north(0, 0, 1);
  struct Case {
    Vec3 bus;
    double seconds;
    const char* view;
  };
  const Case cases[] = {
      {Vec3(0, 0, 70), 0, "Trackside: bay"},        // 30 m short of the bay
      {Vec3(190, 0, 0), 0, "Trackside: junction"},  // 10 m from the junction
      {Vec3(200, 0, 50), 3, "Chase"},               // open road, first turn
      {Vec3(200, 0, 50), 13, "Top"},                // open road, second turn
  };
  for (const auto& c : cases) EXPECT_EQ(cams.choose(c.bus, north, c.seconds).name, c.view) << c.view;
}

TEST(ReplayCameras, ATracksideCameraStandsStillAndFollowsTheBus) {
  ReplayCameras cams;
  cams.setSpots({{Vec3(0, 0, 0), false}});
  ReplayView first = cams.choose(Vec3(0, 0, -20), Vec3(0, 0, 1), 0);
  ReplayView later = cams.choose(Vec3(0, 0, 10), Vec3(0, 0, 1), 2);
  EXPECT_EQ(first.eye, later.eye) << "the camera stands where it was put";
  EXPECT_NE(first.target, later.target) << "and pans after the bus";
  EXPECT_EQ(cams.choose(Vec3(0, 0, 80), Vec3(0, 0, 1), 4).name, "Chase") << "out of range, back on the road";
}

TEST(ReplayCameras, TheLookRotationFacesTheTarget) {
  Vec3 eye(0, 5, 0), target(10, 5, 0);
  gs::Quat q = ReplayCameras::lookRotation(eye, target);
  Vec3 forward = q * gs::kForward;
  EXPECT_NEAR(forward.x, 1, 1e-4f);
  EXPECT_NEAR(forward.y, 0, 1e-4f);
}

}  // namespace
