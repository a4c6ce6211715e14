#include "platform/physics/contact_pairs.h"

#include <algorithm>
#include <vector>

#include "platform/physics/rigid_body.h"

namespace gs {
namespace {

enum class TriggerCall { Enter, Stay, Exit };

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
  c.relativeVelocity = self.velocity - other.velocity;
  callOn(self.identity.get(), [&](Component& comp) { comp.onCollisionEnter(c); });
  if (self.part) callOn(self.part.get(), [&](Component& comp) { comp.onCollisionEnter(c); });
}

}  // namespace

uint64_t pairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (uint64_t(a) << 32) | b;
}

void ContactPairs::beginStep() {
  stepTriggers_.clear();
  stepSolids_.clear();
}

void ContactPairs::addTrigger(uint64_t key, Collider* a, Collider* b) {
  if (!a || !b || a == b) return;
  if (stepTriggers_.count(key)) return;
  TriggerPair p;
  p.a = a;
  p.b = b;
  p.objA = &a->object();
  p.objB = &b->object();
  if (RigidBody* body = a->attachedRigidBody()) p.bodyA = &body->object();
  if (RigidBody* body = b->attachedRigidBody()) p.bodyB = &body->object();
  stepTriggers_.emplace(key, p);
}

void ContactPairs::drop(uint32_t id, bool runExits) {
  std::vector<TriggerPair> gone;
  for (auto it = triggers_.begin(); it != triggers_.end();) {
    if (involves(it->first, id)) {
      gone.push_back(it->second);
      it = triggers_.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(solids_, [id](auto& kv) { return involves(kv.first, id); });
  std::erase_if(stepTriggers_, [id](auto& kv) { return involves(kv.first, id); });
  if (!runExits) return;
  for (auto& p : gone) report(p, TriggerCall::Exit);
}

void ContactPairs::dispatch() {
  std::vector<TriggerPair> exits;
  std::vector<uint64_t> enters, stays;
  for (auto& [key, p] : triggers_)
    if (!stepTriggers_.count(key)) exits.push_back(p);
  for (auto& [key, p] : stepTriggers_) (triggers_.count(key) ? stays : enters).push_back(key);
  triggers_ = std::move(stepTriggers_);
  stepTriggers_.clear();
  std::vector<uint64_t> newSolids;
  for (auto& [key, p] : stepSolids_)
    if (!solids_.count(key)) newSolids.push_back(key);
  solids_ = std::move(stepSolids_);
  stepSolids_.clear();

  for (auto& p : exits) report(p, TriggerCall::Exit);
  auto reportIfKnown = [&](uint64_t key, TriggerCall call) {
    auto it = triggers_.find(key);
    if (it == triggers_.end()) return;
    TriggerPair p = it->second;
    report(p, call);
  };
  for (uint64_t key : enters) reportIfKnown(key, TriggerCall::Enter);
  for (uint64_t key : stays) reportIfKnown(key, TriggerCall::Stay);
  for (uint64_t key : newSolids) {
    auto it = solids_.find(key);
    if (it == solids_.end()) continue;
    SolidPair p = it->second;
    reportCollision(p.a, p.b, p.point, p.normalOnB);
    reportCollision(p.b, p.a, p.point, -p.normalOnB);
  }
}

void ContactPairs::clear() {
  triggers_.clear();
  solids_.clear();
}

}  // namespace gs
