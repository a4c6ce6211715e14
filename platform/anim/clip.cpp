/*
 * Stores animation clips by name and carries them to the bones of a rig. define() checks a
 * description and packs its tracks into a sample function, and add() stores the clip and raises
 * the library version. Holders of clip pointers compare that version before using one again, so
 * every change to the library must raise it. A sampled clip fills a Pose, blendPoses() mixes two
 * of them, and BoneMap::apply() writes the result as local transforms to objects found by name
 * below a root.
 */
#include "platform/anim/clip.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/anim/humanoid.h"
#include "platform/scene/scene_object.h"

namespace gs {
namespace {

// Filled with the humanoid clips on first use. The pointers are shared so that an alias can hold
// the same clip under a second name.
std::map<std::string, std::shared_ptr<AnimClip>>& library() {
  static std::map<std::string, std::shared_ptr<AnimClip>> clips = [] {
    std::map<std::string, std::shared_ptr<AnimClip>> m;
    for (AnimClip& c : humanoidClips()) {
      // Copied first, since the move below may empty c.name before it is used as the key.
      std::string name = c.name;
      m[name] = std::make_shared<AnimClip>(std::move(c));
    }
    return m;
  }();
  return clips;
}

struct Key {
  float time;
  Vec3 v;
};
// Holds either rotation keys, as Euler degrees, or position keys; a bone that needs both takes two
// tracks. An empty target means the root object itself, as BoneMap::find() resolves it.
struct Track {
  std::string target;
  bool rotation = true;
  std::vector<Key> keys;
};

std::string parseKeys(const Value& v, std::vector<Key>& out) {
  if (!v.isArray() || v.items().empty()) return "expected an array of [time, x, y, z] keys";
  for (const Value& k : v.items()) {
    if (!k.isArray() || k.items().size() != 4) return "expected an array of [time, x, y, z] keys";
    for (const Value& n : k.items())
      if (!n.isNumber()) return "expected an array of [time, x, y, z] keys";
    auto f = [&](int i) { return static_cast<float>(k.items()[i].asNumber()); };
    // Equal times are allowed and make a jump: at that time the first key still counts, just after
    // it the second does.
    if (!out.empty() && f(0) < out.back().time) return "key times must not go back";
    out.push_back({f(0), Vec3(f(1), f(2), f(3))});
  }
  return "";
}

// Needs at least one key, which parseTrack() ensures. Before the first key and after the last the
// value is held. With keys at 0, 1 and 3 and t = 2, the pair 1 and 3 is used with u = 0.5.
Vec3 sampleKeys(const std::vector<Key>& keys, float t) {
  if (t <= keys.front().time) return keys.front().v;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t > keys[i].time) continue;
    float span = keys[i].time - keys[i - 1].time;
    float u = span > 0 ? (t - keys[i - 1].time) / span : 1;
    return glm::mix(keys[i - 1].v, keys[i].v, u);
  }
  return keys.back().v;
}

std::string parseTrack(const Value& t, Track& out) {
  if (!t.isObject()) return "expected an object";
  for (auto& [key, v] : t.members()) {
    if (key == "target") {
      if (!v.isString()) return "\"target\" must be a string";
      out.target = v.asString();
    } else if (key == "rotation" || key == "position") {
      if (!out.keys.empty()) return "a track animates either \"rotation\" or \"position\"";
      out.rotation = key == "rotation";
      if (auto err = parseKeys(v, out.keys); !err.empty()) return "\"" + key + "\": " + err;
    } else {
      return "unknown field \"" + key + "\"";
    }
  }
  if (out.keys.empty()) return "needs \"rotation\" or \"position\" keys";
  return "";
}

uint64_t& libraryVersion() {
  static uint64_t version = 0;
  return version;
}

}  // namespace

// Replacing a name can free the old clip, so pointers from an earlier find() must be fetched again
// once the version has changed.
void ClipLibrary::add(AnimClip clip) {
  std::string name = clip.name;
  library()[name] = std::make_shared<AnimClip>(std::move(clip));
  ++libraryVersion();
}

uint64_t ClipLibrary::version() { return libraryVersion(); }

// A failed lookup is kept as well: null is returned without a search until the library or the name
// changes.
const AnimClip* ClipRef::get(const std::string& name) {
  if (version_ == ClipLibrary::version() && name == name_) return clip_;
  name_ = name;
  version_ = ClipLibrary::version();
  clip_ = ClipLibrary::find(name);
  return clip_;
}

// Shares the clip as it is now. Adding a new clip under `existing` later leaves the alias on the
// old one.
bool ClipLibrary::alias(const std::string& name, const std::string& existing) {
  auto it = library().find(existing);
  if (it == library().end()) return false;
  library()[name] = it->second;
  ++libraryVersion();
  return true;
}

const AnimClip* ClipLibrary::find(const std::string& name) {
  auto it = library().find(name);
  return it == library().end() ? nullptr : it->second.get();
}

