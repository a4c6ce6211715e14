/*
 * Checks solveTwoBone, which takes shoulder, elbow and wrist positions with a goal and a hint, and
 * returns the new elbow and wrist, two rotations and whether the goal was reached. The tests cover
 * bone lengths, the side the elbow bends to, and goals or hints that leave the solver no ordinary
 * answer.
 */
#include "platform/anim/ik.h"

#include <gtest/gtest.h>

namespace gs {
namespace {

// An arm hanging straight down: shoulder, elbow 0.3 m below, wrist 0.3 m below that.
const Vec3 kShoulder{0, 1.5f, 0}, kElbow{0, 1.2f, 0}, kWrist{0, 0.9f, 0};

// Turns p about pivot by the upper bone's rotation, as a child joint is carried along by its
// parent.
Vec3 applied(const TwoBoneSolution& s, const Vec3& p, const Vec3& pivot) {
  return pivot + s.rootDelta * (p - pivot);
}

TEST(TwoBoneIK, ReachesAReachableGoalAndKeepsBoneLengths) {
  struct Case {
    Vec3 goal, hint;
  };
  // With two bones of 0.3 m the reach is 0.6 m. These goals lie about 0.41, 0.38, 0.45 and 0.12 m
  // from the shoulder.
  const Case cases[] = {
      {{0.2f, 1.3f, 0.3f}, {0, 1.2f, -1}},
      {{-0.35f, 1.6f, 0.1f}, {-0.5f, 1, 0}},
      {{0, 1.5f, 0.45f}, {0, 0, 0}},
      {{0.1f, 1.45f, 0.05f}, {1, 1.5f, 0}},  // folded nearly shut
  };
  for (const Case& c : cases) {
    TwoBoneSolution s = solveTwoBone(kShoulder, kElbow, kWrist, c.goal, c.hint);
    EXPECT_TRUE(s.reached);
    EXPECT_LT(glm::distance(s.end, c.goal), 1e-3f);
    EXPECT_NEAR(glm::distance(kShoulder, s.mid), 0.3f, 1e-4f);
    EXPECT_NEAR(glm::distance(s.mid, s.end), 0.3f, 1e-4f);
    // The rotations carry the bones where the positions say.
    Vec3 elbow = applied(s, kElbow, kShoulder);
    // The order matters: the forearm is first carried by rootDelta, then turned about the new
    // elbow by midDelta.
    Vec3 wrist = s.mid + s.midDelta * (applied(s, kWrist, kShoulder) - elbow);
    EXPECT_LT(glm::distance(elbow, s.mid), 1e-4f);
    EXPECT_LT(glm::distance(wrist, c.goal), 1e-3f);
  }
}

TEST(TwoBoneIK, BendsTowardItsHint) {
  Vec3 goal{0, 1.5f, 0.4f};
  for (Vec3 hint : {Vec3(0, 2.5f, 0.2f), Vec3(0, 0.5f, 0.2f), Vec3(1, 1.5f, 0.2f)}) {
    TwoBoneSolution s = solveTwoBone(kShoulder, kElbow, kWrist, goal, hint);
    Vec3 axis = glm::normalize(goal - kShoulder);
    // Taking away the part along the shoulder-goal axis leaves the sideways direction. For the
    // first hint, (0, 1, 0.2) becomes (0, 1, 0).
    Vec3 bend = (s.mid - kShoulder) - axis * glm::dot(s.mid - kShoulder, axis);
    Vec3 toHint = (hint - kShoulder) - axis * glm::dot(hint - kShoulder, axis);
    EXPECT_GT(glm::dot(glm::normalize(bend), glm::normalize(toHint)), 0.999f);
  }
}

// The goal is 2 m away with 0.6 m of reach, so the arm lies straight along x with its joints at
// 0.3 and 0.6.
TEST(TwoBoneIK, UnreachableGoalStretchesTheChainTowardIt) {
  Vec3 goal{2, 1.5f, 0};
  TwoBoneSolution s = solveTwoBone(kShoulder, kElbow, kWrist, goal, {0, 1, 1});
  EXPECT_FALSE(s.reached);
  EXPECT_LT(glm::distance(s.end, Vec3(0.6f, 1.5f, 0)), 1e-4f);
  EXPECT_LT(glm::distance(s.mid, Vec3(0.3f, 1.5f, 0)), 1e-4f);
}

// The hint equals the goal, so it has no sideways part to bend toward. The elbow starts out bent
// to +z and must stay on that side.
TEST(TwoBoneIK, HintOnTheLineKeepsThePresentBend) {
  Vec3 bentElbow{0, 1.2f, 0.1f};
  Vec3 goal{0, 1.1f, 0.1f};
  TwoBoneSolution s = solveTwoBone(kShoulder, bentElbow, bentElbow + Vec3(0, -0.3f, 0), goal, goal);
  EXPECT_LT(glm::distance(s.end, goal), 1e-3f);
  EXPECT_GT(s.mid.z, 0.1f);
}

}  // namespace
}  // namespace gs
