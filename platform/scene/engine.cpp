/*
 * Keeps a tree of scene objects with their components and drives them through each frame in fixed
 * phases. A new component goes through refreshComponent, which makes its creation and enable calls
 * and queues its start; runPendingStarts empties that queue between the early phases. setLive
 * keeps the per-phase lists in step, and forEachLive walks them even while the calls it makes
 * change them. Destroy requests only mark and queue; flushDestroys carries them out at the end of
 * the frame or around a scene load. The queues hold Refs, so an entry whose target has already
 * gone is skipped.
 */
#include "platform/scene/engine.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "platform/core/log.h"

namespace gs {
namespace {
Engine* gCurrent = nullptr;
// Slack for time comparisons: sums of many small steps can land just short of the exact value,
// which would delay a step or a call by a whole frame.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// Engines nest like a stack: the new one becomes current and remembers the one before it, which
// the destructor puts back. The current clock has to move together with gCurrent.
Engine::Engine() : previous_(gCurrent) {
  gCurrent = this;
  setCurrentClock(&clock_);
}

Engine::~Engine() {
  // Objects go while the subsystems are still registered, so disable and destroy calls can still
  // look them up.
  clear();
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  // The hooks run over a copy, with the member already empty, so a subsystem that removes itself
  // in engineDestroyed does not change the vector being walked.
  auto subsystems = subsystems_;
  subsystems_.clear();
  for (auto* s : subsystems) s->engineDestroyed();
  // An engine that is not the current one leaves both globals alone, so the newer engine keeps its
  // clock.
  if (gCurrent == this) {
    gCurrent = previous_;
    setCurrentClock(previous_ ? &previous_->clock_ : nullptr);
  }
}

Engine& Engine::current() { return *gCurrent; }
bool Engine::hasCurrent() { return gCurrent != nullptr; }

void Engine::clear() {
  // A copy, because destroyObjects erases from roots_ while it reads the list it was given.
  std::vector<SceneObject*> all = roots_;
  destroyObjects(all);
}

// ---------------------------------------------------------------------------------------------
// Objects

SceneObject* Engine::createObject(const std::string& name, SceneObject* parent) {
  auto obj = std::make_unique<SceneObject>(*this, name);
  ++structureVersion_;
  SceneObject* raw = obj.get();
  // Order numbers only grow, so appending to the tag list below keeps it in scene order.
  raw->order_ = nextOrder_++;
  objects_.push_back(std::move(obj));
  raw->parent_ = parent;
  (parent ? parent->children_ : roots_).push_back(raw);
  raw->activeInHierarchy_ = raw->activeSelf_ && (!parent || parent->activeInHierarchy_);
  tagIndex_[raw->tag_].push_back(raw);
  return raw;
}

// The whole subtree is marked at once, so lookups by tag skip it for the rest of the frame, but
// only the top object is queued. Destroying a child after its parent returns early; destroying the
// child first queues both, and flushDestroys sorts that out.
void Engine::destroy(SceneObject* obj) {
  if (!obj || obj->destroyPending_) return;
  std::vector<SceneObject*> sub;
  collectSubtree(obj, sub);
  for (auto* o : sub) o->destroyPending_ = true;
  destroyQueue_.push_back(obj);
}

void Engine::destroy(Component* c) {
  if (!c || c->destroyPending_) return;
  c->destroyPending_ = true;
  componentDestroyQueue_.push_back(c);
}

void Engine::dontDestroyOnLoad(SceneObject* obj) {
  // The flag goes on the root because a scene load decides root by root what to keep; the whole
  // tree around obj survives with it.
  if (obj) obj->root()->persistent_ = true;
}

SceneObject* Engine::find(const std::string& path, bool includeInactive) const {
  // For "A/B/C" the root name is "A" and findChild gets "B/C". Without a slash, substr takes the
  // whole path. If a root of that name yields no usable hit, the search goes on to the next root
  // with the same name.
  size_t slash = path.find('/');
  std::string first = path.substr(0, slash);
  for (auto* r : roots_) {
    if (r->name_ != first || r->destroyPending_) continue;
    SceneObject* hit = slash == std::string::npos ? r : r->findChild(path.substr(slash + 1));
    if (hit && (includeInactive || hit->activeInHierarchy_)) return hit;
  }
  return nullptr;
}

const std::vector<SceneObject*>& Engine::tagList(const std::string& tag) const {
  static const std::vector<SceneObject*> none;
  // Repeated lookups of one tag skip the hash. The cached pointer sees later additions and
  // removals, since it points at the index's own vector.
  if (lastTagList_ && tag == lastTag_) return *lastTagList_;
  auto it = tagIndex_.find(tag);
  if (it == tagIndex_.end()) return none;  // not kept: the tag may be given out later
  lastTag_ = tag;
  lastTagList_ = &it->second;
  return it->second;
}

SceneObject* Engine::findWithTag(const std::string& tag) const {
  for (auto* o : tagList(tag))
    if (o->activeInHierarchy_ && !o->destroyPending_) return o;
  return nullptr;
}

std::vector<SceneObject*> Engine::findAllWithTag(const std::string& tag) const {
  std::vector<SceneObject*> out;
  for (auto* o : tagList(tag))
    if (o->activeInHierarchy_ && !o->destroyPending_) out.push_back(o);
  return out;
}

Component* Engine::findFirstActive(const std::string& typeName) const {
  // A registered class is answered from its list of live components, which setLive maintains. No
  // entry in classes_ means no component of the class has gone live yet. Other names fall through
  // to a scan of all components.
  if (const TypeInfo* type = ComponentRegistry::find(typeName)) {
    auto it = classes_.find(type);
    if (it == classes_.end()) return nullptr;
    for (auto* c : it->second.exact.items())
      if (c->isActiveAndEnabled()) return c;
    return nullptr;
  }
  for (auto* c : components_)
    if (c->type().name == typeName && c->isActiveAndEnabled()) return c;
  return nullptr;
}

std::vector<Component*> Engine::findAllActive(const std::string& typeName) const {
  std::vector<Component*> out;
  for (auto* c : components_)
    if (c->type().name == typeName && c->isActiveAndEnabled()) out.push_back(c);
  return out;
}

// Expects obj->tag_ to hold the new tag already. The object is inserted by order number, not
// appended, so findWithTag still returns the first in scene order: order 5 joining a list of 3, 7,
// 9 goes before 7.
void Engine::tagChanged(SceneObject* obj, const std::string& oldTag) {
  auto& old = tagIndex_[oldTag];
  old.erase(std::remove(old.begin(), old.end(), obj), old.end());
  auto& list = tagIndex_[obj->tag_];
  auto pos = std::upper_bound(list.begin(), list.end(), obj,
                              [](SceneObject* a, SceneObject* b) { return a->order_ < b->order_; });
  list.insert(pos, obj);
}

void Engine::collectSubtree(SceneObject* obj, std::vector<SceneObject*>& out) {
  out.push_back(obj);
  for (auto* ch : obj->children_) collectSubtree(ch, out);
}

// Destroys whole subtrees now: disable calls, then destroy calls, then the memory.
void Engine::destroyObjects(const std::vector<SceneObject*>& doomedRoots) {
  std::vector<SceneObject*> doomed;
  for (auto* r : doomedRoots) collectSubtree(r, doomed);
  if (doomed.empty()) return;
  ++structureVersion_;
  // Marked before any call runs, so refreshComponent cannot bring a doomed component back to life
  // when a callback touches it.
  for (auto* o : doomed) o->destroyPending_ = true;
  std::vector<Component*> comps;
  for (auto* o : doomed)
    for (auto& c : o->components_) comps.push_back(c.get());
  // Every disable call is made before the first destroy call, so no onDestroy runs while another
  // doomed component is still live.
  for (auto* c : comps)
    if (c->live_) {
      setLive(c, false);
      c->onDisable();
    }
  for (auto* c : comps)
    if (c->created_) c->onDestroy();
  // After onDestroy, so routines and invokes added by those calls are cancelled too, and before
  // the memory goes, because owners are matched through Refs that read empty afterwards.
  for (auto* c : comps) {
    stopRoutines(c);
    cancelInvokes(c, nullptr);
  }
  std::unordered_set<Component*> deadComps(comps.begin(), comps.end());
  std::erase_if(components_, [&](Component* c) { return deadComps.count(c) != 0; });
  std::unordered_set<SceneObject*> dead(doomed.begin(), doomed.end());
  for (auto* r : doomedRoots) {
    auto& list = r->parent_ ? r->parent_->children_ : roots_;
    // Only a surviving parent's list needs the erase; a doomed parent takes its child list with
    // it.
    if (!r->parent_ || !dead.count(r->parent_))
      list.erase(std::remove(list.begin(), list.end(), r), list.end());
  }
  // One pass over each tag's list (most objects share the default tag: a search per object
  // made clearing a town quadratic).
  std::unordered_set<std::string_view> tags;
  // These views point into the doomed objects' own tag strings, so the objects must not be freed
  // until the tag lists are done.
  for (auto* o : doomed) tags.insert(o->tag_);
  for (std::string_view t : tags) {
    auto it = tagIndex_.find(std::string(t));
    if (it != tagIndex_.end()) std::erase_if(it->second, [&](SceneObject* o) { return dead.count(o) != 0; });
  }
  // Frees the objects and the components they own; from here Refs to them read as empty.
  std::erase_if(objects_, [&](const std::unique_ptr<SceneObject>& o) { return dead.count(o.get()) != 0; });
}

void Engine::flushDestroys() {
  // Destroy calls may queue more destroys; settle them within this frame.
  for (int round = 0; round < 8 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()); ++round) {
    // The queue is taken out first, so requests made by the calls below collect in an empty one
    // and are handled next round.
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (auto& ref : comps) {
      Component* c = ref.get();
      if (!c) continue;
      if (c->live_) {
        setLive(c, false);
        c->onDisable();
      }
      if (c->created_) c->onDestroy();
      stopRoutines(c);
      cancelInvokes(c, nullptr);
      components_.erase(std::remove(components_.begin(), components_.end(), c), components_.end());
      ++structureVersion_;
      auto& own = c->object_->components_;
      std::erase_if(own, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    // Taken after the components, so objects queued by their onDestroy calls already go in this
    // round.
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    std::vector<SceneObject*> roots;
    for (auto& ref : objs)
      if (SceneObject* o = ref.get()) roots.push_back(o);
    // Skip objects whose ancestor is also queued.
    std::unordered_set<SceneObject*> queued(roots.begin(), roots.end());
    std::vector<SceneObject*> top;
    for (auto* o : roots) {
      bool under = false;
      // With A and A/B/C both queued, the walk up from C passes B and finds A, so only A is kept.
      // Passing both would collect C twice and run its destroy calls twice.
      for (SceneObject* a = o->parent_; a && !under; a = a->parent_) under = queued.count(a) != 0;
      if (!under) top.push_back(o);
    }
    destroyObjects(top);
  }
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void Engine::beginBatch() { ++batchDepth_; }

void Engine::endBatch() {
  // Only the outermost end goes on: at depth 2 the count drops to 1 and the components keep
  // waiting. An end without a begin is ignored.
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  // The depth is 0 by now, so components added by the calls below are refreshed at once instead of
  // joining this list.
  auto comps = std::move(batchComponents_);
  batchComponents_.clear();
  for (auto& ref : comps)
    if (Component* c = ref.get()) refreshComponent(c);
}

void Engine::onComponentAdded(Component* c) {
  ++structureVersion_;
  components_.push_back(c);
  // Sequence numbers follow creation order, which is the scene order that LiveList and forEachLive
  // rely on.
  c->seq_ = nextSeq_++;
  if (batchDepth_ > 0) {
    batchComponents_.push_back(c);
    return;
  }
  refreshComponent(c);
}

// Brings a component in line with its enabled flag and its object's state; calling it again
// without a change does nothing. During a batch it returns at once, and endBatch calls it for the
// components added meanwhile.
void Engine::refreshComponent(Component* c) {
  if (batchDepth_ > 0) return;
  SceneObject& o = *c->object_;
  auto objectLive = [&] { return o.activeInHierarchy_ && !o.destroyPending_ && !c->destroyPending_; };
  if (objectLive() && !c->created_) {
    c->created_ = true;
    c->onCreate();
  }
  // Evaluated afresh, since onCreate may have disabled or destroyed the component or its object.
  bool shouldLive = objectLive() && c->enabled_ && c->created_;
  if (shouldLive && !c->live_) {
    // The lists are updated before the callback, so onEnable already finds the component in typed
    // lookups. The live_ checks here and in the destroy paths mean setLive is called only on a
    // real change.
    setLive(c, true);
    c->onEnable();
    if (!c->started_ && !c->startQueued_) {
      c->startQueued_ = true;
      pendingStart_.push_back(c);
    }
  } else if (!shouldLive && c->live_) {
    setLive(c, false);
    c->onDisable();
  }
}

Engine::ClassEntry& Engine::classEntry(Component* c) const {
  ClassEntry& e = classes_[&c->type()];
  // The count works as a version: an entry worked out when 2 typed lists existed is redone once a
  // third is made. One component can answer for its class because accepts depends only on the
  // type.
  if (e.listsSeen == typedListCount_) return e;
  // A typed list was made since this class was last seen: ask each list once about it.
  e.lists.clear();
  // typedLists_ is indexed by type key, so slots of types not asked for yet are null.
  for (auto& t : typedLists_)
    if (t && t->accepts(c)) e.lists.push_back(t.get());
  e.listsSeen = typedListCount_;
  return e;
}

void Engine::fillTypedList(TypedList& t) const {
  // Raising the count makes each class entry ask again at its next change, which is how later
  // components reach the new list; the loop below adds those already live.
  ++typedListCount_;
  for (auto* c : components_)
    if (c->live_ && t.accepts(c)) t.list.insert(c);
}

void Engine::setLive(Component* c, bool live) {
  c->live_ = live;
  ClassEntry& known = classEntry(c);
  live ? known.exact.insert(c) : known.exact.erase(c);
  unsigned points = c->type().callPoints;
  for (auto [bit, list] :
       {std::pair{kCallsUpdate, &updateList_}, std::pair{kCallsLateUpdate, &lateUpdateList_},
        std::pair{kCallsPhysicsStep, &physicsStepList_}})
    if (points & bit) live ? list->insert(c) : list->erase(c);
  for (TypedList* t : known.lists) live ? t->list.insert(c) : t->list.erase(c);
}

void Engine::runPendingStarts() {
  // Repeats until nothing is queued, so a component created by a start call gets its own start in
  // the same pass.
  while (!pendingStart_.empty()) {
    auto list = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto& ref : list) {
      Component* c = ref.get();
      if (!c) continue;
      // Cleared even when start is not called: a component disabled before its turn is queued
      // again at its next enable.
      c->startQueued_ = false;
      if (c->live_ && !c->started_) {
        c->started_ = true;
        c->start();
      }
    }
  }
}

// Walks a list that the calls may change. Take sequence numbers 2, 5, 9 at index 1: if 5 disables
// itself or 2, index 1 now holds 9, so upperBound(5) gives 1 and 9 is neither skipped nor called
// twice. The number is read before the call, so the component need not be read after it.
// Components still waiting for their start are passed over.
template <typename Fn>
void Engine::forEachLive(const LiveList& list, Fn fn) {
  const auto& items = list.items();
  for (size_t i = 0; i < items.size();) {
    Component* c = items[i];
    uint64_t seq = c->seq_;
    if (c->started_ && !c->destroyPending_ && !c->object_->destroyPending_) fn(c);
    // The call may enable or disable others: go on from the next component in scene order.
    i = i < items.size() && items[i] == c ? i + 1 : list.upperBound(seq);
  }
}

// ---------------------------------------------------------------------------------------------
// Routines and invokes

void Engine::addRoutine(Component* owner, Routine::Handle h) { routines_.push_back({owner, h, false}); }

void Engine::stopRoutines(Component* owner) {
  // Only marked: runRoutines may be walking this vector, or be inside the very routine being
  // stopped.
  for (auto& r : routines_)
    if (r.owner == owner) r.cancelled = true;
}

size_t Engine::routineCount() const {
  size_t n = 0;
  for (auto& r : routines_)
    if (!r.cancelled) ++n;
  return n;
}

void Engine::runRoutines() {
  // Routines added during the pass wait for the next frame. Entries are reached by index because
  // adding one may move the vector.
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    if (routines_[i].cancelled) continue;
    Component* owner = routines_[i].owner.get();
    // An inactive object ends its routines for good; they do not resume on reactivation. A merely
    // disabled component is not checked here, so its routines go on.
    if (!owner || !owner->object_->activeInHierarchy_ || owner->destroyPending_ ||
        owner->object_->destroyPending_) {
      routines_[i].cancelled = true;
      continue;
    }
    Routine::Handle h = routines_[i].handle;
    auto& p = h.promise();
    // Waits in seconds follow scaled time, other waits count frames. A wakeAt of 2.0 is due at
    // 1.9999995, within the slack.
    bool due = p.waitingSeconds ? clock_.time + kTimeEpsilon >= p.wakeAt : clock_.frameCount >= p.wakeFrame;
    if (!due) continue;
    h.resume();
    if (h.done()) routines_[i].cancelled = true;
  }
  // Ended and stopped routines are destroyed here, never from inside themselves.
  std::erase_if(routines_, [](RoutineEntry& r) {
    if (!r.cancelled) return false;
    if (r.handle) r.handle.destroy();
    return true;
  });
}

void Engine::addInvoke(Component* owner, const std::string& name, double delay, double rate) {
  // A negative delay counts as zero. A rate of zero or less means a single call.
  invokes_.push_back({owner, name, clock_.time + std::max(0.0, delay), rate, false});
}

void Engine::cancelInvokes(Component* owner, const std::string* name) {
  // A null name cancels every invoke of the owner. Entries stay in place until runInvokes sweeps
  // them, since a handler may call this during its loop.
  for (auto& inv : invokes_)
    if (inv.owner == owner && (!name || inv.name == *name)) inv.cancelled = true;
}

bool Engine::hasInvoke(const Component* owner, const std::string& name) const {
  for (auto& inv : invokes_)
    if (!inv.cancelled && inv.owner.get() == owner && inv.name == name) return true;
  return false;
}

void Engine::runInvokes() {
  size_t n = invokes_.size();
  for (size_t i = 0; i < n; ++i) {
    if (invokes_[i].cancelled) continue;
    Component* owner = invokes_[i].owner.get();
    if (!owner) {
      invokes_[i].cancelled = true;
      continue;
    }
    if (clock_.time + kTimeEpsilon < invokes_[i].due) continue;
    // Copied because the handler may add invokes and so move the vector.
    std::string name = invokes_[i].name;
    // Settled before the call, so a single invoke no longer shows in hasInvoke inside its own
    // handler and can be added again there. The next due time builds on the old one, not on the
    // clock: due 1.0 at rate 0.5, called at 1.3, is next due at 1.5. Each entry is called at most
    // once a frame.
    if (invokes_[i].rate > 0)
      invokes_[i].due += invokes_[i].rate;
    else
      invokes_[i].cancelled = true;
    const HandlerInfo* h = owner->type().handler(name);
    if (!h || h->arg != ArgKind::None) {
      logWarning("invoke: " + owner->type().name + " has no handler " + name + " without argument");
      // Cancelled so that a repeating invoke warns once, not at every interval.
      invokes_[i].cancelled = true;
      continue;
    }
    h->call(*owner, HandlerArg{});
  }
  std::erase_if(invokes_, [](const Invoke& inv) { return inv.cancelled; });
}

// ---------------------------------------------------------------------------------------------
// Scenes and templates

void Engine::setScenes(std::vector<SceneSource> scenes) { scenes_ = std::move(scenes); }

// The index is checked only when the load happens. A negative one reads as no request, so it
// withdraws an earlier one.
void Engine::loadScene(int index) { requestedScene_ = index; }

void Engine::loadSceneNow(int index) {
  // Cleared before loading, so an older request is dropped while one made during the load is kept.
  requestedScene_ = -1;
  doLoadScene(index);
}

const std::string& Engine::activeSceneName() const {
  static const std::string none;
  return activeScene_ >= 0 && activeScene_ < static_cast<int>(scenes_.size()) ? scenes_[activeScene_].name
                                                                              : none;
}

void Engine::doLoadScene(int index) {
  // A bad index leaves the current scene as it is.
  if (index < 0 || index >= static_cast<int>(scenes_.size())) {
    logWarning("load scene: no scene at index " + std::to_string(index));
    return;
  }
  flushDestroys();
  std::vector<SceneObject*> doomed;
  for (auto* r : roots_)
    if (!r->persistent_) doomed.push_back(r);
  destroyObjects(doomed);
  // Settles destroys queued by the old scene's last calls before the subsystems hear that it is
  // gone.
  flushDestroys();
  for (auto* s : subsystems_) s->sceneUnloaded();
  // Set before building, so the builder and the lifecycle calls in endBatch already see the new
  // scene's name and index.
  activeScene_ = index;
  beginBatch();
  try {
    scenes_[index].build(*this);
  } catch (...) {
    // The builder may have thrown inside nested batches, so the depth is reset, not decremented;
    // left above zero, it would hold back the lifecycle calls of every later component.
    batchDepth_ = 0;
    batchComponents_.clear();
    throw;
  }
  endBatch();
  for (auto* s : subsystems_) s->sceneLoaded();
}

void Engine::registerTemplate(const std::string& name, TemplateBuilder build) {
  templates_[name] = std::move(build);
}

SceneObject* Engine::instantiate(const std::string& templateName, SceneObject* parent) {
  auto it = templates_.find(templateName);
  if (it == templates_.end()) {
    logWarning("instantiate: no template named " + templateName);
    return nullptr;
  }
  // On its own, the copy has had its creation and enable calls by the time this returns. Inside a
  // scene build or another batch they wait for the outermost end.
  beginBatch();
  SceneObject* obj = it->second(*this, parent);
  endBatch();
  return obj;
}

// ---------------------------------------------------------------------------------------------
// Frame loop

void Engine::addSubsystem(Subsystem* s) {
  subsystems_.push_back(s);
  // The cache also remembers types that were not found, so adding a subsystem must clear it as
  // well.
  subsystemCache_.clear();
}
void Engine::removeSubsystem(Subsystem* s) {
  subsystems_.erase(std::remove(subsystems_.begin(), subsystems_.end(), s), subsystems_.end());
  subsystemCache_.clear();
}

// Turns scaled frame time into whole fixed steps and carries the rest over: with a step of 0.02, a
// frame of 0.05 runs two steps and leaves 0.01.
void Engine::stepPhysics() {
  accumulator_ += clock_.deltaTime;
  const float saved = clock_.deltaTime;
  int steps = 0;
  while (accumulator_ + kTimeEpsilon >= clock_.fixedDeltaTime && steps < maxStepsPerFrame) {
    subsystemCache_.clear();
    // Code in a step reads the fixed step as its delta time. The frame's value returns before
    // pending starts run.
    clock_.deltaTime = clock_.fixedDeltaTime;
    forEachLive(physicsStepList_, [](Component* c) { c->physicsStep(); });
    for (auto* s : subsystems_) s->simulate(clock_.fixedDeltaTime);
    // Triggers and collisions are reported after the step, never from inside it.
    for (auto* s : subsystems_) s->afterStep();
    clock_.deltaTime = saved;
    accumulator_ -= clock_.fixedDeltaTime;
    ++steps;
    runPendingStarts();
  }
  // With a step of 0.02 and a limit of 5, a backlog of 0.2 runs 0.1 and drops the other 0.1; a
  // remainder under one step is kept.
  if (accumulator_ >= clock_.fixedDeltaTime) accumulator_ = 0;  // too far behind: drop the backlog
}

void Engine::frame(float unscaledDt) {
  // A negative time becomes 0, and a long stall counts as 0.1 s at most.
  unscaledDt = std::clamp(unscaledDt, 0.0f, 0.1f);
  clock_.frameCount++;
  clock_.unscaledDeltaTime = unscaledDt;
  clock_.unscaledTime += unscaledDt;
  // first-frame calls of a freshly loaded scene, before anything of this frame happens
  runPendingStarts();
  // input: devices and scripted input
  for (auto* s : subsystems_) s->input();
  // Components made by the hooks get their start before the next phase can call them.
  runPendingStarts();
  // UI pointer events: button handlers run
  for (auto* s : subsystems_) s->uiEvents();
  runPendingStarts();
  // scaled time advances here, so a pause pressed this frame already freezes physics
  clock_.deltaTime = unscaledDt * clock_.timeScale;
  // At a time scale of 0 this stands still, so waits in seconds and invokes stop, while waits in
  // frames go on.
  clock_.time += clock_.deltaTime;
  // physics: fixed steps of scaled time
  stepPhysics();
  // update
  forEachLive(updateList_, [](Component* c) { c->update(); });
  // timed routines, then due delayed calls
  runRoutines();
  // After the routines, so an invoke without delay added by a routine runs this frame; a routine
  // added by an invoke waits for the next.
  runInvokes();
  // animation and the IK pass
  for (auto* s : subsystems_) s->animate(clock_.deltaTime);
  // drawn poses between the last two physics steps, for the late updates (cameras) and the draw
  const float alpha = accumulator_ / clock_.fixedDeltaTime;
  // A backlog of 0.01 with a step of 0.02 gives an alpha of 0.5, halfway between the two poses.
  for (auto* s : subsystems_) s->beginPresent(alpha);
  // late update
  forEachLive(lateUpdateList_, [](Component* c) { c->lateUpdate(); });
  // render
  for (auto* s : subsystems_) s->render();
  // the simulated poses back before anything else reads them
  for (auto* s : subsystems_) s->endPresent();
  // deferred destroys, then a requested scene load
  flushDestroys();
  if (requestedScene_ >= 0) {
    int next = requestedScene_;
    // Cleared before the load, so a request made while the new scene is built stands for the next
    // frame.
    requestedScene_ = -1;
    doLoadScene(next);
  }
}

}  // namespace gs
