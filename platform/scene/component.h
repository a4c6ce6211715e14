#pragma once
// A piece of behaviour attached to a scene object. The engine calls the virtual call points in a
// fixed frame order; see Engine::frame.
#include <string>

#include "platform/core/math.h"
#include "platform/scene/handle.h"
#include "platform/scene/type_info.h"
#include "platform/time/routine.h"

namespace gs {

class Engine;
class SceneObject;

struct Collision {
  SceneObject* other = nullptr;  // the object hit (its rigid body's object when it has one)
  Vec3 point{0};
  Vec3 normal{0};
  Vec3 relativeVelocity{0};
};

class Component : public Tracked {
 public:
  ~Component() override = default;
  virtual const TypeInfo& type() const = 0;

  SceneObject& object() const { return *object_; }
  Engine& engine() const;
  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  // Enabled, on an object active in the hierarchy, and not being destroyed.
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }
  // Creation order, which is the scene order every per-frame pass follows.
  uint64_t sceneOrder() const { return seq_; }

  // Call points.
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void physicsStep() {}
  virtual void onTriggerEnter(SceneObject& /*other*/) {}
  virtual void onTriggerStay(SceneObject& /*other*/) {}
  virtual void onTriggerExit(SceneObject& /*other*/) {}
  virtual void onCollisionEnter(const Collision& /*c*/) {}
  virtual void onIK() {}
  virtual void onDestroy() {}

  // Timed routines: runs until the first wait at once, then from the routine phase of frames.
  void startRoutine(Routine r);
  void stopAllRoutines();

  // Delayed and repeating calls of one of this component's own no-argument handlers, by name.
  void invoke(const std::string& handler, float delaySeconds);
  void invokeRepeating(const std::string& handler, float delaySeconds, float rateSeconds);
  void cancelInvoke(const std::string& handler);
  void cancelInvoke();
  bool isInvoking(const std::string& handler) const;

  template <typename T>
  T* getComponent() const;

 private:
  friend class Engine;
  friend class SceneObject;
  SceneObject* object_ = nullptr;
  uint64_t seq_ = 0;  // creation order: the scene order the engine's lists keep
  bool enabled_ = true;
  bool created_ = false;  // onCreate has run
  bool live_ = false;     // onEnable has run without a matching onDisable
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyPending_ = false;
};

}  // namespace gs
