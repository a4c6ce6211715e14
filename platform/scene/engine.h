#pragma once
// The engine: owns the scene objects, runs the frame loop in its fixed phase order, loads scenes
// by index, keeps persistent objects, stored templates and the tag index.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/scene/live_list.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"

namespace gs {

// A platform service that takes part in the frame (input, UI, physics, animation, render...).
// Each hook runs once per frame (simulate and afterStep once per fixed step), in registration order.
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void input() {}
  virtual void uiEvents() {}
  virtual void simulate(float /*fixedDt*/) {}
  virtual void afterStep() {}
  virtual void animate(float /*dt*/) {}
  virtual void render() {}
  // Around the late updates and the draw: alpha (0..1) is how far the clock has run into the next
  // fixed step, for drawing moving things between their last two steps; endPresent undoes it.
  virtual void beginPresent(float /*alpha*/) {}
  virtual void endPresent() {}
  // After the old scene's objects are gone and before the new scene is built.
  virtual void sceneUnloaded() {}
  // A scene load has built its objects and run their creation and enable calls.
  virtual void sceneLoaded() {}
  // The engine is being destroyed (its objects are already gone); drop every pointer to it.
  virtual void engineDestroyed() {}
};

struct SceneSource {
  std::string name;
  // Creates the scene's objects; wiring happens inside, lifecycle calls run after it returns.
  std::function<void(Engine&)> build;
};

