#include "platform/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>

#include "platform/physics/bullet_util.h"
#include "platform/physics/contact_pairs.h"
#include "platform/physics/pose_interpolation.h"
#include "platform/physics/ray_grid.h"

namespace gs {
namespace {

constexpr float kPoseEpsilon = 1e-4f;
constexpr float kTouchDistance = 0.01f;  // metres of gap that still count as a solid touch

BtKind kindOf(const btCollisionObject* o) { return static_cast<BtKind>(o->getUserIndex()); }

Vec3 lossyScale(const SceneObject& o) {
  Vec3 s = o.localScale();
  for (SceneObject* p = o.parent(); p; p = p->parent()) s *= p->localScale();
  return s;
}

// The rotation test is stricter than float rounding: a rotated pose can fail it against itself.
// Bodies rely on that as they stand (a rotated body is set again and woken each step); colliders
// ask movedSince, which never takes a pose equal to the last one for a move.
bool posesDiffer(const Vec3& p0, const Quat& q0, const Vec3& p1, const Quat& q1) {
  return glm::length(p0 - p1) > kPoseEpsilon || std::abs(glm::dot(q0, q1)) < 1 - kPoseEpsilon * kPoseEpsilon;
}

bool movedSince(const Vec3& p0, const Quat& q0, const Vec3& p1, const Quat& q1) {
  return !(p0 == p1 && q0 == q1) && posesDiffer(p0, q0, p1, q1);
}

void applySoftness(const Collider& c, btCollisionObject* o) {
  if (c.contactStiffness > 0) o->setContactStiffnessAndDamping(c.contactStiffness, c.contactDamping);
}

// Only pairs with a body on at least one side are tested; solid pairs need a dynamic body.
struct PairFilter : btOverlapFilterCallback {
  struct Side {
    bool hasBody = false, dynamic = false, trigger = false;
    const RigidBody* body = nullptr;
  };
  static Side sideOf(const btCollisionObject* o) {
    Side s;
    if (kindOf(o) == BtKind::Body) {
      s.body = static_cast<const RigidBody*>(o->getUserPointer());
      s.hasBody = true;
      s.dynamic = !s.body->isKinematic;
    } else if (kindOf(o) == BtKind::Collider) {
      auto* c = static_cast<const Collider*>(o->getUserPointer());
      s.body = c->attachedRigidBody();
      s.hasBody = s.body != nullptr;
      s.trigger = c->isTrigger;
    }
    return s;
  }
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    Side a = sideOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    Side b = sideOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!a.hasBody && !b.hasBody) return false;
    if (a.body && a.body == b.body) return false;
    if (!a.trigger && !b.trigger) return a.dynamic || b.dynamic;
    return true;
  }
};

// Bullet recomputes the box of every object each step; a static one only changes when the game
// moves it, and syncBefore updates it then. Everything else is updated as Bullet would.
// A kinematic object or trigger that stands where it stood at its last update (a sleeping kit
// car, a waiting route car) keeps its box too; binding or unbinding a collider forgets them all.
struct World : btDiscreteDynamicsWorld {
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  struct LastBox {
    const btCollisionObject* who = nullptr;
    btTransform frame;
    const btCollisionShape* shape = nullptr;
  };
  std::vector<LastBox> last;
  // The indices of the objects that can move, in the world's order. Most objects are the town's
  // static colliders, which stay static once added; Bullet's own per-object passes would visit
  // every one of them each step.
  std::vector<int> movable;
  bool movableStale = true;
  uint64_t joins = 0;  // objects added or removed so far

  void addCollisionObject(btCollisionObject* o, int group = btBroadphaseProxy::StaticFilter,
                          int mask = btBroadphaseProxy::AllFilter ^
                                     btBroadphaseProxy::StaticFilter) override {
    movableStale = true;
    ++joins;
    btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
  }
  void removeCollisionObject(btCollisionObject* o) override {
    movableStale = true;
    ++joins;
    btDiscreteDynamicsWorld::removeCollisionObject(o);
  }
  void addRigidBody(btRigidBody* b) override {
    movableStale = true;
    ++joins;
    btDiscreteDynamicsWorld::addRigidBody(b);
  }
  void addRigidBody(btRigidBody* b, int group, int mask) override {
    movableStale = true;
    ++joins;
    btDiscreteDynamicsWorld::addRigidBody(b, group, mask);
  }
  void removeRigidBody(btRigidBody* b) override {
    movableStale = true;
    ++joins;
    btDiscreteDynamicsWorld::removeRigidBody(b);
  }

  // Our island passes in place of Bullet's own manager.
  void useIslands(btSimulationIslandManager* islands) {
    if (m_ownsIslandManager) {
      m_islandManager->~btSimulationIslandManager();
      btAlignedFree(m_islandManager);
    }
    m_islandManager = islands;
    m_ownsIslandManager = false;
  }

