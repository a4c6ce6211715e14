#include "platform/anim/humanoid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "platform/scene/engine.h"

namespace gs {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kHipsHeight = 1.0f;

float smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// The bones a clip names, in the order of humanoidBones(); a name becomes its index at compile time.
constexpr std::string_view kBoneNames[] = {
    "hips",      "spine",  "chest",   "neck",   "head",   "upperArm.L", "forearm.L", "hand.L", "upperArm.R",
    "forearm.R", "hand.R", "thigh.L", "shin.L", "foot.L", "thigh.R",    "shin.R",    "foot.R"};
constexpr int kBoneCount = static_cast<int>(std::size(kBoneNames));

consteval int B(std::string_view name) {
  for (int i = 0; i < kBoneCount; ++i)
    if (kBoneNames[i] == name) return i;
  throw "not a humanoid bone";
}

// The entries of the pose being written, by bone index.
using Slots = std::array<BonePose*, kBoneCount>;

void rot(Slots& p, int bone, float x, float y = 0, float z = 0) {
  BonePose& b = *p[bone];
  b.hasRotation = true;
  b.rotation = eulerDegrees(Vec3(x, y, z));
}

void hips(Slots& p, float height, float forward = 0) {
  BonePose& b = *p[B("hips")];
  b.hasPosition = true;
  b.position = Vec3(0, height, forward);
}

// Every clip starts from rest so bones a clip does not name do not keep another clip's pose.
const Pose& rest() {
  static const Pose pose = humanoidRestPose();
  return pose;
}

void idle(float t, Slots& p) {
  float breath = std::sin(2 * kPi * t / 3);
  rot(p, B("spine"), 1.5f * breath);
  rot(p, B("head"), -1.0f * breath, 4 * std::sin(2 * kPi * t / 6));
  rot(p, B("upperArm.L"), 0, 0, -4 - breath);
  rot(p, B("upperArm.R"), 0, 0, 4 + breath);
  rot(p, B("forearm.L"), -8);
  rot(p, B("forearm.R"), -8);
  hips(p, kHipsHeight - 0.005f * (1 + breath));
}

// One stride cycle; swing and knee are degrees, arms the arm swing.
void stride(float phase, float swing, float knee, float arms, float elbow, float bob, Slots& p) {
  float s = std::sin(phase), c = std::cos(phase);
  rot(p, B("thigh.L"), -swing * s);
  rot(p, B("thigh.R"), swing * s);
  rot(p, B("shin.L"), knee * std::max(0.0f, c));
  rot(p, B("shin.R"), knee * std::max(0.0f, -c));
  rot(p, B("foot.L"), swing * 0.3f * s);
  rot(p, B("foot.R"), -swing * 0.3f * s);
  rot(p, B("upperArm.L"), arms * s, 0, -3);
  rot(p, B("upperArm.R"), -arms * s, 0, 3);
  rot(p, B("forearm.L"), -elbow);
  rot(p, B("forearm.R"), -elbow);
  rot(p, B("spine"), 3, 4 * s);
  hips(p, kHipsHeight - bob * (1 - std::fabs(c)));
}

void walk(float t, Slots& p) { stride(2 * kPi * t / 1.0f, 25, 35, 20, 15, 0.075f, p); }

void march(float t, Slots& p) {
  stride(2 * kPi * t / 0.9f, 40, 50, 35, 0, 0.12f, p);
  rot(p, B("spine"), 0);
  rot(p, B("head"), 0);
}

// Seated amount 0 (standing) .. 1 (on a seat 0.45 m high).
void seated(float a, Slots& p) {
  rot(p, B("thigh.L"), -90 * a);
  rot(p, B("thigh.R"), -90 * a);
  rot(p, B("shin.L"), 90 * a);
  rot(p, B("shin.R"), 90 * a);
  rot(p, B("spine"), -6 * a);
  rot(p, B("upperArm.L"), -35 * a, 0, -3);
  rot(p, B("upperArm.R"), -35 * a, 0, 3);
  rot(p, B("forearm.L"), -45 * a);
  rot(p, B("forearm.R"), -45 * a);
  hips(p, kHipsHeight - 0.45f * a, 0.05f * a);
}

void sit(float t, Slots& p) { seated(smooth(t / 1.0f), p); }
void standUp(float t, Slots& p) { seated(1 - smooth(t / 1.2f), p); }

// Aims a hanging bone (rest along -y) along dir, blended in by a; the result is in parent space.
Quat aim(const Vec3& dir, const Quat& parentWorld, float a) {
  Quat world = glm::rotation(Vec3(0, -1, 0), glm::normalize(dir));
  return glm::slerp(Quat(1, 0, 0, 0), glm::inverse(parentWorld) * world, a);
}

void salute(float t, Slots& p) {
  float a = smooth(t / 0.35f);
  // Elbow out and forward, fingers at the right brow.
  Quat upper = aim(Vec3(0.7f, 0.05f, 0.55f), Quat(1, 0, 0, 0), 1);
  p[B("upperArm.R")]->rotation = glm::slerp(Quat(1, 0, 0, 0), upper, a);
  p[B("forearm.R")]->rotation = aim(Vec3(-0.8f, 0.55f, -0.1f), upper, a);
  rot(p, B("hand.R"), 0, 0, -10 * a);
  rot(p, B("upperArm.L"), 0, 0, -2);
  rot(p, B("head"), -3 * a);
}

void fallDead(float t, Slots& p) {
  float a = std::clamp(t / 0.9f, 0.0f, 1.0f);
  float fall = a * a;  // accelerates like a body falling
  rot(p, B("hips"), -90 * fall);
  hips(p, kHipsHeight - 0.85f * fall, -0.3f * fall);
  rot(p, B("upperArm.L"), 0, 0, -60 * smooth(a));
  rot(p, B("upperArm.R"), 0, 0, 60 * smooth(a));
  rot(p, B("head"), 15 * fall);
  rot(p, B("shin.L"), 10 * fall);
}

// p = rest(), copying only the values when p already holds exactly the rest bones (last frame's
// pose); then the entries by bone index.
Slots resetToRest(Pose& p) {
  const Pose& r = rest();
  bool restBones = p.size() == r.size() &&
                   (p.layout == &r || std::equal(p.begin(), p.end(), r.begin(),
                                                 [](auto& a, auto& b) { return a.first == b.first; }));
  if (!restBones) p = r;
  p.layout = &r;
  // Map order to bone index, worked out once from the rest pose's names.
  static const std::array<int, kBoneCount> order = [] {
    std::array<int, kBoneCount> o{};
    int i = 0;
    for (auto& entry : rest())
      for (int b = 0; b < kBoneCount; ++b)
        if (kBoneNames[b] == entry.first) o[static_cast<size_t>(i++)] = b;
    return o;
  }();
  // The rest values in the pose's order, so that resetting walks only the pose.
  static const std::array<BonePose, kBoneCount> restValues = [] {
    std::array<BonePose, kBoneCount> v{};
    size_t i = 0;
    for (auto& entry : rest()) v[i++] = entry.second;
    return v;
  }();
  // One walk: each bone back to rest (a copy made just now already is) and its slot.
  Slots slots{};
  size_t i = 0;
  for (auto& entry : p) {
    if (restBones) entry.second = restValues[i];
    slots[static_cast<size_t>(order[i++])] = &entry.second;
  }
  return slots;
}

AnimClip make(const char* name, float length, bool loop, void (*fn)(float, Slots&)) {
  return {name, length, loop,
          [fn](float t, Pose& p) {
            Slots slots = resetToRest(p);
            fn(t, slots);
          },
          true};
}

}  // namespace

