#pragma once
// Animation clips: functions of time that pose named objects below an animated root. The library
// holds the procedural humanoid clips, clips the game defines from data, and aliases.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/handle.h"
#include "platform/scene/value.h"

namespace gs {

class SceneObject;

struct BonePose {
  bool hasRotation = false;
  Quat rotation{1, 0, 0, 0};  // local
  bool hasPosition = false;
  Vec3 position{0};  // local
};
// Local poses by object name; "" is the animated root itself.
// Ordered by bone name; looked up by any string type without building a std::string.
struct Pose : std::map<std::string, BonePose, std::less<>> {
  using map::map;
  // Set by a writer that filled the pose with exactly the bones of one fixed set (a rig's rest
  // pose), so that the next writer of that set, and the bone map applying it, need not compare
  // names: the pose still holds that set while the tag is set and the size is the set's. Bones
  // are only ever added to a pose or all cleared, never erased one by one.
  const void* layout = nullptr;
  void clear() noexcept {
    map::clear();
    layout = nullptr;
  }
};

struct AnimClip {
  std::string name;
  float length = 1;  // s
  bool loop = true;
  // Writes the pose at time seconds (0..length) into out.
  std::function<void(float time, Pose& out)> sample;
  // The sample replaces the whole pose whatever `out` held and depends on the time alone, so an
  // animator may hand it the pose it wrote last frame, and animators at one time may share one.
  bool replacesPose = false;
};

class ClipLibrary {
 public:
  static void add(AnimClip clip);
  // Another name for an existing clip ("Move_Walk225" for "walk").
  static bool alias(const std::string& name, const std::string& existing);
  static const AnimClip* find(const std::string& name);
  // Changes whenever a clip is added or aliased, so a clip found once can be kept until then.
  static uint64_t version();
  // A keyframed clip from data; "" on success, else what is wrong.
  //   {"length": 1, "loop": false, "tracks": [{"target": "arm", "rotation": [[0, 0,0,0], [1, 0,90,0]]},
  //                                          {"target": "", "position": [[0, 0,0,0], [1, 0,2,0]]}]}
  // Rotation keys are [time, x, y, z] Euler degrees, position keys [time, x, y, z].
  static std::string define(const std::string& name, const Value& desc);
};

// A clip looked up by name once and kept while the name and the library stay the same.
class ClipRef {
 public:
  const AnimClip* get(const std::string& name);

 private:
  std::string name_;
  uint64_t version_ = ~0ull;
  const AnimClip* clip_ = nullptr;
};

// Blends two poses; t = 0 gives a, 1 gives b. Bones in only one pose keep that pose.
Pose blendPoses(const Pose& a, const Pose& b, float t);

// Finds posed objects below a root by name and keeps them for the next frames.
class BoneMap {
 public:
  SceneObject* find(SceneObject& root, const std::string& name);
  void apply(SceneObject& root, const Pose& pose);
  // Whether a pose has been applied, and whether one ever wrote the root object itself.
  bool applied() const { return applied_; }
  bool wroteRoot() const { return wroteRoot_; }

 private:
  bool applied_ = false, wroteRoot_ = false;
  std::map<std::string, Ref<SceneObject>> cache_;
  // The bones of the last pose applied, in its order: an animator's pose names the same bones
  // frame after frame, so each is found with one name compare instead of a search, or none when
  // the pose carries the same layout tag as last time.
  std::vector<std::pair<std::string, Ref<SceneObject>>> lastOrder_;
  const void* lastLayout_ = nullptr;
};

// The first object named name in root's subtree (root included), depth first.
SceneObject* findDescendant(SceneObject& root, const std::string& name);

}  // namespace gs