  const std::vector<int>& movableObjects() {
    if (!movableStale) return movable;
    movable.clear();
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
      const btCollisionObject* o = m_collisionObjects[i];
      // A body's flags follow its fields; a standalone collider's are set before it is added.
      if (kindOf(o) == BtKind::Body || !o->isStaticObject()) movable.push_back(i);
    }
    movableStale = false;
    return movable;
  }

  void updateAabbs() override {
    last.resize(static_cast<size_t>(m_collisionObjects.size()));
    for (int i : movableObjects()) {
      btCollisionObject* o = m_collisionObjects[i];
      if (o->isStaticObject()) continue;
      if (!getForceUpdateAllAabbs() && !o->isActive()) continue;
      LastBox& l = last[static_cast<size_t>(i)];
      const btTransform& t = o->getWorldTransform();
      // A dynamic body's box also reaches ahead along its velocity: those are always updated.
      bool still = o->isKinematicObject() || o->getInternalType() != btCollisionObject::CO_RIGID_BODY;
      if (still && l.who == o && l.shape == o->getCollisionShape() && sameFrame(l.frame, t)) continue;
      updateSingleAabb(o);
      l = {o, t, o->getCollisionShape()};
    }
  }

  // As Bullet's own pass, over the objects that can move only.
  void saveKinematicState(btScalar timeStep) override {
    for (int i : movableObjects()) {
      btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
      if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
        body->saveKinematicState(timeStep);
    }
  }

  static bool sameFrame(const btTransform& a, const btTransform& b) {
    return std::memcmp(&a, &b, sizeof(btTransform)) == 0;
  }
};

// A trigger that reports one tag only (Collider::triggerTag) and a collider without that tag that
// has nobody to hear it (no body, nothing else on its object: a wall, a kerb, a post): nobody
// hears of the pair, so its touch is never worked out. Only standalone colliders count (a body's
// colliders are told apart by the touch itself).
const Collider* standaloneCollider(const btCollisionObject* o) {
  return kindOf(o) == BtKind::Collider ? static_cast<const Collider*>(o->getUserPointer()) : nullptr;
}

bool unheard(const btCollisionObject* o0, const btCollisionObject* o1) {
  const Collider* a = standaloneCollider(o0);
  const Collider* b = standaloneCollider(o1);
  if (!a || !b) return false;
  auto deaf = [](const Collider* t, const Collider* other) {
    return t->isTrigger && !t->triggerTag.empty() && !other->attachedRigidBody() &&
           other->object().components().size() == 1 && !other->object().compareTag(t->triggerTag);
  };
  return deaf(a, b) || deaf(b, a);
}

// Shapes whose Bullet algorithm keeps one contact list from the pair's first test to its end.
bool keepsOneList(const btCollisionShape* s) {
  return (s->isConvex() || s->isConcave()) && s->getShapeType() != EMPTY_SHAPE_PROXYTYPE;
}

// An unheard pair. It still holds a contact list for as long as Bullet's own algorithm would,
// from its first test to its end, so the other pairs' lists keep their places in the dispatcher
// (the solver takes them in that order, and the same run gives the same result). Should the
// other collider take the tag, Bullet's own algorithm takes over from then on.
class QuietPair : public btCollisionAlgorithm {
 public:
  QuietPair(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObject* a,
            const btCollisionObject* b)
      : btCollisionAlgorithm(ci), manifold_(m_dispatcher->getNewManifold(a, b)) {}
  ~QuietPair() override {
    if (real_) {
      real_->~btCollisionAlgorithm();
      m_dispatcher->freeCollisionAlgorithm(real_);
    }
    if (manifold_) m_dispatcher->releaseManifold(manifold_);
  }
  QuietPair(const QuietPair&) = delete;
  QuietPair& operator=(const QuietPair&) = delete;

  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                        const btDispatcherInfo& info, btManifoldResult* out) override {
    if (!real_ && !unheard(a->getCollisionObject(), b->getCollisionObject())) takeOver(a, b);
    if (real_) real_->processCollision(a, b, info, out);
  }
  btScalar calculateTimeOfImpact(btCollisionObject* a, btCollisionObject* b, const btDispatcherInfo& info,
                                 btManifoldResult* out) override {
    return real_ ? real_->calculateTimeOfImpact(a, b, info, out) : 1;
  }
  void getAllContactManifolds(btManifoldArray& list) override {
    if (real_) real_->getAllContactManifolds(list);
    if (manifold_ && list.findLinearSearch(manifold_) == list.size()) list.push_back(manifold_);
  }

 private:
  void takeOver(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) {
    auto* d = static_cast<btCollisionDispatcher*>(m_dispatcher);
    real_ = d->btCollisionDispatcher::findAlgorithm(a, b, manifold_, BT_CONTACT_POINT_ALGORITHMS);
    btManifoldArray own;
    if (real_) real_->getAllContactManifolds(own);
    // One that made a list of its own leaves ours unused.
    if (own.size() > 0 && own.findLinearSearch(manifold_) == own.size()) {
      m_dispatcher->releaseManifold(manifold_);
      manifold_ = nullptr;
    }
  }
  btPersistentManifold* manifold_;
  btCollisionAlgorithm* real_ = nullptr;
};

