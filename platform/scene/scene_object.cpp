/*
 * Maintains a node's place in the hierarchy, its active state and its lazily computed world pose.
 * Pose setters mark the node and its descendants dirty, and the next read through worldMatrix
 * brings the ancestors up to date before the node itself. Active state runs down the tree through
 * refreshActive, which tells the engine about the components of nodes that switched. Re-parenting
 * involves both, so it relinks the node first, then marks poses and refreshes activity.
 */
#include "platform/scene/scene_object.h"

#include <algorithm>
#include <cstring>

#include "platform/scene/engine.h"

namespace gs {

SceneObject::SceneObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}
SceneObject::~SceneObject() = default;

void SceneObject::setTag(const std::string& tag) {
  if (tag == tag_) return;
  std::string old = tag_;
  tag_ = tag;
  engine_->tagChanged(this, old);
}

std::string SceneObject::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

void SceneObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::refreshActive(bool parentActive) {
  bool now = activeSelf_ && parentActive;
  // Children depend on this flag alone, so an unchanged result ends the walk. Setting a child
  // active under an inactive parent gives true && false, which is still false, and stops here.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Iterating over a copy means a component added during the engine calls cannot invalidate the
  // loop; the child list is copied for the same reason.
  std::vector<Component*> comps;
  for (auto& c : components_) comps.push_back(c.get());
  for (auto* c : comps) {
    if (!now) engine_->stopRoutines(c);
    engine_->refreshComponent(c);
  }
  auto kids = children_;
  for (auto* ch : kids) ch->refreshActive(activeInHierarchy_);
}

