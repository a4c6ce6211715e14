/*
 * Builds controllers, clips and humanoid rigs from small descriptions, steps the engine frame by
 * frame and checks which state is current and how the bones stand. Descriptions go through
 * fromValue or ClipLibrary::define, which return an empty string on success and an error text
 * otherwise. An Animator takes the resulting controller, and setBool only stores a condition:
 * states and bones change when a frame runs the animation, so a test sets, steps, then checks.
 * Controllers and clips registered by name are reached through static calls rather than through
 * the fixture's engine.
 */
#include "platform/anim/animator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/animation_system.h"
#include "platform/anim/humanoid.h"
#include "platform/anim/legacy_animation.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/engine.h"

namespace gs {
namespace {

// Builds an object Value from name and value pairs, so descriptions can be nested inline. A name
// given twice keeps the later value, since each pair is assigned in turn.
Value parseJsonish(std::initializer_list<std::pair<std::string, Value>> members) {
  Value v = Value::object();
  for (auto& [k, m] : members) v[k] = m;
  return v;
}

// Describes one state. Without a motion the field is left out altogether, so the state names no
// clip and its length and clip count are just the numbers given here, which lets the state machine
// be tested without a rig.
Value state(const char* name, double length, int clips = 1, const char* motion = nullptr) {
  Value s = parseJsonish({{"name", name}, {"length", length}, {"clips", clips}});
  if (motion) s["motion"] = motion;
  return s;
}

// Describes a transition with a single condition: the named bool must equal the given value. The
// fade is in seconds, and 0 means the switch has no cross-fade.
Value transition(const char* from, const char* to, const char* param, bool value, double fade) {
  Value when = Value::object();
  when[param] = value;
  return parseJsonish({{"from", from}, {"to", to}, {"when", when}, {"fade", fade}});
}

// A fuel-bar panel: closed, opening (0.5 s), open; "open" and "close" drive it.
AnimatorController panelController() {
  // Both bools start false, so the panel stays closed until a test sets one. The reset condition
  // below is not listed here, and the description is still accepted.
  Value params = Value::object();
  params["open"] = false;
  params["close"] = false;
  // The three states differ in length and clip count (1 s and 1, 0.5 s and 1, 0.75 s and 2), so a
  // test can tell from those numbers alone which state is being reported. The transition from
  // "any" is not tied to one source state; the tests use it to leave "shut".
  Value desc = parseJsonish({
      {"default", "closed"},
      {"parameters", params},
      {"states", Value::array({state("closed", 1), state("open", 0.5, 1), state("shut", 0.75, 2)})},
      {"transitions", Value::array({transition("closed", "open", "open", true, 0.2),
                                    transition("open", "shut", "close", true, 0.1),
                                    transition("any", "closed", "reset", true, 0)})},
  });
  AnimatorController c;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
  // return a controller.
  EXPECT_EQ(AnimatorController::fromValue(desc, c), "");
  return c;
}

// Gives each test its own engine with an animation system attached. The system is built from the
// engine, so the engine has to be declared first.
struct AnimFixture : ::testing::Test {
  Engine engine;
  AnimationSystem anim{engine};
  void run(float seconds, float dt = 0.05f) {
    // The small margin absorbs rounding in the summed time, so a whole number of steps does not
    // gain an extra frame: run(0.1f) is two frames of 0.05. A time that is not a multiple of dt
    // rounds up, so 0.12 s would take three.
    for (float t = 0; t + 1e-4f < seconds; t += dt) engine.frame(dt);
  }
};

// Follows the 0.2 s fade frame by frame. The frame that starts it already counts, so with 0.05 s
// steps the old state is still reported after frames one to three, and the new one from the
// fourth.
TEST_F(AnimFixture, BoolFlipsTheStateAfterItsCrossFade) {
  auto* a = engine.createObject("Panel")->addComponent<Animator>();
  a->setController(panelController());
  EXPECT_EQ(a->currentState(), "closed");
  EXPECT_FLOAT_EQ(a->currentStateLength(), 1);
  a->setBool("open", true);
  // The change shows only once the animation has run.
  EXPECT_EQ(a->currentState(), "closed");
  // Still one clip, because no frame has run since the bool was set.
  EXPECT_EQ(a->currentClipCount(), 1);
  engine.frame(0.05f);
  EXPECT_TRUE(a->inTransition());
  EXPECT_EQ(a->currentState(), "closed");
  // During the fade the clips of both states count, one from "closed" and one from "open".
  EXPECT_EQ(a->currentClipCount(), 2);
  run(0.1f);
  EXPECT_EQ(a->currentState(), "closed");
  engine.frame(0.05f);
  EXPECT_EQ(a->currentState(), "open");
  EXPECT_FALSE(a->inTransition());
  EXPECT_FLOAT_EQ(a->currentStateLength(), 0.5f);
  EXPECT_EQ(a->currentClipCount(), 1);
}

TEST_F(AnimFixture, ClipCountAndLengthFollowTheState) {
  auto* a = engine.createObject("Panel")->addComponent<Animator>();
  a->setController(panelController());
  // With both bools set, the machine passes through "open" on its own: a 0.2 s fade, then a 0.1 s
  // one. The 0.5 s run leaves room for both.
  a->setBool("open", true);
  a->setBool("close", true);
  run(0.5f);
  EXPECT_EQ(a->currentState(), "shut");
  EXPECT_EQ(a->currentClipCount(), 2);
  EXPECT_FLOAT_EQ(a->currentStateLength(), 0.75f);
  a->setBool("reset", true);  // no fade: at once on the next animation step
  // One frame only: "open" and "close" are never cleared here, so their conditions still hold
  // after the reset.
  engine.frame(0.05f);
  EXPECT_EQ(a->currentState(), "closed");
}

TEST_F(AnimFixture, PausedTimeHoldsTheCrossFade) {
  auto* a = engine.createObject("Panel")->addComponent<Animator>();
  a->setController(panelController());
  a->setBool("open", true);
  // A time scale of 0 still lets frames run. The transition starts, because the condition is met,
  // but neither the fade nor the state's time moves on, even over twenty frames.
  engine.clock().timeScale = 0;
  run(1);
  EXPECT_TRUE(a->inTransition());
  EXPECT_FLOAT_EQ(a->normalizedTime(), 0);
  engine.clock().timeScale = 1;
  // Five frames of 0.05 s, one more than the 0.2 s fade needs. Had the paused second counted, the
  // fade would have ended before this.
  run(0.25f);
  EXPECT_EQ(a->currentState(), "open");
}

TEST_F(AnimFixture, ExitTimeLeavesAStateWhenItEnds) {
  // No default is named, and the machine starts in the first state listed. The transition has no
  // bool condition, only an exit time.
  Value desc = parseJsonish({
      {"states", Value::array({state("standUp", 1.2, 1, "standUp"), state("idle", 3, 1, "idle")})},
      {"transitions",
       Value::array({parseJsonish({{"from", "standUp"}, {"to", "idle"}, {"exitTime", 1.0}, {"fade", 0.0}})})},
  });
  AnimatorController c;
  ASSERT_EQ(AnimatorController::fromValue(desc, c), "");
  auto* a = engine.createObject("Passenger")->addComponent<Animator>();
  a->setController(c);
  // After 1.1 s of a 1.2 s state the normalized time is about 0.92, so an exit time of 1.0 is not
  // reached yet. Were it measured in seconds, the state would have been left already.
  run(1.1f);
  EXPECT_EQ(a->currentState(), "standUp");
  EXPECT_NEAR(a->normalizedTime(), 1.1f / 1.2f, 1e-3f);
  run(0.2f);
  EXPECT_EQ(a->currentState(), "idle");
}

TEST(AnimatorController, DescriptionErrorsSayWhere) {
  struct Case {
    Value desc;
    const char* expected;
  };
  // States and transitions are numbered from 1 in the messages. The misspelt "lenght" is
  // deliberate: an unknown field must be reported, not skipped, or a typo in the content would go
  // unnoticed.
  const Case cases[] = {
      {parseJsonish({{"states", Value::array()}}), "needs at least one state"},
      {parseJsonish({{"states", Value::array({state("a", 1, 1, "spin")})}}),
       "state 1: no clip named \"spin\""},
      {parseJsonish({{"states", Value::array({state("a", 1)})},
                     {"transitions", Value::array({transition("a", "b", "x", true, 0)})}}),
       "transition 1: no state \"b\""},
      {parseJsonish({{"states", Value::array({state("a", 1)})}, {"default", "z"}}), "no default state \"z\""},
      {parseJsonish({{"states", Value::array({parseJsonish({{"name", "a"}, {"lenght", 1}})})}}),
       "state 1: unknown field \"lenght\""},
  };
  for (const Case& c : cases) {
    AnimatorController out;
    EXPECT_EQ(AnimatorController::fromValue(c.desc, out), c.expected) << c.desc.toString();
  }
}

TEST_F(AnimFixture, SceneFieldTakesARegisteredNameOrAnInlineController) {
  AnimatorController::define("panel", panelController());
  auto* a = engine.createObject("Panel")->addComponent<Animator>();
  // Sets the controller through the field's type information, by name or as a whole description,
  // instead of through setController.
  const FieldInfo* f = Animator::staticType().field("controller");
  // The setter requires a resolver for references to other objects. A controller holds none that
  // this test needs resolved, so deferring does nothing.
  struct NoRefs : RefResolver {
    void defer(const std::string&, std::function<std::string(SceneObject*)>) override {}
  } refs;
  EXPECT_EQ(f->set(*a, Value("panel"), refs), "");
  EXPECT_EQ(a->controller.states.size(), 3u);
  // An unknown name comes back as an error text.
  EXPECT_EQ(f->set(*a, Value("nothing"), refs), "no animator controller named \"nothing\"");
  EXPECT_EQ(f->set(*a, parseJsonish({{"states", Value::array({state("only", 2)})}}), refs), "");
  EXPECT_EQ(a->controller.states[0].name, "only");
}

TEST_F(AnimFixture, StatesPoseTheHumanoidRig) {
  SceneObject* person = engine.createObject("Passenger");
  std::vector<std::string> named;
  // The callback receives each bone the builder names, which lets the test count them and lets
  // other callers attach parts to them.
  buildHumanoidRig(engine, person, [&](SceneObject*, const std::string& n) { named.push_back(n); });
  EXPECT_EQ(named.size(), 17u);
  EXPECT_NE(person->findChild("hips/spine/chest/upperArm.R/forearm.R/hand.R"), nullptr);
  Value desc = parseJsonish({
      {"states", Value::array({parseJsonish({{"name", "idle"}, {"motion", "idle"}}),
                               parseJsonish({{"name", "sit"}, {"motion", "sit"}})})},
      {"transitions", Value::array({transition("idle", "sit", "issit", true, 0.25)})},
  });
  AnimatorController c;
  ASSERT_EQ(AnimatorController::fromValue(desc, c), "");
  // The state gave neither length nor loop flag, so both come from the clip it names.
  EXPECT_FLOAT_EQ(c.states[1].length, 1.0f);  // from the clip
  EXPECT_FALSE(c.states[1].loop);
  auto* a = person->addComponent<Animator>();
  a->setController(c);
  SceneObject* hips = person->findChild("hips");
  run(0.5f);
  EXPECT_NEAR(hips->localPosition().y, 1.0f, 0.02f);
  a->setBool("issit", true);
  // Two seconds cover the 0.25 s fade and the whole one-second sit clip, so the hips have settled
  // at their seated height.
  run(2);
  EXPECT_NEAR(hips->localPosition().y, 0.55f, 0.01f);
  SceneObject* thigh = person->findChild("hips/thigh.L");
  // The thigh bone points along its local -Y. Turning that vector by the bone's rotation and
  // comparing it with forward gives 1 only when the thigh lies level.
  EXPECT_NEAR(glm::dot(thigh->rotation() * Vec3(0, -1, 0), kForward), 1.0f, 1e-3f);  // thighs level, forward
}

// Walkers in step share one sample of the clip; more walkers out of step than the shared samples
// kept must each still stand in their own pose, every frame.
TEST_F(AnimFixture, WalkersInAndOutOfStepEachTakeTheirOwnTime) {
  Value desc =
      parseJsonish({{"states", Value::array({parseJsonish({{"name", "walk"}, {"motion", "walk"}})})}});
  AnimatorController c;
  ASSERT_EQ(AnimatorController::fromValue(desc, c), "");
  std::vector<Animator*> walkers;
  for (int i = 0; i < 40; ++i) {
    SceneObject* person = engine.createObject("Walker");
    buildHumanoidRig(engine, person);
    auto* a = person->addComponent<Animator>();
    a->setController(c);
    // Integer division puts two walkers on each speed: 0 and 1 run at 1.00, 2 and 3 at 1.01, up to
    // 1.19 for 38 and 39. That makes twenty different clip times in each frame.
    a->speed = 1.0f + 0.01f * static_cast<float>(i / 2);  // pairs in step, the pairs out of step
    walkers.push_back(a);
  }
  const AnimClip* walk = ClipLibrary::find("walk");
  ASSERT_NE(walk, nullptr);
  for (int frame = 0; frame < 5; ++frame) {
    run(0.05f);
    for (Animator* a : walkers) {
      float n = a->normalizedTime();
      Pose alone;
      // Samples the clip afresh as the reference. Dropping the whole part of the normalized time
      // folds a looping clip back into one pass: 2.25 becomes a quarter of its length.
      walk->sample((n - std::floor(n)) * walk->length, alone);
      Quat want = glm::normalize(alone.at("thigh.L").rotation);
      // The match is exact, with no tolerance, so a walker given a neighbour's slightly different
      // sample fails. A shared sample must therefore be taken at precisely the walker's own time.
      EXPECT_EQ(a->object().findChild("hips/thigh.L")->localRotation(), want) << "frame " << frame;
    }
  }
}

// A walker whose bones carry only what is drawn: headless it is not posed at all, while its state
// machine keeps time; one with a collider on a bone is posed (the game reads that bone); with a
// window a rig is posed in view, every frame near and every few frames far, and not out of view.
TEST_F(AnimFixture, RigsThatOnlyThePictureShowsArePosedAsOftenAsTheyAreSeen) {
  Value desc =
      parseJsonish({{"states", Value::array({parseJsonish({{"name", "walk"}, {"motion", "walk"}})})}});
  AnimatorController c;
  ASSERT_EQ(AnimatorController::fromValue(desc, c), "");
  // Builds a walking rig whose named bones each carry a mesh renderer, so nothing but drawing
  // depends on its pose until a test adds something else.
  auto walker = [&](const char* name, Vec3 at) {
    SceneObject* person = engine.createObject(name);
    person->setPosition(at);
    buildHumanoidRig(engine, person,
                     [&](SceneObject* bone, const std::string&) { bone->addComponent<MeshRenderer>(); });
    auto* a = person->addComponent<Animator>();
    a->setController(c);
    return a;
  };
  Animator* drawn = walker("Drawn", {0, 0, 0});
  Animator* read = walker("Read", {0, 0, 0});
  // This collider is the only difference between the two rigs. It keeps this one posed in every
  // later step, whatever the camera sees.
  read->object().findChild("hips")->addComponent<BoxCollider>();
  run(0.05f);  // the first pose is always applied
  anim.setDrawing(AnimationSystem::Drawing::None);
  SceneObject* thigh = drawn->object().findChild("hips/thigh.L");
  const Quat held = thigh->localRotation();
  const float before = drawn->normalizedTime();
  run(0.3f);
  EXPECT_EQ(thigh->localRotation(), held) << "headless: the drawn-only rig stands as it was";
  EXPECT_GT(drawn->normalizedTime(), before) << "its state machine runs on";
  EXPECT_EQ(anim.posedLastFrame(), 1) << "the rig with a collider on a bone";
  EXPECT_EQ(anim.restingLastFrame(), 1);
  // A window camera at the origin looking along +z.
  anim.setDrawing(AnimationSystem::Drawing::Cameras);
  engine.createObject("Eye")->addComponent<Camera>();
  drawn->object().setPosition({0, 0, 10});
  run(0.05f);
  EXPECT_NE(thigh->localRotation(), held) << "in view and near: posed";
  // Two rigs: the one in view and the one with the collider, which counts in every figure below.
  EXPECT_EQ(anim.posedLastFrame(), 2);
  drawn->object().setPosition({0, 0, -10});
  run(0.05f);
  EXPECT_EQ(anim.posedLastFrame(), 1) << "behind the camera: not posed";
  drawn->object().setPosition({0, 0, 200});
  int posed = 0;
  for (int i = 0; i < 16; ++i) {
    run(0.05f);
    // Subtracts the collider rig, leaving only the frames in which the distant rig was posed.
    posed += anim.posedLastFrame() - 1;
  }
  // Holds wherever in its cycle the rig starts as long as the stride divides 16: with a stride of
  // 4, four of the sixteen frames would pose it.
  EXPECT_EQ(posed, 16 / AnimationSystem::frameStride(200)) << "far away: every few frames";
}

// Pins the left hand to a point each IK pass, as the driver's hands do on the wheel.
class Grip : public Component {
  GS_COMPONENT(Grip)