struct Dispatcher : btCollisionDispatcher {
  using btCollisionDispatcher::btCollisionDispatcher;
  btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                      btPersistentManifold* shared, ebtDispatcherQueryType type) override {
    const btCollisionObject* o0 = a->getCollisionObject();
    const btCollisionObject* o1 = b->getCollisionObject();
    if (type != BT_CONTACT_POINT_ALGORITHMS || shared || !keepsOneList(a->getCollisionShape()) ||
        !keepsOneList(b->getCollisionShape()) ||
        (a->getCollisionShape()->isConcave() && b->getCollisionShape()->isConcave()) || !unheard(o0, o1))
      return btCollisionDispatcher::findAlgorithm(a, b, shared, type);
    btCollisionAlgorithmConstructionInfo ci;
    ci.m_dispatcher1 = this;
    return new (allocateCollisionAlgorithm(sizeof(QuietPair))) QuietPair(ci, o0, o1);
  }
};

// Bullet hands the narrowphase every pair whose broadphase leaves overlap, and a moving car's
// leaf is stretched four steps along its motion: many pairs stand apart. A pair whose objects'
// boxes (the margin-padded ones the broadphase holds, round their shapes as they stand now) are
// further apart than its contact lists' breaking distance, and whose lists are all empty, would
// find nothing: its algorithm would add no point, refresh no point and create or free nothing.
// It is left out. A pair without an algorithm yet, a convex pair whose list is still to come
// (Bullet makes it in the first test), and two compounds (their child cache is freed as their
// children part) always go to Bullet.
bool standsApart(const btBroadphasePair& pair, btManifoldArray& lists) {
  if (!pair.m_algorithm) return false;
  const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  const bool compound0 = o0->getCollisionShape()->isCompound(),
             compound1 = o1->getCollisionShape()->isCompound();
  if (compound0 && compound1) return false;
  lists.resize(0);
  pair.m_algorithm->getAllContactManifolds(lists);
  if (lists.size() == 0 && !compound0 && !compound1) return false;
  btScalar reach = 0;
  for (int i = 0; i < lists.size(); ++i) {
    if (lists[i]->getNumContacts() > 0) return false;
    reach = std::max(reach, lists[i]->getContactBreakingThreshold());
  }
  const btBroadphaseProxy* a = pair.m_pProxy0;
  const btBroadphaseProxy* b = pair.m_pProxy1;
  for (int k = 0; k < 3; ++k)
    if (a->m_aabbMin[k] - b->m_aabbMax[k] > reach || b->m_aabbMin[k] - a->m_aabbMax[k] > reach) return true;
  return false;
}

void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  static thread_local btManifoldArray lists;
  if (standsApart(pair, lists)) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Bullet's island passes, over the objects that can move only. Bullet's own visit every object
// each step and leave the same three values on every static one (no island, no solver body, a
// whole step to go); a static object keeps them, so they are written once, when it joins.
struct Islands : btSimulationIslandManager {
  uint64_t joinsSeen = ~uint64_t(0);
  void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override {
    World& w = *static_cast<World*>(colWorld);
    const std::vector<int>& movable = w.movableObjects();
    if (std::exchange(joinsSeen, w.joins) != w.joins)
      for (int i = 0; i < w.getNumCollisionObjects(); ++i) {
        btCollisionObject* o = w.getCollisionObjectArray()[i];
        o->setIslandTag(-1);
        o->setCompanionId(-2);
        o->setHitFraction(1);
      }
    int index = 0;
    for (int i : movable) {
      btCollisionObject* o = w.getCollisionObjectArray()[i];
      if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
      o->setCompanionId(-1);
      o->setHitFraction(1);
    }
    initUnionFind(index);
    findUnions(dispatcher, colWorld);
  }

  void storeIslandActivationState(btCollisionWorld* colWorld) override {
    World& w = *static_cast<World*>(colWorld);
    int index = 0;
    for (int i : w.movableObjects()) {
      btCollisionObject* o = w.getCollisionObjectArray()[i];
      if (o->isStaticOrKinematicObject()) {
        o->setIslandTag(-1);
        o->setCompanionId(-2);
        continue;
      }
      o->setIslandTag(getUnionFind().find(index));
      getUnionFind().getElement(index).m_sz = i;
      o->setCompanionId(-1);
      ++index;
    }
  }
};

}  // namespace

