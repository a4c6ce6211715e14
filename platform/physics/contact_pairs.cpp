/*
 * Turns the pairs gathered in a step into calls on scene components. Between beginStep() and
 * dispatch(), touches collect in the step lists; dispatch() then compares them with the known
 * lists, makes them the known ones and only afterwards calls handlers. Pairs are matched by a
 * 64-bit key built from two ids, and the trigger comparison and lookup both depend on the known
 * triggers staying sorted by that key. drop() may run inside a handler, so dispatch() looks up
 * entering, staying and solid pairs again just before reporting them.
 */
#include "platform/physics/contact_pairs.h"

#include <algorithm>
#include <vector>

#include "platform/physics/rigid_body.h"

namespace gs {
namespace {

enum class TriggerCall { Enter, Stay, Exit };

// A key holds one id in each 32-bit half, so both halves are tested.
bool involves(uint64_t key, uint32_t id) { return uint32_t(key >> 32) == id || uint32_t(key) == id; }

// Calls one trigger or collision call point on every awake component of an object, as the list
// stood before the first call. Every trigger pair comes here each step: the list is copied onto
// the stack unless the object has an unusual number of components.
template <typename Fn>
void callOn(SceneObject* o, Fn fn) {
  if (!o) return;
  constexpr size_t kOnStack = 16;
  const auto& list = o->components();
  size_t n = list.size();
  Component* onStack[kOnStack];
  std::vector<Component*> onHeap;
  Component** comps = onStack;
  if (n > kOnStack) {
    onHeap.resize(n);
    comps = onHeap.data();
  }
  for (size_t i = 0; i < n; ++i) comps[i] = list[i].get();
  for (size_t i = 0; i < n; ++i)
    if (comps[i]->isActiveAndEnabled()) fn(*comps[i]);
}

// Both listeners on a side are given the other collider's own object, not its body's. A collider
// without a body passes a null body, which callOn skips.
void callTrigger(SceneObject* self, SceneObject* body, SceneObject* other, TriggerCall call) {
  if (!other) return;
  auto fire = [&](Component& c) {
    if (call == TriggerCall::Enter)
      c.onTriggerEnter(*other);
    else if (call == TriggerCall::Stay)
      c.onTriggerStay(*other);
    else
      c.onTriggerExit(*other);
  };
  callOn(self, fire);
  // A collider on the body's own object would otherwise hear the same event twice.
  if (body != self) callOn(body, fire);
}

void report(const TriggerPair& p, TriggerCall call) {
  callTrigger(p.objA.get(), p.bodyA.get(), p.objB.get(), call);
  callTrigger(p.objB.get(), p.bodyB.get(), p.objA.get(), call);
}

void reportCollision(const SolidSide& self, const SolidSide& other, const Vec3& point, const Vec3& normal) {
  Collision c;
  c.other = other.identity.get();
  if (!c.other) return;
  c.point = point;
  c.normal = normal;
  // Seen from the receiving side: with speeds 5 and 2 along an axis, one side gets 3 and the other
  // -3.
  c.relativeVelocity = self.velocity - other.velocity;
  callOn(self.identity.get(), [&](Component& comp) { comp.onCollisionEnter(c); });
  if (self.part) callOn(self.part.get(), [&](Component& comp) { comp.onCollisionEnter(c); });
}

}  // namespace

uint64_t pairKey(uint32_t a, uint32_t b) {
  // Ordering the ids makes the key independent of the argument order: (7, 3) and (3, 7) both put 3
  // in the high half and 7 in the low half.
  if (a > b) std::swap(a, b);
  return (uint64_t(a) << 32) | b;
}

void ContactPairs::beginStep() {
  stepTriggers_.clear();
  stepSolids_.clear();
}

void ContactPairs::addTrigger(uint64_t key, Collider* a, Collider* b) {
  if (!a || !b || a == b) return;
  // The points of one contact list come one after another: most repeats stop here, the rest
  // when the step is sorted.
  if (!stepTriggers_.empty() && stepTriggers_.back().first == key) return;
  TriggerPair p;
  p.a = a;
  p.b = b;
  p.objA = &a->object();
  p.objB = &b->object();
  if (RigidBody* body = a->attachedRigidBody()) p.bodyA = &body->object();
  if (RigidBody* body = b->attachedRigidBody()) p.bodyB = &body->object();
  stepTriggers_.emplace_back(key, p);
}

// The pointer leads into triggers_ and holds only until that list changes, so copy the pair before
// calling a handler.
const TriggerPair* ContactPairs::knownTrigger(uint64_t key) const {
  auto it = std::lower_bound(triggers_.begin(), triggers_.end(), key,
                             [](const Keyed& k, uint64_t v) { return k.first < v; });
  return it != triggers_.end() && it->first == key ? &it->second : nullptr;
}

// Exits run after all erasing is done, from a local list, because a handler may change these lists
// again. Erasing keeps the remaining triggers in order, as the binary search needs.
void ContactPairs::drop(uint32_t id, bool runExits) {
  std::vector<TriggerPair> gone;
  std::erase_if(triggers_, [&](const Keyed& k) {
    if (!involves(k.first, id)) return false;
    gone.push_back(k.second);
    return true;
  });
  std::erase_if(solids_, [id](auto& kv) { return involves(kv.first, id); });
  std::erase_if(stepTriggers_, [id](const Keyed& k) { return involves(k.first, id); });
  if (!runExits) return;
  for (auto& p : gone) report(p, TriggerCall::Exit);
}

void ContactPairs::dispatch() {
  // The step's pairs by key, the first record of each.
  std::stable_sort(stepTriggers_.begin(), stepTriggers_.end(),
                   [](const Keyed& x, const Keyed& y) { return x.first < y.first; });
  stepTriggers_.erase(std::unique(stepTriggers_.begin(), stepTriggers_.end(),
                                  [](const Keyed& x, const Keyed& y) { return x.first == y.first; }),
                      stepTriggers_.end());
  // Both lists in key order: the ones gone, new and kept, each in key order.
  std::vector<TriggerPair> exits = std::move(exits_);
  std::vector<uint64_t> enters = std::move(enters_), stays = std::move(stays_);
  exits.clear();
  enters.clear();
  stays.clear();
  size_t i = 0, j = 0;
  // Merges two sorted lists. With 1, 3, 5 known and 3, 4 touching now, 1 exits, 3 stays, 4 enters
  // and 5 exits. The end-of-list tests come first so that neither index is read past its end.
  while (i < triggers_.size() || j < stepTriggers_.size()) {
    if (j == stepTriggers_.size() || (i < triggers_.size() && triggers_[i].first < stepTriggers_[j].first)) {
      exits.push_back(triggers_[i++].second);
    } else if (i == triggers_.size() || stepTriggers_[j].first < triggers_[i].first) {
      enters.push_back(stepTriggers_[j++].first);
    } else {
      stays.push_back(stepTriggers_[j++].first);
      ++i;
    }
  }
  // Swapped before any handler runs, so a drop() made by one acts on the pairs still to be
  // reported.
  triggers_.swap(stepTriggers_);
  stepTriggers_.clear();
  // New touches must be picked out before solids_ is replaced, or none would look new.
  std::vector<uint64_t> newSolids;
  for (auto& [key, p] : stepSolids_)
    if (!solids_.count(key)) newSolids.push_back(key);
  solids_ = std::move(stepSolids_);
  stepSolids_.clear();

  // These pairs have already left the known list, so they are reported from their own copies
  // without a lookup.
  for (auto& p : exits) report(p, TriggerCall::Exit);
  auto reportIfKnown = [&](uint64_t key, TriggerCall call) {
    const TriggerPair* known = knownTrigger(key);
    if (!known) return;
    // A copy, since a handler that drops pairs can erase or shift the entry.
    TriggerPair p = *known;
    report(p, call);
  };
  for (uint64_t key : enters) reportIfKnown(key, TriggerCall::Enter);
  for (uint64_t key : stays) reportIfKnown(key, TriggerCall::Stay);
  for (uint64_t key : newSolids) {
    auto it = solids_.find(key);
    if (it == solids_.end()) continue;
    SolidPair p = it->second;
    reportCollision(p.a, p.b, p.point, p.normalOnB);
    // The normal is negated so that each side receives the one pointing towards itself.
    reportCollision(p.b, p.a, p.point, -p.normalOnB);
  }
  // Kept for the next step unless a handler's own step took them meanwhile.
  if (exits_.capacity() < exits.capacity()) exits_ = std::move(exits);
  if (enters_.capacity() < enters.capacity()) enters_ = std::move(enters);
  if (stays_.capacity() < stays.capacity()) stays_ = std::move(stays);
}

void ContactPairs::clear() {
  triggers_.clear();
  solids_.clear();
}

}  // namespace gs
