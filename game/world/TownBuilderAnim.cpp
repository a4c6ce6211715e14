// Animation controllers and clips of the town's people, bus doors and checkpost barriers.
#include <algorithm>
#include <cmath>

#include "game/world/TownBuilderParts.h"
#include "platform/anim/animator.h"
#include "platform/anim/clip.h"

namespace townbuild {
namespace {

// Clips are registered as sampling functions and controllers as tables of states and transitions,
// and both are looked up by name. On its first call defineAnimations adds the clips, then defines
// the controllers from the small builder functions above it. A state refers to its clip only by a
// string, so the clip names set here must match the motion names in the controllers, and each
// state that plays one of these clips repeats that clip's length.
gs::AnimTransition when(const std::string& from, const std::string& to,
                        std::vector<std::pair<std::string, bool>> conditions, float fade = 0.25f) {
  gs::AnimTransition t;
  t.from = from;
  t.to = to;
  t.when = std::move(conditions);
  t.fade = fade;
  return t;
}

gs::AnimState state(const std::string& name, const std::string& motion, float length, bool loop) {
  gs::AnimState s;
  s.name = name;
  s.motion = motion;
  s.length = length;
  s.loop = loop;
  return s;
}

// Replaces any rotation the pose already holds for this bone instead of adding to it, and leaves
// its position alone.
void rotate(gs::Pose& p, const std::string& bone, const Vec3& euler) {
  auto& b = p[bone];
  b.hasRotation = true;
  b.rotation = gs::eulerDegrees(euler);
}

// Seated, both arms reaching forward and down to the wheel rim.
void addDriverClip() {
  gs::AnimClip clip;
  clip.name = "driveSeated";
  clip.length = 4;
  clip.loop = true;
  clip.sample = [](float t, gs::Pose& out) {
    // The last frame of the sit clip is the base, so this must run before the arms and head are
    // overridden. Without a registered sit clip only the five bones below are posed.
    if (const auto* sit = gs::ClipLibrary::find("sit")) sit->sample(sit->length, out);
    // 1.57 is about a quarter turn per second, so the sine closes after the clip's 4 seconds and
    // the loop shows no jump; the head's angle runs from -7.5 to -4.5 degrees.
    float sway = 1.5f * std::sin(t * 1.57f);
    rotate(out, "upperArm.L", {-80, 0, 10});
    rotate(out, "upperArm.R", {-80, 0, -10});
    rotate(out, "forearm.L", {-30, 0, 0});
    rotate(out, "forearm.R", {-30, 0, 0});
    rotate(out, "head", {-6 + sway, 0, 0});
  };
  gs::ClipLibrary::add(clip);
}

// A part named `target` moving between two local positions or turning between two angles.
void addTween(const std::string& name, const std::string& target, float length, Vec3 posFrom, Vec3 posTo,
              Vec3 rotFrom, Vec3 rotTo) {
  gs::AnimClip clip;
  clip.name = name;
  clip.length = length;
  clip.loop = false;
  // Captured by value, because the clip library calls this long after the arguments are gone.
  clip.sample = [=](float t, gs::Pose& out) {
    // Times past the end hold the final pose, and a zero length goes straight to it instead of
    // dividing by zero.
    float a = length > 0 ? std::clamp(t / length, 0.0f, 1.0f) : 1.0f;
    // Eases in and out: a quarter of the way gives 0.16, half gives 0.5.
    a = a * a * (3 - 2 * a);
    auto& b = out[target];
    // Both channels are written even when one stands still, so a door tween also holds its panel
    // at zero rotation.
    b.hasPosition = true;
    b.position = glm::mix(posFrom, posTo, a);
    b.hasRotation = true;
    // Blends the angles before making the quaternion; the opening barrier is at -40 degrees
    // halfway.
    b.rotation = gs::eulerDegrees(glm::mix(rotFrom, rotTo, a));
  };
  gs::ClipLibrary::add(clip);
}

gs::AnimatorController passengerController() {
  gs::AnimatorController c;
  c.name = "townPassenger";
  c.defaultState = "idle";
  c.parameters = {
      {"isidle", true}, {"iswalk", false}, {"issit", false}, {"isstand", false}, {"salute", false}};
  c.states = {state("idle", "idle", 4, true), state("walk", "walk", 1, true), state("sit", "sit", 1, false),
              state("standUp", "standUp", 1, false), state("salute", "salute", 1.5f, false)};
  // Walking ends only with iswalk off and isidle on, and isidle starts on. Nothing leads from sit
  // or standUp back to idle; another flag tested from "any" has to move the passenger on.
  c.transitions = {when("any", "walk", {{"iswalk", true}}),
                   when("any", "sit", {{"issit", true}}),
                   when("any", "standUp", {{"isstand", true}}),
                   when("any", "salute", {{"salute", true}}),
                   when("walk", "idle", {{"iswalk", false}, {"isidle", true}}),
                   when("salute", "idle", {{"salute", false}})};
  return c;
}

gs::AnimatorController soldierController() {
  gs::AnimatorController c;
  c.name = "townSoldier";
  c.defaultState = "idle";
  c.parameters = {{"salute", false}, {"isdead", false}, {"iswalk", false}};
  c.states = {state("idle", "idle", 4, true), state("salute", "salute", 1.5f, false),
              state("dead", "fallDead", 1.2f, false), state("march", "walk", 1, true)};
  // No transition leaves dead by name, and it is reached from any state with a shorter fade.
  // Salute and march connect only through idle, so a marching soldier needs iswalk cleared before
  // he can salute.
  c.transitions = {when("any", "dead", {{"isdead", true}}, 0.1f), when("idle", "salute", {{"salute", true}}),
                   when("salute", "idle", {{"salute", false}}), when("idle", "march", {{"iswalk", true}}),
                   when("march", "idle", {{"iswalk", false}})};
  return c;
}

// The first-person hands' fingers: curled round the rim, or straight while that hand is open.
void addCockpitHandClips() {
  // Bit 0 opens the right hand and bit 1 the left: cockpitHands1 has the right fingers straight
  // and the left curled at 70 degrees. handsOpenClose relies on this numbering.
  for (int open = 0; open < 4; ++open) {
    gs::AnimClip clip;
    clip.name = "cockpitHands" + std::to_string(open);
    clip.length = 1;
    clip.loop = true;
    clip.sample = [open](float, gs::Pose& out) {
      rotate(out, "FingersR", {open & 1 ? 0.0f : 70.0f, 0, 0});
      rotate(out, "FingersL", {open & 2 ? 0.0f : 70.0f, 0, 0});
    };
    gs::ClipLibrary::add(clip);
  }
}

// One state per pair of "rightOpen" and "leftOpen" values.
gs::AnimatorController handsOpenClose(const std::string& name, const std::string& clipPrefix) {
  gs::AnimatorController c;
  c.name = name;
  c.defaultState = "closed";
  c.parameters = {{"rightOpen", false}, {"leftOpen", false}};
  // The order follows the same bits, so index 2 is leftOpen and plays the clip ending in 2.
  const char* states[4] = {"closed", "rightOpen", "leftOpen", "bothOpen"};
  for (int i = 0; i < 4; ++i) {
    c.states.push_back(state(states[i], clipPrefix + std::to_string(i), 1, true));
    // Testing both flags makes each pair of values match exactly one of the four transitions.
    c.transitions.push_back(
        when("any", states[i], {{"rightOpen", (i & 1) != 0}, {"leftOpen", (i & 2) != 0}}, 0.12f));
  }
  return c;
}

gs::AnimatorController singleState(const std::string& name, const std::string& motion) {
  gs::AnimatorController c;
  c.name = name;
  // The length is that of driveSeated; a motion of another length would need its own value here.
  c.states = {state("drive", motion, 4, true)};
  return c;
}

// Two states switched by an open and a close flag (bus doors, barriers).
gs::AnimatorController openClose(const std::string& name, const std::string& openParam,
                                 const std::string& closeParam, const std::string& openClip,
                                 const std::string& closeClip, float seconds) {
  gs::AnimatorController c;
  c.name = name;
  c.defaultState = "closed";
  c.parameters = {{openParam, false}, {closeParam, false}};
  // The closed state has no motion and is only the starting point: after the first opening, the
  // part rests at the end of the closing clip instead.
  c.states = {state("closed", "", seconds, false), state("opening", openClip, seconds, false),
              state("closing", closeClip, seconds, false)};
  // Each move needs its own flag on and the other off. With both on, neither transition matches,
  // so callers must clear one flag when they set the other.
  c.transitions = {when("any", "opening", {{openParam, true}, {closeParam, false}}, 0.05f),
                   when("any", "closing", {{closeParam, true}, {openParam, false}}, 0.05f)};
  return c;
}

}  // namespace

void defineAnimations() {
  // buildTownScene calls this for each town it builds, while the clips and controllers need
  // registering only once per run.
  static bool done = false;
  if (done) return;
  done = true;
  addDriverClip();
  addCockpitHandClips();
  gs::ClipLibrary::alias("Move_Walk225", "walk");
  // The closing tween starts where the opening one ends, so the two offsets must be changed
  // together, and the 1.2 seconds must also match the busDoor controller below.
  addTween("busDoorOpen", "panel", 1.2f, {0, 0, 0}, {0.12f, 0, -1.0f}, {0, 0, 0}, {0, 0, 0});
  addTween("busDoorClose", "panel", 1.2f, {0.12f, 0, -1.0f}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
  // The arm turns about its own x axis without moving; barrierClose runs the same 80 degrees back.
  addTween("barrierOpen", "arm", 1.5f, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {-80, 0, 0});
  addTween("barrierClose", "arm", 1.5f, {0, 0, 0}, {0, 0, 0}, {-80, 0, 0}, {0, 0, 0});
  gs::AnimatorController::define("townPassenger", passengerController());
  gs::AnimatorController::define("townSoldier", soldierController());
  gs::AnimatorController::define("townDriver", singleState("townDriver", "driveSeated"));
  gs::AnimatorController::define("cockpitHands", handsOpenClose("cockpitHands", "cockpitHands"));
  gs::AnimatorController::define(
      "busDoor", openClose("busDoor", "dooropen", "doorclose", "busDoorOpen", "busDoorClose", 1.2f));
  gs::AnimatorController::define("checkpostBarrier", openClose("checkpostBarrier", "isopen", "isclose",
                                                               "barrierOpen", "barrierClose", 1.5f));
}

}  // namespace townbuild
