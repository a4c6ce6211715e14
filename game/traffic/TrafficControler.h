#pragma once
// A kit car sleeps, frozen in place, except while the bus is inside its activation volume; then
// the AI car kit drives it round its circuit.
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/scene/scene.h"

class TrafficControler : public gs::Component {
  GS_COMPONENT(TrafficControler)
 public:
  static void reflect(gs::Reflector<TrafficControler>& r);

  void start() override;
  void onTriggerEnter(gs::SceneObject& other) override;
  void onTriggerExit(gs::SceneObject& other) override;
  bool awake() const { return awake_; }

 private:
  void ActiveNow();
  void SetValues(bool isActive);
  gs::Ref<gs::SceneObject> instance;
  std::vector<gs::Ref<gs::AudioSource>> audioSource;
  int busInside_ = 0;  // the bus's colliders inside the activation volume
  bool awake_ = true;
};
