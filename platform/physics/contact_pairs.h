#pragma once
// The trigger and solid-contact pairs of a physics world from step to step. A step records the
// pairs that touch now; dispatch() compares them with the step before and tells the objects: a
// trigger pair that began calls onTriggerEnter, one that stays onTriggerStay, one that ended
// onTriggerExit, and a solid touch that is new calls onCollisionEnter on both sides. Nothing here
// knows Bullet: the world gathers the pairs from its contact manifolds.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/physics/collider.h"

namespace gs {

// One key for the unordered pair of two ids.
uint64_t pairKey(uint32_t a, uint32_t b);

struct TriggerPair {
  Ref<Collider> a, b;
  // The objects that hear about the pair: each collider's own object and its body's object.
  Ref<SceneObject> objA, bodyA, objB, bodyB;
};

struct SolidSide {
  Ref<SceneObject> identity;  // the body's object, or the static collider's object
  Ref<SceneObject> part;      // the touching collider's object when it differs
  Vec3 velocity{0};
};

struct SolidPair {
  SolidSide a, b;
  Vec3 point{0}, normalOnB{0};
};

class ContactPairs {
 public:
  // Starts gathering a step; the pairs of the step before stay known until dispatch().
  void beginStep();
  // Records that two colliders' trigger volumes touch this step, under the key of their ids. The
  // first record of a key in a step counts; a null side or a collider with itself is ignored.
  void addTrigger(uint64_t key, Collider* a, Collider* b);
  // Whether the step has no solid touch under key yet, and records one.
  bool hasSolid(uint64_t key) const { return stepSolids_.count(key) != 0; }
  void addSolid(uint64_t key, const SolidPair& pair) { stepSolids_.emplace(key, pair); }
  // Makes the step's pairs the known ones and calls the components: the exits first, then the
  // enters, the stays and the new collisions. Handlers may take colliders out of the world (and
  // so drop() pairs) meanwhile: each call checks that its pair is still known.
  void dispatch();
  // Forgets every pair with id on a side, known or of this step, calling the exits of its known
  // trigger pairs when runExits.
  void drop(uint32_t id, bool runExits);
  // Forgets everything without a call (the world is going away).
  void clear();

  size_t triggerCount() const { return triggers_.size(); }
  size_t solidCount() const { return solids_.size(); }

 private:
  using Keyed = std::pair<uint64_t, TriggerPair>;
  // Sorted by key, one entry a key: the known trigger pairs, and this step's as they are
  // recorded (sorted, the first record of a key kept, in dispatch()). Vectors kept from step to
  // step, so a step allocates nothing for them.
  std::vector<Keyed> triggers_, stepTriggers_;
  const TriggerPair* knownTrigger(uint64_t key) const;
  std::map<uint64_t, SolidPair> solids_, stepSolids_;
  std::vector<TriggerPair> exits_;
  std::vector<uint64_t> enters_, stays_;
};

}  // namespace gs