SceneObject* SceneObject::findChild(const std::string& nameOrPath) const {
  const SceneObject* at = this;
  size_t pos = 0;
  // For "a/b" the passes look for "a", then "b" below it. The first match at each level is final,
  // with no return to a later sibling of the same name. A trailing slash adds a pass that looks
  // for a child with an empty name.
  while (at && pos <= nameOrPath.size()) {
    size_t slash = nameOrPath.find('/', pos);
    std::string part = nameOrPath.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    const SceneObject* next = nullptr;
    for (auto* ch : at->children_)
      if (ch->name_ == part && !ch->destroyPending_) {
        next = ch;
        break;
      }
    at = next;
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  return const_cast<SceneObject*>(at == this ? nullptr : at);
}

void SceneObject::setParent(SceneObject* p, bool keepWorldPose) {
  if (p == parent_ || p == this) return;
  for (SceneObject* a = p; a; a = a->parent_)
    if (a == this) return;  // would make a cycle
  // The world values must be read before the links change. Scale is the component-wise product up
  // the chain: local 2 under a parent of 3 is 6, which becomes local 3 under a new parent of 2.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = localScale_;
  for (SceneObject* a = parent_; a; a = a->parent_) ws *= a->localScale_;
  ++engine_->structureVersion_;
  auto& oldList = parent_ ? parent_->children_ : engine_->roots_;
  oldList.erase(std::remove(oldList.begin(), oldList.end(), this), oldList.end());
  parent_ = p;
  (p ? p->children_ : engine_->roots_).push_back(this);
  // The flag is dropped under a parent and not restored when the object becomes a root again.
  if (p) persistent_ = false;
  if (keepWorldPose) {
    Vec3 ps{1};
    for (SceneObject* a = parent_; a; a = a->parent_) ps *= a->localScale_;
    localScale_ = ws / ps;
    dirty_ = false;  // force the mark below to reach the children
    markDirty();
    setPose(wp, wr);
  } else {
    dirty_ = false;
    markDirty();
  }
  refreshActive(p ? p->activeInHierarchy_ : true);
}

int SceneObject::siblingIndex() const {
  auto& list = parent_ ? parent_->children_ : engine_->roots_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

SceneObject* SceneObject::root() {
  SceneObject* r = this;
  while (r->parent_) r = r->parent_;
  return r;
}

void SceneObject::markDirty() {
  // A dirty object's descendants are always dirty too, so the walk can stop early.
  if (dirty_) return;
  dirty_ = true;
  ++poseVersion_;
  // Reached once per pose read: two moves with no read between them give one call and one version
  // step. A listener must read the pose to hear of the next move.
  if (poseListener_) poseListener_->poseMoved(*this);
  for (auto* ch : children_) ch->markDirty();
}

void SceneObject::setPoseListener(PoseListener* l) {
  worldMatrix();
  poseListener_ = l;
}

namespace {
// Bit for bit, so that -0 and 0 (which compare equal) are kept apart as the old value was.
template <typename T>
bool sameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

// The same value again changes nothing: the world pose is not marked for recomputing.
void SceneObject::setLocalPosition(const Vec3& p) {
  if (sameBits(p, localPos_)) return;
  localPos_ = p;
  markDirty();
}
void SceneObject::setLocalRotation(const Quat& q) {
  if (lastRotInputHolds_ && sameBits(q, lastRotInput_)) return;
  lastRotInput_ = q;
  lastRotInputHolds_ = true;
  Quat n = glm::normalize(q);
  // Different inputs can normalise to the same rotation, as (2,0,0,0) and (1,0,0,0) do; nothing
  // has moved then.
  if (sameBits(n, localRot_)) return;
  localRot_ = n;
  markDirty();
}
void SceneObject::setLocalScale(const Vec3& s) {
  localScale_ = s;
  markDirty();
}

const Mat4& SceneObject::worldMatrix() const {
  if (dirty_) {
    Mat4 local =
        glm::translate(Mat4(1), localPos_) * glm::toMat4(localRot_) * glm::scale(Mat4(1), localScale_);
    // This line must precede the next, because parent_->worldMatrix() also refreshes the parent's
    // worldRot_. Rotation is multiplied separately to keep scale out of it.
    world_ = parent_ ? parent_->worldMatrix() * local : local;
    worldRot_ = parent_ ? parent_->worldRot_ * localRot_ : localRot_;
    dirty_ = false;
  }
  return world_;
}

Vec3 SceneObject::position() const { return Vec3(worldMatrix()[3]); }
Quat SceneObject::rotation() const {
  worldMatrix();
  return worldRot_;
}

void SceneObject::setPosition(const Vec3& p) {
  // With a parent at x = 10, unrotated and scaled by 2, world x = 14 becomes local (14 - 10) / 2 =
  // 2. The parent's matrix must be invertible, so no scale on the chain may be zero.
  localPos_ = parent_ ? Vec3(glm::inverse(parent_->worldMatrix()) * Vec4(p, 1)) : p;
  markDirty();
}
void SceneObject::setRotation(const Quat& q) {
  localRot_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
  // localRot_ no longer comes from lastRotInput_. Left set, the flag would make setLocalRotation
  // skip a repeat of that older input.
  lastRotInputHolds_ = false;
  markDirty();
}
void SceneObject::setPose(const Vec3& p, const Quat& q) {
  setRotation(q);
  setPosition(p);
}

Vec3 SceneObject::transformPoint(const Vec3& local) const { return Vec3(worldMatrix() * Vec4(local, 1)); }
Vec3 SceneObject::inverseTransformPoint(const Vec3& world) const {
  return Vec3(glm::inverse(worldMatrix()) * Vec4(world, 1));
}

void SceneObject::rotateAround(const Vec3& axis, float degrees) {
  // Multiplying on the left makes axis a world direction. The position stays as it is, and axis
  // must not have zero length.
  setRotation(glm::angleAxis(glm::radians(degrees), glm::normalize(axis)) * rotation());
}

Component* SceneObject::addComponent(const TypeInfo& type) {
  if (!type.create) return nullptr;
  auto c = type.create();
  // The owner is set and the component stored before the engine hears of it. The returned pointer
  // does not own the component.
  c->object_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  engine_->onComponentAdded(raw);
  return raw;
}

Component* SceneObject::getComponent(const std::string& typeName) const {
  for (auto& c : components_)
    if (c->type().name == typeName && !c->destroyPending_) return c.get();
  return nullptr;
}

}  // namespace gs
