#include "game/traffic/rotateTyres.h"

#include "platform/anim/animation_system.h"
#include "platform/movers/route_mover.h"
#include "platform/time/time.h"

GS_REGISTER(rotateTyres)

void rotateTyres::reflect(gs::Reflector<rotateTyres>& r) {
  r.field("speed", &rotateTyres::speed).field("isRotate", &rotateTyres::isRotate);
}

// The wheel is the car's grandchild (Car/Tyres/Wheel).
void rotateTyres::start() {
  // Only the picture shows a wheel's turn (nothing in the game reads it): while nothing is drawn
  // (headless) the wheels are left as they stand, like the rigs only the picture shows.
  auto* anim = engine().subsystem<gs::AnimationSystem>();
  unseen_ = anim && anim->drawing() == gs::AnimationSystem::Drawing::None;
  for (gs::SceneObject* o = object().parent(); o && !mover_; o = o->parent())
    mover_ = o->getComponent<gs::RouteMover>();
}

// Scaled by game time, so wheels stand still in pause and turn alike at any frame rate.
void rotateTyres::update() {
  if (unseen_ || !isRotate || (mover_ && mover_->currentSpeed() <= 0)) return;
  float degrees = speed * gs::Time::deltaTime() * 60.0f;
  if (degrees != stepDegrees_) {
    stepDegrees_ = degrees;
    step_ = gs::eulerDegrees({degrees, 0, 0});
  }
  object().setLocalRotation(object().localRotation() * step_);
}