std::string ClipLibrary::define(const std::string& name, const Value& desc) {
  if (!desc.isObject()) return "clip \"" + name + "\": expected an object";
  AnimClip clip;
  clip.name = name;
  // A described clip plays once unless it says otherwise, unlike a state, which loops by default.
  clip.loop = false;
  std::vector<Track> tracks;
  for (auto& [key, v] : desc.members()) {
    std::string err;
    if (key == "length") {
      if (!v.isNumber() || v.asNumber() <= 0)
        err = "\"length\" must be a number above 0";
      else
        clip.length = static_cast<float>(v.asNumber());
    } else if (key == "loop") {
      if (!v.isBool())
        err = "\"loop\" must be true or false";
      else
        clip.loop = v.asBool();
    } else if (key == "tracks") {
      if (!v.isArray()) err = "\"tracks\" must be an array";
      for (size_t i = 0; err.empty() && v.isArray() && i < v.items().size(); ++i) {
        Track t;
        if (auto e = parseTrack(v.items()[i], t); !e.empty())
          err = "track " + std::to_string(i + 1) + ": " + e;
        tracks.push_back(std::move(t));
      }
    } else {
      err = "unknown field \"" + key + "\"";
    }
    if (!err.empty()) return "clip \"" + name + "\": " + err;
  }
  // The tracks are copied into the function because it outlives this call. Each track sets only
  // its own half of the bone, so a rotation and a position track on one target add up. Angles are
  // mixed as plain numbers before they become a rotation: 350 to 10 degrees passes through 180.
  clip.sample = [tracks](float time, Pose& out) {
    for (const Track& t : tracks) {
      BonePose& b = out[t.target];
      Vec3 v = sampleKeys(t.keys, time);
      if (t.rotation)
        b.hasRotation = true, b.rotation = eulerDegrees(v);
      else
        b.hasPosition = true, b.position = v;
    }
  };
  add(std::move(clip));
  return "";
}

// Only what both poses have is mixed. A bone, or half of one, that just one pose has takes its
// full value whatever t is, so it does not fade in or out.
Pose blendPoses(const Pose& a, const Pose& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  Pose out = a;
  for (auto& [name, pb] : b) {
    auto it = out.find(name);
    if (it == out.end()) {
      out[name] = pb;
      continue;
    }
    BonePose& pa = it->second;
    if (pb.hasRotation) pa.rotation = pa.hasRotation ? glm::slerp(pa.rotation, pb.rotation, t) : pb.rotation;
    if (pb.hasPosition) pa.position = pa.hasPosition ? glm::mix(pa.position, pb.position, t) : pb.position;
    // The flags are joined last, because the lines above still need to know what `a` alone had.
    pa.hasRotation |= pb.hasRotation;
    pa.hasPosition |= pb.hasPosition;
  }
  return out;
}

// Depth first, the root included; with duplicate names the first one met wins.
SceneObject* findDescendant(SceneObject& root, const std::string& name) {
  if (root.name() == name) return &root;
  for (SceneObject* c : root.children())
    if (SceneObject* hit = findDescendant(*c, name)) return hit;
  return nullptr;
}

// The cache is keyed by name alone, so one BoneMap must stay with one root. A miss is searched
// again on each call, which lets a bone added later be found.
SceneObject* BoneMap::find(SceneObject& root, const std::string& name) {
  if (name.empty()) return &root;
  Ref<SceneObject>& ref = cache_[name];
  if (SceneObject* o = ref.get()) return o;
  SceneObject* o = findDescendant(root, name);
  ref = o;
  return o;
}

// lastOrder_ pairs the pose's i-th entry with its bone, so a pose with the same order as the last
// one needs no lookup by name. The same layout and size spare even the name compare; otherwise
// each name is checked.
void BoneMap::apply(SceneObject& root, const Pose& pose) {
  applied_ = true;
  bool sameNames = pose.layout && pose.layout == lastLayout_ && pose.size() == lastOrder_.size();
  lastLayout_ = pose.layout;
  size_t i = 0;
  for (auto& [name, p] : pose) {
    auto& last = i < lastOrder_.size() ? lastOrder_[i] : lastOrder_.emplace_back();
    ++i;
    SceneObject* bone = sameNames || last.first == name ? last.second.get() : nullptr;
    // A new name, a bone that is gone or one not found before: look it up and remember it at this
    // place.
    if (!bone) {
      bone = find(root, name);
      last = {name, bone};
    }
    if (!bone) continue;
    // Stays true once set: a single write to the root rules the rig out of onlyDrawnBelow() for
    // good.
    wroteRoot_ = wroteRoot_ || bone == &root;
    if (p.hasRotation) bone->setLocalRotation(p.rotation);
    if (p.hasPosition) bone->setLocalPosition(p.position);
  }
}

}  // namespace gs