using TemplateBuilder = std::function<SceneObject*(Engine&, SceneObject* parent)>;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  // The engine the game runs in (the most recently constructed live one).
  static Engine& current();
  static bool hasCurrent();

  // Objects. Created objects are roots unless a parent is given; they are active.
  SceneObject* createObject(const std::string& name, SceneObject* parent = nullptr);
  // Takes effect at the end of the frame (children too).
  void destroy(SceneObject* obj);
  void destroy(Component* c);
  void dontDestroyOnLoad(SceneObject* obj);
  const std::vector<SceneObject*>& roots() const { return roots_; }
  // A root path "A/B/C"; includeInactive finds inactive objects too.
  SceneObject* find(const std::string& path, bool includeInactive = false) const;
  // The first object with this tag that is active in the hierarchy, in scene order.
  SceneObject* findWithTag(const std::string& tag) const;
  std::vector<SceneObject*> findAllWithTag(const std::string& tag) const;
  // The first enabled component of a class on an active object, in scene order.
  Component* findFirstActive(const std::string& typeName) const;
  // Every enabled component of a class on an active object, in scene order.
  std::vector<Component*> findAllActive(const std::string& typeName) const;
  // Set-up code: every component is cast. Per-frame code uses enabledOfType below.
  template <typename T>
  T* findObjectOfType() const {
    for (auto* c : components_)
      if (auto* t = dynamic_cast<T*>(c); t && c->isActiveAndEnabled()) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> findObjectsOfType() const {
    std::vector<T*> out;
    for (auto* c : components_)
      if (auto* t = dynamic_cast<T*>(c); t && c->isActiveAndEnabled()) out.push_back(t);
    return out;
  }
  // The enabled components of class T (subclasses too) on active objects, in scene order. The
  // list is made on the first request and kept as components are enabled and disabled, so a
  // per-frame lookup costs the number of matches. Components being destroyed are left out.
  template <typename T>
  std::vector<T*> enabledOfType() const {
    std::vector<T*> out;
    for (Component* c : typedList<T>().items())
      if (!c->destroyPending_ && !c->object_->destroyPending_) out.push_back(static_cast<T*>(c));
    return out;
  }
  template <typename T>
  T* firstEnabledOfType() const {
    for (Component* c : typedList<T>().items())
      if (!c->destroyPending_ && !c->object_->destroyPending_) return static_cast<T*>(c);
    return nullptr;
  }
  size_t objectCount() const { return objects_.size(); }
  size_t componentCount() const { return components_.size(); }
  // Changes whenever an object or component is made or goes, or an object changes parent: what
  // is worked out once about a subtree holds while it stays the same.
  uint64_t structureVersion() const { return structureVersion_; }

  // Building in a batch: objects and components made inside get their creation, enable and start
  // calls only when the outermost batch ends (after wiring), in scene order.
  void beginBatch();
  void endBatch();

  // Scenes.
  void setScenes(std::vector<SceneSource> scenes);
  size_t sceneCount() const { return scenes_.size(); }
  // Requests a load at the end of the frame; a later request in the same frame wins.
  void loadScene(int index);
  // Loads at once (the runner's first scene; tests).
  void loadSceneNow(int index);
  int activeSceneIndex() const { return activeScene_; }
  const std::string& activeSceneName() const;

  // Stored templates, copied into the scene on request.
  void registerTemplate(const std::string& name, TemplateBuilder build);
  bool hasTemplate(const std::string& name) const { return templates_.count(name) != 0; }
  SceneObject* instantiate(const std::string& templateName, SceneObject* parent = nullptr);

  // Frame loop.
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  // Runs one frame of unscaledDt real seconds (clamped to 0.1 s).
  void frame(float unscaledDt);
  // Scaled seconds not yet stepped by physics (under one fixed step); a replay that starts a
  // level again sets it back with the clock, so its steps fall on the same frames.
  double stepBacklog() const { return accumulator_; }
  void setStepBacklog(double seconds) { accumulator_ = seconds; }
  void addSubsystem(Subsystem* s);
  void removeSubsystem(Subsystem* s);
  // Looked up once per type and kept until the set of subsystems changes.
  template <typename T>
  T* subsystem() const {
    size_t key = detail::typeKey<T>();
    if (key >= subsystemCache_.size()) subsystemCache_.resize(key + 1);
    SubsystemSlot& slot = subsystemCache_[key];
    if (!slot.known) {
      slot.known = true;
      slot.ptr = nullptr;
      for (auto* s : subsystems_)
        if (auto* t = dynamic_cast<T*>(s)) {
          slot.ptr = t;
          break;
        }
    }
    return static_cast<T*>(slot.ptr);
  }
  // At most this many fixed steps per frame; the rest of the backlog is dropped.
  int maxStepsPerFrame = 5;
  // The global listener volume 0..1 (audio reads it).
  float listenerVolume = 1;
  // Asked to quit (the exit dialog's yes); the runner ends the loop.
  bool quitRequested = false;

  // Routine and invoke bookkeeping, used by Component.
  void addRoutine(Component* owner, Routine::Handle h);
  void stopRoutines(Component* owner);
  struct InvokeEntry;
  void addInvoke(Component* owner, const std::string& name, double delay, double rate);
  void cancelInvokes(Component* owner, const std::string* name);
  bool hasInvoke(const Component* owner, const std::string& name) const;
  size_t routineCount() const;

  // Destroys every object now, kept ones too (call before tearing down subsystems).
  void clear();

  // Lifecycle bookkeeping, used by SceneObject and Component.
  void onComponentAdded(Component* c);
  void refreshComponent(Component* c);
  void tagChanged(SceneObject* obj, const std::string& oldTag);

 private:
  uint64_t structureVersion_ = 0;
  struct RoutineEntry {
    Ref<Component> owner;
    Routine::Handle handle;
    bool cancelled = false;
  };
  struct Invoke {
    Ref<Component> owner;
    std::string name;
    double due = 0;
    double rate = -1;
    bool cancelled = false;
  };
  // Enabled components of one C++ class and its subclasses.
  struct TypedList {
    LiveList list;
    bool (*accepts)(Component*) = nullptr;
  };
  // What the engine knows per component class: its enabled components, and which typed lists
  // take it (worked out once per class).
  struct ClassEntry {
    LiveList exact;
    std::vector<TypedList*> lists;
    size_t listsSeen = 0;  // typed lists made when `lists` was worked out
  };
  struct SubsystemSlot {
    bool known = false;
    void* ptr = nullptr;
  };
  template <typename T>
  const LiveList& typedList() const {
    size_t key = detail::typeKey<T>();
    if (key >= typedLists_.size()) typedLists_.resize(key + 1);
    if (!typedLists_[key]) {
      typedLists_[key] = std::make_unique<TypedList>();
      typedLists_[key]->accepts = [](Component* c) { return dynamic_cast<T*>(c) != nullptr; };
      fillTypedList(*typedLists_[key]);
    }
    return typedLists_[key]->list;
  }
  void fillTypedList(TypedList& t) const;
  ClassEntry& classEntry(Component* c) const;
  // Sets live_ and keeps every list of live components in step.
  void setLive(Component* c, bool live);
  void runPendingStarts();
  void stepPhysics();
  void runRoutines();
  void runInvokes();
  void flushDestroys();
  void doLoadScene(int index);
  void destroyObjects(const std::vector<SceneObject*>& doomedRoots);
  void collectSubtree(SceneObject* obj, std::vector<SceneObject*>& out);
  template <typename Fn>
  void forEachLive(const LiveList& list, Fn fn);

  Clock clock_;
  double accumulator_ = 0;
  uint64_t nextOrder_ = 1;
  int batchDepth_ = 0;
  std::vector<Ref<Component>> batchComponents_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<SceneObject*> roots_;
  std::vector<Component*> components_;
  uint64_t nextSeq_ = 1;
  LiveList updateList_, lateUpdateList_, physicsStepList_;
  mutable std::vector<std::unique_ptr<TypedList>> typedLists_;
  mutable size_t typedListCount_ = 0;
  mutable std::unordered_map<const TypeInfo*, ClassEntry> classes_;
  mutable std::vector<SubsystemSlot> subsystemCache_;
  std::vector<Ref<Component>> pendingStart_;
  std::unordered_map<std::string, std::vector<SceneObject*>> tagIndex_;  // looked up every frame
  // The last tag looked up and its list: most frames ask for the same one ("Player") many times.
  // A tag's list is never removed from the index (nor moved: its node stays put), so it stays valid.
  const std::vector<SceneObject*>& tagList(const std::string& tag) const;
  mutable std::string lastTag_;
  mutable const std::vector<SceneObject*>* lastTagList_ = nullptr;
  std::vector<Ref<SceneObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  std::vector<RoutineEntry> routines_;
  std::vector<Invoke> invokes_;
  std::vector<SceneSource> scenes_;
  std::map<std::string, TemplateBuilder> templates_;
  std::vector<Subsystem*> subsystems_;
  int activeScene_ = -1;
  int requestedScene_ = -1;
  Engine* previous_ = nullptr;
  friend class SceneObject;
};

}  // namespace gs
