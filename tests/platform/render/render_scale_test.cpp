// The 3D resolution chosen from the frame time: lowered in steps while frames are slow, never
// below the floor, raised again while they are quick; a fixed setting holds whatever the time.
#include <gtest/gtest.h>

#include "platform/render/render_scale.h"

namespace gs::test {
namespace {

void frames(RenderScale& s, float ms, int n = RenderScale::kWindow) {
  for (int i = 0; i < n; ++i) s.frameTook(ms);
}

TEST(RenderScale, FollowsTheFrameTimeWhenAutomatic) {
  RenderScale s;
  ASSERT_TRUE(s.automatic());
  frames(s, 30, RenderScale::kWindow - 1);
  EXPECT_FLOAT_EQ(s.value(), 1) << "no change before a whole window of frames";
  s.frameTook(30);
  EXPECT_FLOAT_EQ(s.value(), 0.9f);
  for (int i = 0; i < 20; ++i) frames(s, 40);
  EXPECT_FLOAT_EQ(s.value(), RenderScale::kMin);
  frames(s, 15);
  EXPECT_FLOAT_EQ(s.value(), RenderScale::kMin) << "between the two limits it stays";
  for (int i = 0; i < 20; ++i) frames(s, 8);
  EXPECT_FLOAT_EQ(s.value(), 1);
  frames(s, 5000);  // hitches count as 100 ms: still slow, one step only
  EXPECT_FLOAT_EQ(s.value(), 0.9f);
}

TEST(RenderScale, AFixedSettingHoldsAndIsClamped) {
  const struct {
    float set, want;
    bool automatic;
  } cases[] = {{0.5f, 0.5f, false}, {3, 1, false}, {0.1f, 0.25f, false}, {0, 1, true}, {-1, 1, true}};
  for (const auto& c : cases) {
    RenderScale s;
    s.set(c.set);
    frames(s, 40);
    EXPECT_EQ(s.automatic(), c.automatic) << c.set;
    EXPECT_FLOAT_EQ(s.value(), c.automatic ? 0.9f : c.want) << c.set;
  }
}

}  // namespace
}  // namespace gs::test
