#pragma once
// A component for engine tests: records its call points into a shared log and carries one field
// of every kind the scene files can wire.
#include <string>
#include <vector>

#include "platform/scene/scene.h"

namespace gs::test {

inline std::vector<std::string>& callLog() {
  static std::vector<std::string> log;
  return log;
}

class Probe : public Component {
  GS_COMPONENT(Probe)
 public:
  static void reflect(Reflector<Probe>& r);
  int count = 0;
  float speed = 0;
  bool flag = false;
  std::string label;
  Vec3 offset{0};
  Ref<SceneObject> target;
  Ref<Probe> peer;
  std::vector<int> levels;
  std::vector<Ref<SceneObject>> stops;
  std::vector<Binding> onClick;
  int ticks = 0;
  int lastArg = 0;

  void onCreate() override { note("create"); }
  void onEnable() override { note("enable"); }
  void onDisable() override { note("disable"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void onDestroy() override { note("destroy"); }
  void Tick() { ++ticks; }
  void Take(int v) { lastArg = v; }

 private:
  void note(const std::string& what) { callLog().push_back(object().name() + "." + what); }
};

}  // namespace gs::test
