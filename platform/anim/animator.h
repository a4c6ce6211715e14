#pragma once
// Animation state machines: a controller (states, transitions on bool parameters, cross-fades) and
// the Animator component that runs one on its object, poses the rig below it from the states'
// clips and, when its IK pass is on, pins hands and feet to goals with elbow and knee hints.
#include <array>
#include <string>
#include <vector>

#include "platform/anim/clip.h"
#include "platform/scene/reflect.h"

namespace gs {

struct AnimState {
  std::string name;
  float length = 1;  // s; from the motion clip when the description leaves it out
  int clips = 1;     // clips the state plays at once
  bool loop = true;
  std::string motion;  // clip from the library; empty poses nothing
};

struct AnimTransition {
  std::string from;  // a state name, or "any"
  std::string to;
  std::vector<std::pair<std::string, bool>> when;  // all must hold
  float fade = 0.25f;                              // s of cross-fade
  float exitTime = -1;                             // >= 0: only once the state's normalized time reaches it
};

// The data of a state machine, as it is written in scenes:
//   {"default": "idle", "parameters": {"iswalk": false},
//    "states": [{"name": "idle", "motion": "idle"}, {"name": "walk", "motion": "walk", "length": 1}],
//    "transitions": [{"from": "idle", "to": "walk", "when": {"iswalk": true}, "fade": 0.2},
//                    {"from": "any", "to": "dead", "when": {"isdead": true}},
//                    {"from": "standUp", "to": "idle", "exitTime": 1}]}
struct AnimatorController {
  std::string name;
  std::string defaultState;  // the first state when empty
  std::vector<std::pair<std::string, bool>> parameters;
  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;

  // "" on success, else what is wrong (naming the state or transition).
  static std::string fromValue(const Value& v, AnimatorController& out);
  const AnimState* state(const std::string& n) const;
  // Controllers built in code, named for scenes ("controller": "passenger").
  static void define(const std::string& name, AnimatorController c);
  static const AnimatorController* find(const std::string& name);
};

// A controller is written as a registered name or inline as an object.
template <>
struct FieldCodec<AnimatorController> {
  static const char* name() { return "animator controller"; }
  static std::string decode(const Value& v, AnimatorController& out, RefResolver& r);
  static Value encode(const AnimatorController& c) { return c.name.empty() ? Value() : Value(c.name); }
};

enum class AvatarGoal { LeftHand, RightHand, LeftFoot, RightFoot };
enum class AvatarHint { LeftElbow, RightElbow, LeftKnee, RightKnee };

class Animator : public Component {
  GS_COMPONENT(Animator)

 public:
  static void reflect(Reflector<Animator>& r);
  AnimatorController controller;
  bool ikPass = false;  // run the IK pass (components' onIK) after posing
  float speed = 1;

  // Replaces the controller and starts again in its default state with its parameter defaults.
  void setController(const AnimatorController& c);
  void setBool(const std::string& name, bool v);
  bool getBool(const std::string& name) const;
  bool hasParameter(const std::string& name) const;
  // Jumps to a state at once (no fade); false if there is none of that name.
  bool play(const std::string& state);

  const std::string& currentState() const { return current_; }
  // s; the state being left while a cross-fade runs.
  float currentStateLength() const;
  // Clips playing now: the state's own, plus the next state's during a cross-fade.
  int currentClipCount() const;
  // Time in the current state over its length; goes past 1 as a state runs on.
  float normalizedTime() const;
  bool inTransition() const { return !next_.empty(); }
  const std::string& nextState() const { return next_; }

  // IK goals for this frame's pass, in world space (weights fall back to 0 before every pass). A
  // hand or foot goal rotation is that bone's world rotation: at identity it hangs along -y.
  void setIKPosition(AvatarGoal g, const Vec3& worldPos);
  void setIKPositionWeight(AvatarGoal g, float w);
  void setIKRotation(AvatarGoal g, const Quat& worldRot);
  void setIKRotationWeight(AvatarGoal g, float w);
  void setIKHintPosition(AvatarHint h, const Vec3& worldPos);
  void setIKHintPositionWeight(AvatarHint h, float w);

  void onCreate() override;
  // Called by the animation system: advance by dt s, then pose; then the IK pass.
  void advance(float dt);
  void applyPose();
  void beginIK();
  void solveIK();
  // True when the game cannot see this rig's bones: below this object there is nothing but
  // meshes (no collider, body, camera, script or the like), and the poses applied so far never
  // named this object itself. False until a pose has been applied once. Worked out again when the
  // scene's structure changes.
  bool onlyDrawnBelow();
  // The animation system's bookkeeping: the frame of the last pose, and a slot that spreads the
  // rigs posed every few frames over those frames.
  void markPosed(int64_t frame) { posedAt_ = frame; }
  int64_t posedAt() const { return posedAt_; }
  int poseSlot() const { return static_cast<int>(sceneOrder() & 7); }

 private:
  struct Goal {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    float positionWeight = 0, rotationWeight = 0;
  };
  struct Hint {
    Vec3 position{0};
    float weight = 0;
  };
  void reset();
  void enter(const std::string& state, float fade);
  const AnimTransition* pickTransition() const;
  // Samples into one of the animator's own poses, kept from frame to frame, or hands out the
  // shared sample of a clip that replaces the whole pose.
  const Pose& sampleKept(int slot, const AnimState* s, float time);
  void solveChain(int chain);

  std::vector<std::pair<std::string, bool>> params_;
  uint64_t paramsVersion_ = 0;  // changes with every parameter's value
  // The state, parameters and transitions with which no transition could leave the state.
  struct Stuck {
    bool holds = false;
    uint64_t version = 0;
    const AnimTransition* transitions = nullptr;
    size_t count = 0;
    std::string state;
  };
  mutable Stuck stuck_;
  std::string current_, next_;
  std::array<Pose, 2> kept_;
  std::array<ClipRef, 2> keptClips_;
  float time_ = 0, nextTime_ = 0, fade_ = 0, fadeElapsed_ = 0;
  std::array<Goal, 4> goals_{};
  std::array<Hint, 4> hints_{};
  BoneMap bones_;
  int64_t posedAt_ = -1000;
  uint64_t drawnCheckedAt_ = ~uint64_t{0};  // the structure version of the last check
  bool onlyDrawn_ = false;
};

}  // namespace gs
