/*
 * Turns a controller's states and bool parameters into bone transforms, frame by frame.
 * Descriptions are parsed and checked into an AnimatorController, which each Animator holds as its
 * own copy. advance() then picks a transition and moves the clocks, applyPose() samples one clip,
 * or two during a cross-fade, and writes the bones, and solveIK() bends the limbs from where that
 * pose left them. Goal weights count only if set between beginIK() and solveIK(). The shared
 * samples and the named controllers are function statics used by every animator with no lock, so
 * these calls belong on one thread.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/anim/ik.h"
#include "platform/core/log.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/engine.h"

namespace gs {

GS_REGISTER(Animator)

namespace {

// Parameter and state names are short and often of one length ("iswalk", "isidle"): the last
// letter tells most of them apart before a full compare. Every animator runs these each frame.
bool sameText(const std::string& a, const std::string& b) {
  // The size test comes first, so back() is reached only when both strings have a letter; on an
  // empty string it is undefined.
  return a.size() == b.size() && (a.empty() || a.back() == b.back()) && a == b;
}

bool isAny(const std::string& s) { return s.size() == 3 && s[0] == 'a' && s[1] == 'n' && s[2] == 'y'; }

// A clip that replaces the whole pose is a function of its time alone, so animators playing one
// at the same moment (a squad marching in step, guards idling since the level began) share one
// sample. The last few samples are kept; a pointer handed out stays valid for kSharedSamples - 1
// further samples, far more than one animator's two.
constexpr size_t kSharedSamples = 16;

// The library version is part of the key because a replaced clip can be freed and a new one placed
// at the same address. Times are compared bit for bit, so a tiny difference costs another sample
// but never gives a wrong pose.
const Pose& sharedSample(const AnimClip& clip, float at) {
  struct Entry {
    const AnimClip* clip = nullptr;
    uint64_t version = 0;
    float at = 0;
    Pose pose;
  };
  static std::array<Entry, kSharedSamples> entries;
  static size_t next = 0;
  uint64_t version = ClipLibrary::version();
  for (Entry& e : entries)
    if (e.clip == &clip && e.version == version && std::memcmp(&e.at, &at, sizeof at) == 0) return e.pose;
  // No match: the oldest entry is overwritten, round robin. Its pose still holds the bones of the
  // clip that used it before and is not cleared, so only clips with replacesPose may come through
  // here.
  Entry& e = entries[next];
  next = (next + 1) % kSharedSamples;
  e.clip = &clip;
  e.version = version;
  e.at = at;
  clip.sample(at, e.pose);
  return e.pose;
}

// Built on first use, so define() also works from another file's static initialisers. Map nodes
// stay put, so a pointer from find() survives later definitions of other names.
std::map<std::string, AnimatorController>& registry() {
  static std::map<std::string, AnimatorController> r;
  return r;
}

std::string parseBools(const Value& v, std::vector<std::pair<std::string, bool>>& out, const char* what) {
  if (!v.isObject()) return std::string("\"") + what + "\" must be an object of name: true/false";
  for (auto& [k, b] : v.members()) {
    if (!b.isBool()) return std::string("\"") + what + "\": \"" + k + "\" must be true or false";
    out.push_back({k, b.asBool()});
  }
  return "";
}

std::string number(const Value& v, const std::string& key, float& out) {
  if (!v.isNumber()) return "\"" + key + "\" must be a number";
  out = static_cast<float>(v.asNumber());
  return "";
}

std::string text(const Value& v, const std::string& key, std::string& out) {
  if (!v.isString()) return "\"" + key + "\" must be a string";
  out = v.asString();
  return "";
}

// The motion is looked up while parsing, so its clip must be in the library before the controller
// is read.
std::string parseState(const Value& v, AnimState& s) {
  if (!v.isObject()) return "expected an object";
  bool hasLength = false;
  for (auto& [k, f] : v.members()) {
    std::string err;
    if (k == "name")
      err = text(f, k, s.name);
    else if (k == "motion")
      err = text(f, k, s.motion);
    else if (k == "length")
      err = number(f, k, s.length), hasLength = true;
    else if (k == "clips") {
      float n = 1;
      err = number(f, k, n);
      s.clips = static_cast<int>(n);
    } else if (k == "loop") {
      if (!f.isBool())
        err = "\"loop\" must be true or false";
      else
        s.loop = f.asBool();
    } else {
      err = "unknown field \"" + k + "\"";
    }
    if (!err.empty()) return err;
  }
  if (s.name.empty()) return "needs a \"name\"";
  const AnimClip* clip = s.motion.empty() ? nullptr : ClipLibrary::find(s.motion);
  if (!s.motion.empty() && !clip) return "no clip named \"" + s.motion + "\"";
  // The clip's loop flag is taken only together with its length. A state that gives its own
  // "length" keeps loop = true unless it also says "loop", and an explicit "loop" wins in either
  // case.
  if (!hasLength && clip) {
    s.length = clip->length;
    if (!v.find("loop")) s.loop = clip->loop;
  }
  // sampleKept() divides by this length without a check of its own.
  if (s.length <= 0) return "\"length\" must be above 0";
  return "";
}

std::string parseTransition(const Value& v, AnimTransition& t) {
  if (!v.isObject()) return "expected an object";
  for (auto& [k, f] : v.members()) {
    std::string err;
    if (k == "from")
      err = text(f, k, t.from);
    else if (k == "to")
      err = text(f, k, t.to);
    else if (k == "fade")
      err = number(f, k, t.fade);
    else if (k == "exitTime")
      err = number(f, k, t.exitTime);
    else if (k == "when")
      err = parseBools(f, t.when, "when");
    else
      err = "unknown field \"" + k + "\"";
    if (!err.empty()) return err;
  }
  if (t.from.empty() || t.to.empty()) return "needs \"from\" and \"to\"";
  return "";
}

template <typename T, typename Fn>
std::string parseList(const Value& v, const char* what, std::vector<T>& out, Fn parse) {
  if (!v.isArray()) return std::string("\"") + what + "\" must be an array";
  for (size_t i = 0; i < v.items().size(); ++i) {
    T item;
    if (auto err = parse(v.items()[i], item); !err.empty())
      return std::string(what) + " " + std::to_string(i + 1) + ": " + err;
    out.push_back(std::move(item));
  }
  return "";
}

// Runs once all fields are read, since "transitions" may stand before "states" in the description.
// "any" is accepted as a source without a state of that name, but a target must be a real state.
std::string checkNames(const AnimatorController& c) {
  if (c.states.empty()) return "needs at least one state";
  if (!c.defaultState.empty() && !c.state(c.defaultState))
    return "no default state \"" + c.defaultState + "\"";
  for (size_t i = 0; i < c.transitions.size(); ++i) {
    const AnimTransition& t = c.transitions[i];
    std::string at = "transition " + std::to_string(i + 1) + ": ";
    if (t.from != "any" && !c.state(t.from)) return at + "no state \"" + t.from + "\"";
    if (!c.state(t.to)) return at + "no state \"" + t.to + "\"";
  }
  return "";
}

struct Chain {
  const char *root, *mid, *end;
};
// Indexed by the same number as goals_ and hints_, so the order must stay that of AvatarGoal and
// AvatarHint: 0 is the left hand with the left elbow, 3 the right foot with the right knee.
constexpr Chain kChains[4] = {{"upperArm.L", "forearm.L", "hand.L"},
                              {"upperArm.R", "forearm.R", "hand.R"},
                              {"thigh.L", "shin.L", "foot.L"},
                              {"thigh.R", "shin.R", "foot.R"}};

}  // namespace

// Parses into a local controller and moves it out only after every check, so `out` is untouched on
// failure.
std::string AnimatorController::fromValue(const Value& v, AnimatorController& out) {
  if (!v.isObject()) return "expected an object with \"states\"";
  AnimatorController c;
  for (auto& [k, f] : v.members()) {
    std::string err;
    if (k == "name")
      err = text(f, k, c.name);
    else if (k == "default")
      err = text(f, k, c.defaultState);
    else if (k == "parameters")
      err = parseBools(f, c.parameters, "parameters");
    else if (k == "states")
      err = parseList(f, "state", c.states, parseState);
    else if (k == "transitions")
      err = parseList(f, "transition", c.transitions, parseTransition);
    else
      err = "unknown field \"" + k + "\"";
    if (!err.empty()) return err;
  }
  if (auto err = checkNames(c); !err.empty()) return err;
  out = std::move(c);
  return "";
}

const AnimState* AnimatorController::state(const std::string& n) const {
  for (auto& s : states)
    if (sameText(s.name, n)) return &s;
  return nullptr;
}

void AnimatorController::define(const std::string& name, AnimatorController c) {
  c.name = name;
  registry()[name] = std::move(c);
}

const AnimatorController* AnimatorController::find(const std::string& name) {
  auto it = registry().find(name);
  return it == registry().end() ? nullptr : &it->second;
}

// A name is resolved to a copy: defining that name again later does not change animators already
// decoded.
std::string FieldCodec<AnimatorController>::decode(const Value& v, AnimatorController& out, RefResolver&) {
  if (v.isString()) {
    const AnimatorController* c = AnimatorController::find(v.asString());
    if (!c) return "no animator controller named \"" + v.asString() + "\"";
    out = *c;
    return "";
  }
  return AnimatorController::fromValue(v, out);
}

void Animator::reflect(Reflector<Animator>& r) {
  r.field("controller", &Animator::controller)
      .field("ikPass", &Animator::ikPass)
      .field("speed", &Animator::speed);
}

// A controller assigned straight to the field has not been through reset(), so its start state and
// parameter defaults are taken up here.
void Animator::onCreate() {
  // Parameters set before the controller took over (by a component made earlier) are kept.
  auto set = params_;
  reset();
  for (auto& [k, v] : set) setBool(k, v);
}

void Animator::setController(const AnimatorController& c) {
  controller = c;
  reset();
}

// The version is raised even if the values come out the same, because stuck_ may describe the old
// controller. Without states current_ stays empty and advance() does nothing.
void Animator::reset() {
  params_ = controller.parameters;
  ++paramsVersion_;
  next_.clear();
  time_ = nextTime_ = fadeElapsed_ = 0;
  current_ = controller.defaultState;
  if (current_.empty() && !controller.states.empty()) current_ = controller.states.front().name;
}

// An undeclared name is added as a new parameter. Only a real change raises the version, so a
// script that sets the same value every frame does not make pickTransition() search again.
void Animator::setBool(const std::string& name, bool v) {
  for (auto& [k, b] : params_)
    if (k == name) {
      if (b != v) ++paramsVersion_;
      b = v;
      return;
    }
  params_.push_back({name, v});
  ++paramsVersion_;
}

// An unknown parameter reads as false, so a transition that asks for it to be false holds.
bool Animator::getBool(const std::string& name) const {
  for (auto& [k, b] : params_)
    if (sameText(k, name)) return b;
  return false;
}

bool Animator::hasParameter(const std::string& name) const {
  return std::any_of(params_.begin(), params_.end(), [&](auto& p) { return p.first == name; });
}

// Drops a running cross-fade, and restarts the state from 0 if it is already the current one.
bool Animator::play(const std::string& state) {
  if (!controller.state(state)) return false;
  enter(state, 0);
  return true;
}

// Real seconds: a 3 s state at speed 2 lasts 1.5 s. At speed 0 or below the plain length is given.
float Animator::currentStateLength() const {
  const AnimState* s = controller.state(current_);
  if (!s) return 0;
  return speed > 0 ? s->length / speed : s->length;
}

int Animator::currentClipCount() const {
  const AnimState* s = controller.state(current_);
  const AnimState* n = controller.state(next_);
  return (s ? s->clips : 0) + (n ? n->clips : 0);
}

float Animator::normalizedTime() const {
  const AnimState* s = controller.state(current_);
  return s && s->length > 0 ? time_ / s->length : 0;
}

// An empty next_ is what marks "no cross-fade". With a fade, current_ and time_ run on as the
// state being left until advance() swaps them.
void Animator::enter(const std::string& state, float fade) {
  if (fade <= 0) {
    current_ = state;
    next_.clear();
    time_ = 0;
    return;
  }
  next_ = state;
  nextTime_ = fadeElapsed_ = 0;
  fade_ = fade;
}

// Most animators sit in one state for long with nothing changing: once no transition can leave
// it, and none waits on the state's time, that holds until a parameter or the state changes.
const AnimTransition* Animator::pickTransition() const {
  // The memo also holds the list's address and count, since `controller` is public and can change
  // without reset().
  const auto& all = controller.transitions;
  if (stuck_.holds && stuck_.version == paramsVersion_ && stuck_.transitions == all.data() &&
      stuck_.count == all.size() && sameText(stuck_.state, current_))
    return nullptr;
  bool timed = false;
  for (const AnimTransition& t : all) {
    // "any" skips transitions into the current state; otherwise "any" to "dead" would restart
    // "dead" on each search while its condition holds. List order is priority: the first
    // transition that passes wins.
    if (isAny(t.from) ? sameText(t.to, current_) : !sameText(t.from, current_)) continue;
    if (t.exitTime >= 0) {
      timed = true;
      if (normalizedTime() < t.exitTime) continue;
    }
    // An empty `when` holds at once, so a transition with only an exitTime fires on time alone.
    // With exitTime 1 and a 2 s state, that is once time_ has reached 2.
    bool holds =
        std::all_of(t.when.begin(), t.when.end(), [&](auto& c) { return getBool(c.first) == c.second; });
    if (holds) return &t;
  }
  // Time alone can open a transition with an exitTime, so a state that has one is never remembered
  // as stuck.
  if (!timed) stuck_ = {true, paramsVersion_, all.data(), all.size(), current_};
  return nullptr;
}

// The transition is chosen before dt is added, so exit times are judged on the time the last frame
// ended with. None is chosen during a cross-fade; only play() or a reset cuts one short. Speed
// scales the fade too: 0.2 s at speed 2 takes 0.1 s.
void Animator::advance(float dt) {
  if (controller.states.empty()) return;
  if (!inTransition())
    if (const AnimTransition* t = pickTransition()) enter(t->to, t->fade);
  dt *= speed;
  time_ += dt;
  if (!inTransition()) return;
  nextTime_ += dt;
  fadeElapsed_ += dt;
  // The small margin keeps rounding in the summed frame times from stretching the fade by one more
  // frame.
  if (fadeElapsed_ + 1e-6f < fade_) return;
  current_ = next_;
  // The new state goes on from the time it reached during the fade, so its clip does not jump.
  time_ = nextTime_;
  next_.clear();
}

const Pose& Animator::sampleKept(int slot, const AnimState* s, float time) {
  Pose& out = kept_[static_cast<size_t>(slot)];
  const AnimClip* clip =
      s && !s->motion.empty() ? keptClips_[static_cast<size_t>(slot)].get(s->motion) : nullptr;
  // Such a clip writes only the bones it has, so bones left from the previous state's clip would
  // otherwise stay in the pose.
  if (!clip || !clip->replacesPose) out.clear();
  if (!clip || !clip->sample) return out;
  // The clip is stretched to the state's length. With a 2 s state, a 1 s clip and time 3, n is
  // 1.5: looping samples at 0.5 s, not looping holds the end at 1 s. floor() also wraps negative
  // times into range.
  float n = time / s->length;
  n = s->loop ? n - std::floor(n) : std::min(n, 1.0f);
  if (clip->replacesPose) return sharedSample(*clip, n * clip->length);
  clip->sample(n * clip->length, out);
  return out;
}

// An empty pose is not applied, so a rig whose states have no motion keeps its bones as they stand
// and never passes onlyDrawnBelow().
void Animator::applyPose() {
  const Pose& pose = sampleKept(0, controller.state(current_), time_);
  if (inTransition()) {
    Pose blended = blendPoses(pose, sampleKept(1, controller.state(next_), nextTime_),
                              fade_ > 0 ? fadeElapsed_ / fade_ : 1);
    if (!blended.empty()) bones_.apply(object(), blended);
    return;
  }
  if (!pose.empty()) bones_.apply(object(), pose);
}

namespace {

// Looks at children only, not at the components of `o` itself, which carries the Animator. An
// object with no components passes.
bool onlyMeshesBelow(const SceneObject& o) {
  for (const SceneObject* c : o.children()) {
    for (const auto& comp : c->components())
      if (!dynamic_cast<const MeshRenderer*>(comp.get())) return false;
    if (!onlyMeshesBelow(*c)) return false;
  }
  return true;
}

}  // namespace

bool Animator::onlyDrawnBelow() {
  if (!bones_.applied() || bones_.wroteRoot()) return false;
  const uint64_t version = engine().structureVersion();
  // The walk over the whole subtree is repeated only when the scene's structure version moves; the
  // field starts at the highest value to force the first one.
  if (drawnCheckedAt_ != version) {
    drawnCheckedAt_ = version;
    onlyDrawn_ = onlyMeshesBelow(object());
  }
  return onlyDrawn_;
}

void Animator::setIKPosition(AvatarGoal g, const Vec3& p) { goals_[static_cast<int>(g)].position = p; }
void Animator::setIKPositionWeight(AvatarGoal g, float w) {
  goals_[static_cast<int>(g)].positionWeight = clampf(w, 0, 1);
}
void Animator::setIKRotation(AvatarGoal g, const Quat& q) { goals_[static_cast<int>(g)].rotation = q; }
void Animator::setIKRotationWeight(AvatarGoal g, float w) {
  goals_[static_cast<int>(g)].rotationWeight = clampf(w, 0, 1);
}
void Animator::setIKHintPosition(AvatarHint h, const Vec3& p) { hints_[static_cast<int>(h)].position = p; }
void Animator::setIKHintPositionWeight(AvatarHint h, float w) {
  hints_[static_cast<int>(h)].weight = clampf(w, 0, 1);
}

// Positions and rotations stay, but without weight they do nothing. A component that stops setting
// its goal thus lets go of the limb in the next pass.
void Animator::beginIK() {
  for (Goal& g : goals_) g.positionWeight = g.rotationWeight = 0;
  for (Hint& h : hints_) h.weight = 0;
}

void Animator::solveIK() {
  for (int i = 0; i < 4; ++i) solveChain(i);
}

// Leaves the limb as posed if both weights are 0 or the rig lacks one of the three bones.
void Animator::solveChain(int i) {
  const Goal& g = goals_[i];
  if (g.positionWeight <= 0 && g.rotationWeight <= 0) return;
  SceneObject* root = bones_.find(object(), kChains[i].root);
  SceneObject* mid = bones_.find(object(), kChains[i].mid);
  SceneObject* end = bones_.find(object(), kChains[i].end);
  if (!root || !mid || !end) return;
  if (g.positionWeight > 0) {
    Vec3 r = root->position(), m = mid->position(), e = end->position();
    const Hint& h = hints_[i];
    // Without a hint the joint's present position serves, so the limb keeps the bend the clip gave
    // it.
    Vec3 hint = h.weight > 0 ? glm::mix(m, h.position, h.weight) : m;
    // The weight moves the target, not the result: at 0.25, with the goal 2 m from the hand, the
    // limb reaches for a point 0.5 m along the way.
    TwoBoneSolution s = solveTwoBone(r, m, e, glm::mix(e, g.position, g.positionWeight), hint);
    root->setRotation(s.rootDelta * root->rotation());
    // Read after the root has turned, so this delta comes on top of what the middle bone inherits
    // from it.
    mid->setRotation(s.midDelta * mid->rotation());
  }
  // Last, because turning the upper bones carries the end bone along and would spoil a world
  // rotation set earlier.
  if (g.rotationWeight > 0) end->setRotation(glm::slerp(end->rotation(), g.rotation, g.rotationWeight));
}

}  // namespace gs
