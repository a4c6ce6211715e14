#pragma once
// A route car's trigger volume: the car waits, wheels still, while the bus is inside it.
#include "platform/scene/scene.h"

class TrafficCars : public gs::Component {
  GS_COMPONENT(TrafficCars)
 public:
  static void reflect(gs::Reflector<TrafficCars>& r);
  gs::Ref<gs::SceneObject> Tyres;  // every child carries rotateTyres

  void onTriggerEnter(gs::SceneObject& other) override;
  void onTriggerExit(gs::SceneObject& other) override;
  void onCollisionEnter(const gs::Collision& c) override;

 private:
  void spin(bool on);
};
