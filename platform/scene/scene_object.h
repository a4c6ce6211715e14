#pragma once
// A node of the scene: name, tag, active flags, transform hierarchy and components.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace gs {

class Engine;
class SceneObject;

// Told whenever an object's world pose may have changed: it or one of its parents moved. A service
// that keeps copies of some objects' poses (the physics world, its colliders') then looks at
// those that moved instead of all it keeps.
class PoseListener {
 public:
  virtual void poseMoved(SceneObject& o) = 0;

 protected:
  ~PoseListener() = default;
};

class SceneObject : public Tracked {
 public:
  SceneObject(Engine& engine, std::string name);
  ~SceneObject() override;

  Engine& engine() const { return *engine_; }
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(const std::string& tag);
  bool compareTag(const std::string& t) const { return tag_ == t; }
  // Path from the scene root: "Canvas/PauseDialog/Resume".
  std::string path() const;
  uint64_t order() const { return order_; }

  // Own flag and the flag that counts the parents too.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);
  bool destroyPending() const { return destroyPending_; }

  // Hierarchy.
  SceneObject* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  SceneObject* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  const std::vector<SceneObject*>& children() const { return children_; }
  // A direct child by name, or a path of names "a/b/c" below this object.
  SceneObject* findChild(const std::string& nameOrPath) const;
  // Re-parents (nullptr = a root); by default keeps the world pose.
  void setParent(SceneObject* p, bool keepWorldPose = true);
  int siblingIndex() const;
  SceneObject* root();

  // Transform: local values, and world values computed through the parents.
  const Vec3& localPosition() const { return localPos_; }
  const Quat& localRotation() const { return localRot_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& q);
  void setLocalEulerDegrees(const Vec3& e) { setLocalRotation(eulerDegrees(e)); }
  void setLocalScale(const Vec3& s);
  Vec3 position() const;
  Quat rotation() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  void setPose(const Vec3& p, const Quat& q);
  const Mat4& worldMatrix() const;
  // Changes whenever this object's world pose may have changed since it was last read, so a
  // cache of a pose can tell at a glance that nothing moved.
  uint64_t poseVersion() const { return poseVersion_; }
  // One listener an object (nullptr for none). It is told of the moves after this call: the pose
  // is read here, so the object starts with no move pending.
  void setPoseListener(PoseListener* l);
  PoseListener* poseListener() const { return poseListener_; }
  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }
  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 inverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }
  void translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }
  void rotateAround(const Vec3& axis, float degrees);

  // Components.
  Component* addComponent(const TypeInfo& type);
  template <typename T>
  T* addComponent() {
    return static_cast<T*>(addComponent(T::staticType()));
  }
  template <typename T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) return t;
    return nullptr;
  }
  Component* getComponent(const std::string& typeName) const;
  // Searches this object and its descendants depth-first.
  template <typename T>
  T* getComponentInChildren(bool includeInactive = false) const {
    std::vector<T*> all;
    collect<T>(all, includeInactive, true);
    return all.empty() ? nullptr : all.front();
  }
  template <typename T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> all;
    collect<T>(all, includeInactive, false);
    return all;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Engine;
  friend class Component;
  template <typename T>
  void collect(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) {
        out.push_back(t);
        if (firstOnly) return;
      }
    for (auto* ch : children_) {
      ch->collect<T>(out, includeInactive, firstOnly);
      if (firstOnly && !out.empty()) return;
    }
  }
  void markDirty();
  void refreshActive(bool parentActive);

  Engine* engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  uint64_t order_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // becomes true when the engine adopts the object
  bool destroyPending_ = false;
  bool persistent_ = false;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPos_{0};
  Quat localRot_{1, 0, 0, 0};
  Vec3 localScale_{1};
  mutable Mat4 world_{1};
  mutable Quat worldRot_{1, 0, 0, 0};  // kept with world_, under the same dirty flag
  mutable bool dirty_ = true;
  uint64_t poseVersion_ = 0;
  PoseListener* poseListener_ = nullptr;
  // What setLocalRotation was last given, while localRot_ is still what it made of it: a rig
  // posed with the same rotation frame after frame skips normalising it again.
  Quat lastRotInput_{1, 0, 0, 0};
  bool lastRotInputHolds_ = true;
};

template <typename T>
T* Component::getComponent() const {
  return object_->getComponent<T>();
}

}  // namespace gs