const std::vector<HumanoidBone>& humanoidBones() {
  static const std::vector<HumanoidBone> bones = {
      {"hips", nullptr, {0, kHipsHeight, 0}, {0.34f, 0.16f, 0.2f}, {0, 0, 0}},
      {"spine", "hips", {0, 0.1f, 0}, {0.32f, 0.2f, 0.18f}, {0, 0.1f, 0}},
      {"chest", "spine", {0, 0.2f, 0}, {0.4f, 0.25f, 0.22f}, {0, 0.12f, 0}},
      {"neck", "chest", {0, 0.25f, 0}, {0.1f, 0.08f, 0.1f}, {0, 0.04f, 0}},
      {"head", "neck", {0, 0.08f, 0}, {0.2f, 0.24f, 0.22f}, {0, 0.12f, 0.01f}},
      {"upperArm.L", "chest", {-0.24f, 0.2f, 0}, {0.1f, 0.28f, 0.1f}, {0, -0.14f, 0}},
      {"forearm.L", "upperArm.L", {0, -0.28f, 0}, {0.09f, 0.26f, 0.09f}, {0, -0.13f, 0}},
      {"hand.L", "forearm.L", {0, -0.26f, 0}, {0.08f, 0.16f, 0.05f}, {0, -0.08f, 0}},
      {"upperArm.R", "chest", {0.24f, 0.2f, 0}, {0.1f, 0.28f, 0.1f}, {0, -0.14f, 0}},
      {"forearm.R", "upperArm.R", {0, -0.28f, 0}, {0.09f, 0.26f, 0.09f}, {0, -0.13f, 0}},
      {"hand.R", "forearm.R", {0, -0.26f, 0}, {0.08f, 0.16f, 0.05f}, {0, -0.08f, 0}},
      {"thigh.L", "hips", {-0.1f, -0.05f, 0}, {0.14f, 0.45f, 0.15f}, {0, -0.225f, 0}},
      {"shin.L", "thigh.L", {0, -0.45f, 0}, {0.12f, 0.45f, 0.12f}, {0, -0.225f, 0}},
      {"foot.L", "shin.L", {0, -0.45f, 0}, {0.11f, 0.06f, 0.24f}, {0, -0.02f, 0.06f}},
      {"thigh.R", "hips", {0.1f, -0.05f, 0}, {0.14f, 0.45f, 0.15f}, {0, -0.225f, 0}},
      {"shin.R", "thigh.R", {0, -0.45f, 0}, {0.12f, 0.45f, 0.12f}, {0, -0.225f, 0}},
      {"foot.R", "shin.R", {0, -0.45f, 0}, {0.11f, 0.06f, 0.24f}, {0, -0.02f, 0.06f}},
  };
  return bones;
}