 public:
  Vec3 goal{0}, hint{0};
  Quat turn{1, 0, 0, 0};
  // Weights and goals are set anew on every pass. Weight 1 makes the hand follow the goal fully
  // instead of blending with the clip, and the elbow hint chooses the side to which the arm bends.
  void onIK() override {
    auto* a = getComponent<Animator>();
    a->setIKHintPositionWeight(AvatarHint::LeftElbow, 1);
    a->setIKHintPosition(AvatarHint::LeftElbow, hint);
    a->setIKPositionWeight(AvatarGoal::LeftHand, 1);
    a->setIKPosition(AvatarGoal::LeftHand, goal);
    a->setIKRotationWeight(AvatarGoal::LeftHand, 1);
    a->setIKRotation(AvatarGoal::LeftHand, turn);
  }
};
GS_REGISTER(Grip)

TEST_F(AnimFixture, IKPassPinsTheHandToItsGoal) {
  SceneObject* driver = engine.createObject("Driver");
  // Placed away from the origin, so that goals taken as local instead of world positions would
  // miss.
  driver->setPosition({2, 0, 5});
  buildHumanoidRig(engine, driver);
  auto* a = driver->addComponent<Animator>();
  Value desc = parseJsonish({{"states", Value::array({parseJsonish({{"name", "sit"}, {"motion", "sit"}})})}});
  AnimatorController c;
  ASSERT_EQ(AnimatorController::fromValue(desc, c), "");
  a->setController(c);
  a->ikPass = true;
  auto* grip = driver->addComponent<Grip>();
  SceneObject* shoulder = driver->findChild("hips/spine/chest/upperArm.L");
  // Runs past the end of the one-second sit clip, so the shoulder is at rest when its position is
  // taken for the goals below.
  run(1.2f);
  Vec3 s = shoulder->position();
  // About 0.42 from the shoulder. The goal has to stay within the arm's length, or the hand could
  // not meet it to within a thousandth.
  grip->goal = s + Vec3(0.1f, -0.2f, 0.35f);
  grip->hint = s + Vec3(-0.5f, -0.2f, 0.1f);
  grip->turn = eulerDegrees({-30, 0, 0});
  engine.frame(0.02f);
  SceneObject* hand = driver->findChild("hips/spine/chest/upperArm.L/forearm.L/hand.L");
  SceneObject* elbow = driver->findChild("hips/spine/chest/upperArm.L/forearm.L");
  EXPECT_LT(glm::distance(hand->position(), grip->goal), 1e-3f);
  EXPECT_LT(elbow->position().x, s.x);  // out to the left, toward the hint
  // The dot product of two unit quaternions is the cosine of half the angle between them, so
  // 0.9999 allows about 1.6 degrees.
  EXPECT_GT(glm::dot(hand->rotation(), grip->turn), 0.9999f);

  a->ikPass = false;  // without the pass the clip's pose comes back
  engine.frame(0.02f);
  EXPECT_GT(glm::distance(hand->position(), grip->goal), 0.05f);
}

TEST_F(AnimFixture, LegacyClipsPlayByName) {
  SceneObject* soldier = engine.createObject("Soldier");
  buildHumanoidRig(engine, soldier);
  auto* legacy = soldier->addComponent<LegacyAnimation>();
  EXPECT_FALSE(legacy->isPlaying());
  // An unknown clip name makes play return false instead of failing.
  EXPECT_FALSE(legacy->play("wave"));
  ASSERT_TRUE(legacy->play("salute"));
  EXPECT_TRUE(legacy->isPlaying("salute"));
  EXPECT_FALSE(legacy->isPlaying("walk"));
  run(0.5f);
  legacy->play("salute");  // already playing: it does not rewind
  // Checked before another frame runs, so a rewind would show as a time of 0.
  EXPECT_NEAR(legacy->time(), 0.5f, 1e-3f);
  run(0.6f);
  EXPECT_FALSE(legacy->isPlaying());
  SceneObject* hand = soldier->findChild("hips/spine/chest/upperArm.R/forearm.R/hand.R");
  SceneObject* head = soldier->findChild("hips/spine/chest/neck/head");
  EXPECT_LT(glm::distance(hand->position(), head->position()), 0.3f);  // held at the brow

  ASSERT_TRUE(ClipLibrary::alias("Move_Walk225", "walk"));
  legacy->play("Move_Walk225");
  run(3);
  // The clip is asked for under its alias, the name it was played by.
  EXPECT_TRUE(legacy->isPlaying("Move_Walk225"));  // loops
}

// Animations keep the clip they found by name: one defined again under that name is what plays
// from the next frame, for a state machine and a legacy animation alike.
TEST_F(AnimFixture, AClipDefinedAgainIsWhatPlaysNext) {
  // Both keys hold the same angle, so the arm's rotation shows which definition is playing,
  // whatever the clip's time. A key is its time followed by three angles in degrees.
  auto define = [](float degrees) {
    Value keys = Value::array({Value::array({0, 0, 0, degrees}), Value::array({1, 0, 0, degrees})});
    Value track = parseJsonish({{"target", "arm"}, {"rotation", keys}});
    ASSERT_EQ(
        ClipLibrary::define("armHold", parseJsonish({{"length", 1}, {"tracks", Value::array({track})}})), "");
  };
  define(30);
  SceneObject* legacyRoot = engine.createObject("Legacy");
  SceneObject* legacyArm = engine.createObject("arm", legacyRoot);
  legacyRoot->addComponent<LegacyAnimation>()->play("armHold");
  SceneObject* machineRoot = engine.createObject("Machine");
  SceneObject* machineArm = engine.createObject("arm", machineRoot);
  AnimatorController c;
  ASSERT_EQ(AnimatorController::fromValue(
                parseJsonish({{"states", Value::array({state("hold", 1, 1, "armHold")})}}), c),
            "");
  machineRoot->addComponent<Animator>()->setController(c);
  run(0.1f);
  EXPECT_NEAR(toEulerDegrees(legacyArm->localRotation()).z, 30, 0.5f);
  EXPECT_NEAR(toEulerDegrees(machineArm->localRotation()).z, 30, 0.5f);
  // Redefines the clip while both animations are running. Neither is restarted, so the new angle
  // can only reach them through the name.
  define(60);
  run(0.1f);
  EXPECT_NEAR(toEulerDegrees(legacyArm->localRotation()).z, 60, 0.5f);
  EXPECT_NEAR(toEulerDegrees(machineArm->localRotation()).z, 60, 0.5f);
}

TEST_F(AnimFixture, KeyframedClipFromData) {
  // The arm turns from 0 to 80 degrees in one second, so half a second in it stands at 40.
  Value keys = Value::array({Value::array({0, 0, 0, 0}), Value::array({1, 0, 0, 80})});
  Value track = parseJsonish({{"target", "arm"}, {"rotation", keys}});
  ASSERT_EQ(
      ClipLibrary::define("barrierOpen", parseJsonish({{"length", 1}, {"tracks", Value::array({track})}})),
      "");
  // The track names a target but has no keys. The message gives both the clip's name and the
  // track's number, counted from 1.
  EXPECT_EQ(ClipLibrary::define(
                "bad", parseJsonish({{"tracks", Value::array({parseJsonish({{"target", "arm"}})})}})),
            "clip \"bad\": track 1: needs \"rotation\" or \"position\" keys");
  SceneObject* barrier = engine.createObject("Barrier");
  SceneObject* arm = engine.createObject("arm", barrier);
  barrier->addComponent<LegacyAnimation>()->play("barrierOpen");
  run(0.5f);
  EXPECT_NEAR(toEulerDegrees(arm->localRotation()).z, 40, 0.5f);
  // 1.5 s in total, past the clip's end. The arm must hold the last key; a looping clip would be
  // back at 40 degrees.
  run(1);
  EXPECT_NEAR(toEulerDegrees(arm->localRotation()).z, 80, 0.5f);
}

}  // namespace
}  // namespace gs