struct PhysicsWorld::Impl {
  PhysicsWorld* owner;
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher{&config};
  RayGridBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  Islands islands;  // before the world, which borrows it
  World world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  std::vector<RigidBody*> bodies;
  PoseInterpolation poses;
  // The colliders in the order they joined. Leaving leaves a hole that a later compaction
  // closes, so tearing down a town's thousands is not a search through the list for each.
  struct ColliderList {
    std::vector<Collider*> slots;
    size_t live = 0;
    void add(Collider* c) {
      c->slot_ = slots.size();
      slots.push_back(c);
      ++live;
    }
    void remove(Collider* c) {
      slots[c->slot_] = nullptr;
      --live;
      if (slots.size() > 64 && live * 2 < slots.size()) compact();
    }
    void compact() {
      std::erase(slots, nullptr);
      for (size_t i = 0; i < slots.size(); ++i) slots[i]->slot_ = i;
    }
    // A copy of the live ones, in order (what is done with them may add or remove colliders).
    std::vector<Collider*> copy() const {
      std::vector<Collider*> out;
      out.reserve(live);
      for (Collider* c : slots)
        if (c) out.push_back(c);
      return out;
    }
    void clear() {
      slots.clear();
      live = 0;
    }
  };
  ColliderList colliders;
  std::vector<Collider*> dirty;
  struct Hooks {
    const void* owner;
    StepFn before, after;
    std::function<void()> gone;
  };
  std::vector<Hooks> hooks;
  // The objects of the standalone colliders, each told of its moves: a step looks only at the
  // colliders whose objects moved, not at every town collider.
  struct Watch final : PoseListener {
    Impl* impl = nullptr;
    SceneObject* object = nullptr;
    std::vector<Collider*> colliders;
    bool queued = false;
    void poseMoved(SceneObject&) override {
      if (queued) return;
      queued = true;
      impl->moved.push_back(this);
    }
  };
  std::unordered_map<const SceneObject*, std::unique_ptr<Watch>> watches;
  std::vector<Watch*> moved;
  std::vector<Collider*> dueScratch;  // the moved ones' colliders, kept from step to step
  ContactPairs pairs;
  uint32_t nextId = 1;

  explicit Impl(PhysicsWorld* o) : owner(o) {
    world.useIslands(&islands);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    dispatcher.setNearCallback(nearCallback);
    // Moving boxes are stretched four steps along their motion, so a car driving along its lane
    // refits its broadphase leaf and searches for new pairs every few steps instead of each one.
    broadphase.m_prediction = 4;
  }

  // --- poses -----------------------------------------------------------------------------------
  static btTransform bodyFrame(const RigidBody& b) {
    const SceneObject& o = b.object();
    return toBt(o.transformPoint(b.centerOfMass), o.rotation());
  }
  static btTransform colliderFrame(const Collider& c) {
    const SceneObject& o = c.object();
    return toBt(o.transformPoint(c.center), o.rotation());
  }

  // --- binding colliders -----------------------------------------------------------------------
  RigidBody* bodyFor(Collider& c) {
    for (SceneObject* o = &c.object(); o; o = o->parent())
      if (auto* rb = o->getComponent<RigidBody>(); rb && rb->inWorld()) return rb;
    return nullptr;
  }

  void bind(Collider& c) {
    world.last.clear();  // a body's compound box changes with its colliders
    RigidBody* body = bodyFor(c);
    bool dynamic = body && !body->isKinematic;
    c.shape_ = c.makeShape(lossyScale(c.object()), dynamic);
    c.shape_->setUserPointer(&c);
    c.body_ = body;
    c.bound_ = true;
    if (c.isTrigger || !body) {
      bindStandalone(c);
      return;
    }
    btTransform local = bodyFrame(*body).inverse() * colliderFrame(c);
    body->compound_->addChildShape(local, c.shape_);
    body->colliders_.push_back(&c);
    applySoftness(c, body->body_);
    updateMass(*body);
  }

  void bindStandalone(Collider& c) {
    btCollisionObject* obj;
    if (c.isTrigger) {
      obj = new btCollisionObject();
      obj->setCollisionShape(c.shape_);
    } else {
      obj = new btRigidBody(
          btRigidBody::btRigidBodyConstructionInfo(0, nullptr, c.shape_));  // the vehicle rays want bodies
    }
    int flags = c.body_ ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    obj->setUserIndex(static_cast<int>(BtKind::Collider));
    obj->setUserIndex2(static_cast<int>(c.id_));
    obj->setUserPointer(&c);
    obj->setWorldTransform(colliderFrame(c));
    applySoftness(c, obj);
    c.syncedPos_ = c.object().position();
    c.syncedRot_ = c.object().rotation();
    c.standalone_ = obj;
    watch(c);
    world.addCollisionObject(obj);
    // The box as the step would make it (with the contact margin): statics are not updated there.
    if (obj->isStaticObject()) world.updateSingleAabb(obj);
  }

