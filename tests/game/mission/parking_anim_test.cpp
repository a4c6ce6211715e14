/*
 * Checks the order in which ParkingAnimScript hides one of its object's three children, sampling
 * every 30 frames, which is 0.5 s.
 */
#include <gtest/gtest.h>

#include "game/mission/ParkingAnimScript.h"

namespace gs::test {
namespace {

TEST(ParkingAnimScript, TheHiddenPartMovesZeroOneTwoOneEveryHalfSecondAndStartsOver) {
  Engine engine;
  auto* marker = engine.createObject("Marker");
  SceneObject* parts[3];
  for (auto& p : parts) p = engine.createObject("part", marker);
  marker->addComponent<ParkingAnimScript>();
  auto hidden = [&] {
    int h = -1, count = 0;
    for (int i = 0; i < 3; ++i)
      if (!parts[i]->activeSelf()) h = i, ++count;
    // Gives -1 unless exactly one part is hidden, so none or two hidden at once fails the
    // comparison.
    return count == 1 ? h : -1;
  };
  std::vector<int> seen;
  engine.frame(1 / 60.f);
  // Eight samples cover the four-step cycle twice.
  for (int step = 0; step < 8; ++step) {
    seen.push_back(hidden());
    for (int f = 0; f < 30; ++f) engine.frame(1 / 60.f);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 1, 0, 1, 2, 1}));
}

}  // namespace
}  // namespace gs::test
