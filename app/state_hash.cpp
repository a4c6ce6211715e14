/*
 * Folds the simulation's state into one 64-bit number: rigid bodies, then the registered
 * components' globals, then the saved keys. Each piece continues the same running hash, so
 * visiting order counts too, and body floats enter as raw bits, without tolerance.
 */
#include "app/state_hash.h"

#include <cstdio>
#include <cstring>
#include <variant>

#include "platform/core/hash.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/engine.h"
#include "platform/scene/type_info.h"

namespace gs::app {
namespace {

struct Fnv {
  uint64_t h = kFnvSeed;
  void bytes(const void* p, size_t n) { h = fnv1a(p, n, h); }
  // The terminating zero is hashed too, so "ab" then "c" differs from "a" then "bc".
  void text(const std::string& s) { bytes(s.data(), s.size() + 1); }
  void vec(const Vec3& v) { bytes(&v, sizeof v); }
};

}  // namespace

uint64_t stateHash(const Engine&) {
  Fnv f;
  if (PhysicsWorld* world = PhysicsWorld::get())
    for (const RigidBody* b : world->bodies()) {
      const SceneObject& o = b->object();
      f.vec(o.position());
      Quat q = o.rotation();
      f.bytes(&q, sizeof q);
      f.vec(b->velocity());
      f.vec(b->angularVelocity());
    }
  for (const std::string& name : ComponentRegistry::names())
    if (const TypeInfo* t = ComponentRegistry::find(name))
      for (const auto& [global, read] : t->globals) f.text(name + "." + global + "=" + read().toString());
  for (const auto& [key, value] : Prefs::all()) {
    f.text(key);
    // The variant's padding is not part of the value.
    if (std::holds_alternative<int>(value)) {
      int i = std::get<int>(value);
      f.bytes(&i, sizeof i);
    } else {
      float x = std::get<float>(value);
      // Tags floats, since 1.0f and the int 1065353216 have the same four bytes.
      f.text("f");
      f.bytes(&x, sizeof x);
    }
  }
  return f.h;
}

std::string hexOf(uint64_t h) {
  // Sixteen digits and the terminator; 255 gives 00000000000000ff.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

}  // namespace gs::app