  void watch(Collider& c) {
    SceneObject& o = c.object();
    auto& w = watches[&o];
    if (!w) {
      w = std::make_unique<Watch>();
      w->impl = this;
      w->object = &o;
      o.setPoseListener(w.get());
    }
    w->colliders.push_back(&c);
  }

  void unwatch(Collider& c) {
    auto it = watches.find(&c.object());
    if (it == watches.end()) return;
    Watch* w = it->second.get();
    std::erase(w->colliders, &c);
    if (!w->colliders.empty()) return;
    if (w->object->poseListener() == w) w->object->setPoseListener(nullptr);
    std::erase(moved, w);
    watches.erase(it);
  }

  void unbind(Collider& c, bool runExits) {
    if (!c.bound_) return;
    world.last.clear();
    if (c.standalone_) {
      unwatch(c);
      world.removeCollisionObject(c.standalone_);
      delete c.standalone_;
      c.standalone_ = nullptr;
    } else if (RigidBody* b = c.body_) {
      b->compound_->removeChildShape(c.shape_);
      std::erase(b->colliders_, &c);
      updateMass(*b);
    }
    delete c.shape_;
    c.shape_ = nullptr;
    delete c.mesh_;
    c.mesh_ = nullptr;
    c.shapeData_.reset();
    c.body_ = nullptr;
    c.bound_ = false;
    pairs.drop(c.id_, runExits);
  }

  void flush() {
    auto list = std::move(dirty);
    dirty.clear();
    for (auto* c : list) {
      if (c->world_ != owner) continue;
      unbind(*c, true);
      bind(*c);
    }
  }

  void markSubtreeDirty(SceneObject& root) {
    for (auto* c : root.getComponentsInChildren<Collider>(true))
      if (c->world_ == owner && std::find(dirty.begin(), dirty.end(), c) == dirty.end()) dirty.push_back(c);
  }