const HumanoidBone* humanoidBone(const std::string& name) {
  for (auto& b : humanoidBones())
    if (name == b.name) return &b;
  return nullptr;
}

SceneObject* buildHumanoidRig(Engine& engine, SceneObject* parent, const BoneCallback& onBone) {
  std::map<std::string, SceneObject*> made;
  for (const HumanoidBone& b : humanoidBones()) {
    SceneObject* up = b.parent ? made.at(b.parent) : parent;
    SceneObject* bone = engine.createObject(b.name, up);
    bone->setLocalPosition(b.offset);
    made[b.name] = bone;
    if (onBone) onBone(bone, b.name);
  }
  return made.at("hips");
}

Pose humanoidRestPose() {
  Pose p;
  for (const HumanoidBone& b : humanoidBones()) {
    BonePose& bp = p[b.name];
    bp.hasRotation = true;
    bp.hasPosition = true;
    bp.position = b.offset;
  }
  return p;
}

std::vector<AnimClip> humanoidClips() {
  return {make("idle", 3.0f, true, idle),         make("walk", 1.0f, true, walk),
          make("march", 0.9f, true, march),       make("sit", 1.0f, false, sit),
          make("standUp", 1.2f, false, standUp),  make("salute", 1.0f, false, salute),
          make("fallDead", 1.2f, false, fallDead)};
}

}  // namespace gs
