// The 3D resolution chosen from the frame time: lowered in steps while frames are slow and the
// steps pay, never below the floor, raised again while they are quick; a fixed setting holds
// whatever the time.
#include "platform/render/render_scale.h"

#include <gtest/gtest.h>

namespace gs::test {
namespace {

void frames(RenderScale& s, float ms, int n = RenderScale::kWindow) {
  for (int i = 0; i < n; ++i) s.frameTook(ms);
}

// A frame whose drawing cost follows the pixel count: `pixels` ms at full scale plus `fixed`.
void framesAt(RenderScale& s, float pixels, float fixed = 0) {
  frames(s, pixels * s.value() * s.value() + fixed);
}

TEST(RenderScale, FollowsTheFrameTimeWhenAutomatic) {
  RenderScale s;
  ASSERT_TRUE(s.automatic());
  frames(s, 30, RenderScale::kWindow - 1);
  EXPECT_FLOAT_EQ(s.value(), 1) << "no change before a whole window of frames";
  s.frameTook(30);
  EXPECT_FLOAT_EQ(s.value(), 0.9f);
  for (int i = 0; i < 20; ++i) framesAt(s, 33);
  EXPECT_FLOAT_EQ(s.value(), 0.7f) << "lowered while slow, kept once quick enough";
  s.set(0);
  for (int i = 0; i < 20; ++i) framesAt(s, 80);
  EXPECT_FLOAT_EQ(s.value(), RenderScale::kMin);
  frames(s, 15);
  EXPECT_FLOAT_EQ(s.value(), RenderScale::kMin) << "between the two limits it stays";
  for (int i = 0; i < 20; ++i) frames(s, 8);
  EXPECT_FLOAT_EQ(s.value(), 1);
  frames(s, 5000);  // hitches count as 100 ms: still slow, one step only
  EXPECT_FLOAT_EQ(s.value(), 0.9f);
}

// Where the pixels are not what makes frames slow, a step down is taken back and not tried
// again; a step that pays is kept, and the next is judged on its own.
TEST(RenderScale, AStepDownThatDidNotPayIsTakenBack) {
  RenderScale s;
  frames(s, 25);
  ASSERT_FLOAT_EQ(s.value(), 0.9f);
  frames(s, 26);  // no quicker (the upscale costs what the pixels saved)
  EXPECT_FLOAT_EQ(s.value(), 1);
  EXPECT_FLOAT_EQ(s.floor(), 1);
  for (int i = 0; i < 10; ++i) frames(s, 25);
  EXPECT_FLOAT_EQ(s.value(), 1) << "slow frames do not try the step again";
  for (int i = 0; i < 5; ++i) frames(s, 8);
  EXPECT_FLOAT_EQ(s.value(), 1);

  RenderScale t;  // half the cost is pixels: two steps pay, the third does not
  framesAt(t, 20, 12);
  ASSERT_FLOAT_EQ(t.value(), 0.9f);
  framesAt(t, 20, 12);  // 28.2 ms, 11 % quicker: kept, and the next step is tried
  EXPECT_FLOAT_EQ(t.value(), 0.8f);
  frames(t, 27.8f);  // 1.4 % quicker only: back to 0.9, which stays the floor
  EXPECT_FLOAT_EQ(t.value(), 0.9f);
  EXPECT_FLOAT_EQ(t.floor(), 0.9f);
  t.set(0);  // a new setting forgets what was learnt
  EXPECT_FLOAT_EQ(t.floor(), RenderScale::kMin);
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