  // --- bodies ----------------------------------------------------------------------------------
  void updateMass(RigidBody& b) {
    if (b.isKinematic) {
      b.body_->setMassProps(0, btVector3(0, 0, 0));
      // Bullet marks a massless body static; a kinematic one must stay movable.
      b.body_->setCollisionFlags(b.body_->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    } else {
      float m = std::max(b.mass, 1e-3f);
      btVector3 inertia(m, m, m);
      if (b.compound_->getNumChildShapes() > 0) b.compound_->calculateLocalInertia(m, inertia);
      b.body_->setMassProps(m, inertia);
    }
    b.body_->updateInertiaTensor();
  }

  void applyKinematic(RigidBody& b) {
    btRigidBody* body = b.body_;
    world.removeRigidBody(body);
    int flags = body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setCollisionFlags(flags);
    updateMass(b);
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    if (b.isKinematic) {
      body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
      body->forceActivationState(ACTIVE_TAG);
      body->activate(true);
    }
    b.applied_.isKinematic = b.isKinematic;
    b.kinematicPose_ = ~uint64_t{0};
    b.applied_.useGravity = !b.useGravity;  // re-add resets gravity; apply it again below
    world.addRigidBody(body);
  }

  // Applies the fields that changed since the last step.
  void applyFields(RigidBody& b) {
    auto& a = b.applied_;
    btRigidBody* body = b.body_;
    if (b.isKinematic != a.isKinematic) applyKinematic(b);
    if (b.mass != a.mass) {
      a.mass = b.mass;
      updateMass(b);
    }
    if (b.drag != a.drag || b.angularDrag != a.angularDrag) {
      a.drag = b.drag;
      a.angularDrag = b.angularDrag;
      body->setDamping(1 - std::exp(-std::max(0.0f, b.drag)), 1 - std::exp(-std::max(0.0f, b.angularDrag)));
    }
    if (b.useGravity != a.useGravity) {
      a.useGravity = b.useGravity;
      int flags = body->getFlags();
      body->setFlags(b.useGravity ? flags & ~BT_DISABLE_WORLD_GRAVITY : flags | BT_DISABLE_WORLD_GRAVITY);
      body->setGravity(b.useGravity ? world.getGravity() : btVector3(0, 0, 0));
    }
    Vec3 lin(!b.freezePositionX, !b.freezePositionY, !b.freezePositionZ);
    Vec3 ang(!b.freezeRotationX, !b.freezeRotationY, !b.freezeRotationZ);
    if (lin != a.linearFactor || ang != a.angularFactor) {
      a.linearFactor = lin;
      a.angularFactor = ang;
      body->setLinearFactor(toBt(lin));
      body->setAngularFactor(toBt(ang));
    }
    // A frozen axis also stops the motion it had.
    if (lin != Vec3(1)) body->setLinearVelocity(body->getLinearVelocity() * toBt(lin));
    if (ang != Vec3(1)) body->setAngularVelocity(body->getAngularVelocity() * toBt(ang));
  }

  void addBody(RigidBody& b) {
    b.world_ = owner;
    b.id_ = nextId++;
    bodies.push_back(&b);
    b.compound_ = new btCompoundShape();
    b.body_ = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, b.compound_));
    b.body_->setUserIndex(static_cast<int>(BtKind::Body));
    b.body_->setUserIndex2(static_cast<int>(b.id_));
    b.body_->setUserPointer(&b);
    b.body_->setWorldTransform(bodyFrame(b));
    b.applied_ = {};
    b.applied_.isKinematic = !b.isKinematic;  // forces the first apply
    applyFields(b);
    b.writtenPos_ = b.object().position();
    b.writtenRot_ = b.object().rotation();
    if (!b.isKinematic) {
      b.body_->setLinearVelocity(toBt(b.pendingVelocity_));
      b.body_->setAngularVelocity(toBt(b.pendingAngular_));
    }
    markSubtreeDirty(b.object());
  }

  void removeBody(RigidBody& b, bool runExits) {
    for (auto* c : colliders.copy())
      if (c->body_ == &b) {
        unbind(*c, runExits);
        if (std::find(dirty.begin(), dirty.end(), c) == dirty.end()) dirty.push_back(c);
      }
    pairs.drop(b.id_, runExits);
    world.removeRigidBody(b.body_);
    delete b.body_;
    delete b.compound_;
    b.body_ = nullptr;
    b.compound_ = nullptr;
    b.colliders_.clear();
    b.world_ = nullptr;
    std::erase(bodies, &b);
    poses.forget(&b);
  }

  // --- stepping --------------------------------------------------------------------------------
  void syncBefore() {
    for (auto* b : bodies) {
      applyFields(*b);
      SceneObject& o = b->object();
      if (b->isKinematic) {
        if (o.poseVersion() == b->kinematicPose_ && b->centerOfMass == b->kinematicCom_) continue;
        b->body_->setWorldTransform(bodyFrame(*b));  // reads the pose, which settles its version
        b->kinematicPose_ = o.poseVersion();
        b->kinematicCom_ = b->centerOfMass;
        continue;
      }
      if (!posesDiffer(o.position(), o.rotation(), b->writtenPos_, b->writtenRot_)) continue;
      // Moved by game code since the last step: the body jumps there and keeps its velocity.
      b->body_->setWorldTransform(bodyFrame(*b));
      b->body_->setInterpolationWorldTransform(b->body_->getWorldTransform());
      b->body_->activate(true);
      poses.jumped(b);
      b->writtenPos_ = o.position();
      b->writtenRot_ = o.rotation();
    }
    // In the order the colliders joined, as a walk over all of them would take them.
    std::vector<Collider*>& due = dueScratch;
    due.clear();
    for (Watch* w : moved) {
      w->queued = false;
      due.insert(due.end(), w->colliders.begin(), w->colliders.end());
    }
    moved.clear();
    std::sort(due.begin(), due.end(), [](const Collider* a, const Collider* b) { return a->id_ < b->id_; });
    for (auto* c : due) syncStandalone(*c);
  }

  // Called for a collider whose object was told of a move; one set to the pose it had keeps its
  // static box in the broadphase's fixed tree.
  void syncStandalone(Collider& c) {
    const SceneObject& o = c.object();
    Vec3 p = o.position();
    Quat q = o.rotation();
    if (!movedSince(p, q, c.syncedPos_, c.syncedRot_)) return;
    c.standalone_->setWorldTransform(colliderFrame(c));
    if (c.standalone_->isStaticObject()) world.updateSingleAabb(c.standalone_);
    c.syncedPos_ = p;
    c.syncedRot_ = q;
  }

  void writeBack() {
    for (auto* b : bodies) {
      if (b->isKinematic || !b->body_->isActive()) continue;
      const btTransform& t = b->body_->getWorldTransform();
      Quat q = fromBt(t.getRotation());
      Vec3 comOffset = q * (b->centerOfMass * lossyScale(b->object()));
      b->object().setPose(fromBt(t.getOrigin()) - comOffset, q);
      b->writtenPos_ = b->object().position();
      b->writtenRot_ = b->object().rotation();
    }
    poses.stepped(bodies);
  }

  static Collider* colliderOf(const btCollisionObject* o, int childIndex) {
    if (kindOf(o) == BtKind::Collider) return static_cast<Collider*>(o->getUserPointer());
    if (kindOf(o) != BtKind::Body) return nullptr;
    auto* b = static_cast<RigidBody*>(o->getUserPointer());
    auto* shape = static_cast<const btCompoundShape*>(o->getCollisionShape());
    if (childIndex >= 0 && childIndex < shape->getNumChildShapes())
      return static_cast<Collider*>(shape->getChildShape(childIndex)->getUserPointer());
    return b->colliders_.empty() ? nullptr : b->colliders_.front();
  }

  static bool isTriggerObject(const btCollisionObject* o) {
    return o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
  }

  static SolidSide solidSide(const btCollisionObject* o, int childIndex) {
    SolidSide s;
    Collider* c = colliderOf(o, childIndex);
    if (kindOf(o) == BtKind::Body) {
      auto* b = static_cast<RigidBody*>(o->getUserPointer());
      s.identity = &b->object();
      s.velocity = fromBt(b->body_->getLinearVelocity());
    } else if (c) {
      s.identity = &c->object();
    }
    if (c && &c->object() != s.identity.get()) s.part = &c->object();
    return s;
  }

  void addTriggerPair(Collider* a, Collider* b) {
    if (a && b) pairs.addTrigger(pairKey(a->id_, b->id_), a, b);
  }

  void gatherContacts() {
    pairs.beginStep();
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const btCollisionObject* o0 = m->getBody0();
      const btCollisionObject* o1 = m->getBody1();
      bool trigger = isTriggerObject(o0) || isTriggerObject(o1);
      for (int k = 0; k < m->getNumContacts(); ++k) {
        const btManifoldPoint& pt = m->getContactPoint(k);
        if (trigger) {
          if (pt.getDistance() <= 0) addTriggerPair(colliderOf(o0, pt.m_index0), colliderOf(o1, pt.m_index1));
          continue;
        }
        if (pt.getDistance() > kTouchDistance) continue;
        uint64_t key = pairKey(o0->getUserIndex2(), o1->getUserIndex2());
        if (pairs.hasSolid(key)) continue;
        SolidPair sp{solidSide(o0, pt.m_index0), solidSide(o1, pt.m_index1), fromBt(pt.getPositionWorldOnB()),
                     fromBt(pt.m_normalWorldOnB)};
        pairs.addSolid(key, sp);
      }
    }
  }

  // Everything out of Bullet without trigger calls into components (the world is going away).
  void releaseAll() {
    auto gone = std::move(hooks);
    hooks.clear();
    for (auto& h : gone)
      if (h.gone) h.gone();
    for (auto* c : colliders.copy()) {
      unbind(*c, false);
      c->world_ = nullptr;
    }
    colliders.clear();
    for (auto* b : std::vector<RigidBody*>(bodies)) removeBody(*b, false);
    dirty.clear();
    pairs.clear();
  }
};

