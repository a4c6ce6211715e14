// The engine's lists of enabled components: what the per-frame passes call and what the services
// look up by type, kept in scene order through enables, disables, activation and destroys.
#include <gtest/gtest.h>

#include "tests/platform/scene/probe.h"

namespace gs::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Switches other objects on or off from its own update, then logs like a Probe.
class Switcher : public Probe {
  GS_COMPONENT(Switcher)
 public:
  std::vector<std::pair<SceneObject*, bool>> toSet;
  void update() override {
    Probe::update();
    for (auto [o, on] : toSet) o->setActive(on);
    toSet.clear();
  }
};
GS_REGISTER(Switcher)

// Only late update: the update pass never sees it.
class LateOnly : public Component {
  GS_COMPONENT(LateOnly)
 public:
  void lateUpdate() override { callLog().push_back(object().name() + ".late"); }
};
GS_REGISTER(LateOnly)

class Quiet : public Component {
  GS_COMPONENT(Quiet)
};
GS_REGISTER(Quiet)

class LiveListsTest : public ::testing::Test {
 protected:
  void SetUp() override { callLog().clear(); }
  template <typename T = Probe>
  T* add(const std::string& name, SceneObject* parent = nullptr) {
    return engine.createObject(name, parent)->addComponent<T>();
  }
  std::vector<std::string> namesOf(const std::vector<Probe*>& probes) {
    std::vector<std::string> out;
    for (auto* p : probes) out.push_back(p->object().name());
    return out;
  }
  Engine engine;
};

TEST_F(LiveListsTest, ClassesListOnlyTheCallPointsTheyOverride) {
  EXPECT_EQ(Probe::staticType().callPoints, unsigned(kCallsUpdate));
  EXPECT_EQ(LateOnly::staticType().callPoints, unsigned(kCallsLateUpdate));
  EXPECT_EQ(Quiet::staticType().callPoints, 0u);
  EXPECT_EQ(Switcher::staticType().callPoints, unsigned(kCallsUpdate)) << "an override in a base counts";
  TypeInfo handMade;
  EXPECT_EQ(handMade.callPoints, unsigned(kCallsAll));
}

// An object switched on during the update pass is called in the same pass when it comes later in
// scene order, and from the next frame when it comes earlier; one switched off is not called.
TEST_F(LiveListsTest, UpdatePassFollowsSceneOrderWhileObjectsAreSwitched) {
  auto* early = add("Early");
  auto* sw = add<Switcher>("Switch");
  auto* late = add("Late");
  auto* gone = add("Gone");
  add<LateOnly>("Tail");
  engine.frame(kFrame);
  early->object().setActive(false);
  late->object().setActive(false);
  callLog().clear();
  sw->toSet = {{&early->object(), true}, {&late->object(), true}, {&gone->object(), false}};
  engine.frame(kFrame);
  EXPECT_EQ(callLog(), (std::vector<std::string>{"Switch.update", "Early.enable", "Late.enable",
                                                 "Gone.disable", "Late.update", "Tail.late"}));
  callLog().clear();
  engine.frame(kFrame);
  EXPECT_EQ(callLog(),
            (std::vector<std::string>{"Early.update", "Switch.update", "Late.update", "Tail.late"}));
}

TEST_F(LiveListsTest, EnabledOfTypeTracksEnableActivationAndDestroyInSceneOrder) {
  auto* a = add("A");
  auto* holder = engine.createObject("Holder");
  auto* b = add<Switcher>("B", holder);  // a subclass counts as a Probe
  add<Quiet>("Q");
  auto* c = add("C");
  EXPECT_EQ(namesOf(engine.enabledOfType<Probe>()), (std::vector<std::string>{"A", "B", "C"}))
      << "a list made after its components were enabled starts with them";
  a->setEnabled(false);
  holder->setActive(false);
  EXPECT_EQ(namesOf(engine.enabledOfType<Probe>()), (std::vector<std::string>{"C"}));
  holder->setActive(true);
  a->setEnabled(true);
  EXPECT_EQ(namesOf(engine.enabledOfType<Probe>()), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(engine.enabledOfType<Switcher>(), (std::vector<Switcher*>{b}));
  engine.destroy(c);
  EXPECT_EQ(namesOf(engine.enabledOfType<Probe>()), (std::vector<std::string>{"A", "B"}))
      << "at once, not at frame end";
  engine.frame(kFrame);
  engine.destroy(&a->object());
  engine.frame(kFrame);
  EXPECT_EQ(engine.firstEnabledOfType<Probe>(), b);
  EXPECT_EQ(engine.findFirstActive("Probe"), nullptr) << "the switcher is not a Probe by name";
  EXPECT_EQ(engine.findFirstActive("Switcher"), b);
}

class ServiceA : public Subsystem {};
class ServiceB : public Subsystem {};

TEST_F(LiveListsTest, SubsystemLookupFollowsAddAndRemove) {
  ServiceA a;
  ServiceB b;
  EXPECT_EQ(engine.subsystem<ServiceA>(), nullptr);
  engine.addSubsystem(&a);
  engine.addSubsystem(&b);
  EXPECT_EQ(engine.subsystem<ServiceA>(), &a);
  EXPECT_EQ(engine.subsystem<ServiceB>(), &b);
  engine.removeSubsystem(&a);
  EXPECT_EQ(engine.subsystem<ServiceA>(), nullptr);
  engine.removeSubsystem(&b);
}

}  // namespace
}  // namespace gs::test
