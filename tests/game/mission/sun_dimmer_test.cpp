/*
 * Checks that SunDimmer fades a light in step with the isdim flag of the animator on the same
 * object, down to a fraction of its starting intensity and back again.
 */
#include <gtest/gtest.h>

#include "game/mission/SunDimmer.h"
#include "platform/anim/animator.h"
#include "platform/render/light.h"
#include "tests/game/mission/mission_fixture.h"

namespace gs::test {
namespace {

TEST(SunDimmer, RainFadesTheSunDownAndLeavingItFadesItBack) {
  Engine engine;
  auto* sun = engine.createObject("Sun");
  auto* light = sun->addComponent<Light>();
  // Set before SunDimmer is added, because both fades are measured against this starting value.
  light->intensity = 1.2f;
  auto* anim = animated(sun, {"islight", "isdim"});
  auto* dim = sun->addComponent<SunDimmer>();
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0f / 60.0f);
  };
  frames(2);
  EXPECT_FLOAT_EQ(light->intensity, 1.2f);
  anim->setBool("isdim", true);
  frames(45);
  EXPECT_GT(light->intensity, 1.2f * dim->dimIntensity) << "a fade, not a jump";
  // Together 105 frames, or 1.75 s, by which time the fade must have ended exactly on the dim
  // level.
  frames(60);
  EXPECT_FLOAT_EQ(light->intensity, 1.2f * dim->dimIntensity);
  anim->setBool("isdim", false);
  frames(100);
  EXPECT_FLOAT_EQ(light->intensity, 1.2f);
}

}  // namespace
}  // namespace gs::test