// -----------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(&engine), impl_(std::make_unique<Impl>(this)) {
  engine.addSubsystem(this);
  // Components enabled before the world existed join now.
  for (auto* b : engine.findObjectsOfType<RigidBody>()) addBody(b);
  for (auto* c : engine.findObjectsOfType<Collider>()) addCollider(c);
}

PhysicsWorld::~PhysicsWorld() {
  impl_->releaseAll();
  if (engine_) engine_->removeSubsystem(this);
}

PhysicsWorld* PhysicsWorld::get() {
  return Engine::hasCurrent() ? Engine::current().subsystem<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::engineDestroyed() {
  impl_->releaseAll();
  engine_ = nullptr;
}

Vec3 PhysicsWorld::gravity() const { return fromBt(impl_->world.getGravity()); }

void PhysicsWorld::setGravity(const Vec3& g) {
  impl_->world.setGravity(toBt(g));
  for (auto* b : impl_->bodies)
    if (b->useGravity && !b->isKinematic) b->body_->setGravity(toBt(g));
}

btDiscreteDynamicsWorld* PhysicsWorld::bulletWorld() const { return &impl_->world; }
size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }
const std::vector<RigidBody*>& PhysicsWorld::bodies() const { return impl_->bodies; }
size_t PhysicsWorld::colliderCount() const { return impl_->colliders.live; }

void PhysicsWorld::addStepHooks(const void* owner, StepFn before, StepFn after, std::function<void()> gone) {
  impl_->hooks.push_back({owner, std::move(before), std::move(after), std::move(gone)});
}

void PhysicsWorld::removeStepHooks(const void* owner) {
  std::erase_if(impl_->hooks, [owner](const Impl::Hooks& h) { return h.owner == owner; });
}

void PhysicsWorld::addBody(RigidBody* b) {
  if (!b || b->world_) return;
  impl_->addBody(*b);
}

void PhysicsWorld::removeBody(RigidBody* b) {
  if (!b || b->world_ != this) return;
  impl_->removeBody(*b, true);
}

void PhysicsWorld::addCollider(Collider* c) {
  if (!c || c->world_) return;
  c->world_ = this;
  c->id_ = impl_->nextId++;
  impl_->colliders.add(c);
  impl_->dirty.push_back(c);
}

void PhysicsWorld::removeCollider(Collider* c) {
  if (!c || c->world_ != this) return;
  impl_->colliders.remove(c);
  std::erase(impl_->dirty, c);
  impl_->unbind(*c, true);
  c->world_ = nullptr;
}

void PhysicsWorld::colliderChanged(Collider* c) {
  if (c && c->world_ == this && std::find(impl_->dirty.begin(), impl_->dirty.end(), c) == impl_->dirty.end())
    impl_->dirty.push_back(c);
}

void PhysicsWorld::simulate(float fixedDt) {
  // bind new colliders, then objects moved by the game into the bodies
  impl_->flush();
  impl_->syncBefore();
  auto hooks = impl_->hooks;
  for (auto& h : hooks)
    if (h.before) h.before(fixedDt);
  // one fixed step, no sub-steps: the engine owns the accumulator
  impl_->world.stepSimulation(fixedDt, 0, fixedDt);
  for (auto& h : hooks)
    if (h.after) h.after(fixedDt);
  // poses back to the objects, then this step's touching pairs
  impl_->writeBack();
  impl_->gatherContacts();
}

void PhysicsWorld::afterStep() { impl_->pairs.dispatch(); }

void PhysicsWorld::beginPresent(float alpha) { impl_->poses.present(alpha); }

void PhysicsWorld::endPresent() { impl_->poses.restore(); }

void PhysicsWorld::sceneLoaded() { impl_->flush(); }

void PhysicsWorld::sceneUnloaded() {
  if (!impl_->bodies.empty() || impl_->colliders.live != 0 || !impl_->hooks.empty()) return;
  Vec3 g = gravity();
  impl_ = std::make_unique<Impl>(this);
  setGravity(g);
}

namespace {
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, bool triggers)
      : ClosestRayResultCallback(from, to), hitTriggers(triggers) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!hitTriggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
  bool hitTriggers;
  int child = -1;
};
}  // namespace

bool PhysicsWorld::raycast(Vec3 origin, Vec3 dir, float maxDistance, RaycastHit& hit, bool hitTriggers) {
  impl_->flush();
  float len = glm::length(dir);
  if (len < 1e-6f || maxDistance <= 0) return false;
  dir /= len;
  btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
  RayCallback cb(from, to, hitTriggers);
  impl_->world.rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  const btCollisionObject* o = cb.m_collisionObject;
  Collider* c = Impl::colliderOf(o, kindOf(o) == BtKind::Body ? cb.child : -1);
  if (!c) return false;
  hit.collider = &c->object();
  hit.object = c->attachedRigidBody() ? &c->attachedRigidBody()->object() : &c->object();
  hit.point = fromBt(cb.m_hitPointWorld);
  hit.normal = glm::normalize(fromBt(cb.m_hitNormalWorld));
  hit.distance = cb.m_closestHitFraction * maxDistance;
  return true;
}

bool PhysicsWorld::rayMayHit(const RigidBody& body, Vec3 origin, Vec3 dir, float maxDistance) const {
  if (!body.body_ || body.world_ != this) return true;
  float len = glm::length(dir);
  if (len < 1e-6f || maxDistance <= 0) return false;
  dir /= len;
  // The box Bullet's ray test would reach the body's shapes through, a hand's breadth wider.
  btVector3 lo, hi;
  body.body_->getCollisionShape()->getAabb(body.body_->getWorldTransform(), lo, hi);
  constexpr float kPad = 0.1f;
  float t0 = 0, t1 = maxDistance;
  for (int a = 0; a < 3; ++a) {
    float l = lo[a] - kPad, h = hi[a] + kPad;
    if (std::abs(dir[a]) < 1e-8f) {
      if (origin[a] < l || origin[a] > h) return false;
      continue;
    }
    float n = (l - origin[a]) / dir[a], f = (h - origin[a]) / dir[a];
    if (n > f) std::swap(n, f);
    t0 = std::max(t0, n);
    t1 = std::min(t1, f);
    if (t0 > t1) return false;
  }
  return true;
}

SceneObject* createStaticBox(Engine& engine, const std::string& name, const Vec3& center, const Vec3& size) {
  SceneObject* o = engine.createObject(name);
  o->setPosition(center);
  o->addComponent<BoxCollider>()->size = size;
  return o;
}

}  // namespace gs
