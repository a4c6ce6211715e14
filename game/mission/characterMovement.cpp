/*
 * Each frame looks up the door object, steps the walker towards it and then casts a ray straight
 * ahead from eye height. A hit on an object tagged "Player" leads to pay, which hides the walker,
 * raises the passenger count shared through checkparking and adds the fare to the saved cash.
 */
#include "game/mission/characterMovement.h"

#include "game/mission/checkparking.h"
#include "game/state/Keys.h"
#include "platform/anim/legacy_animation.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/text.h"

GS_REGISTER(characterMovement)

void characterMovement::reflect(gs::Reflector<characterMovement>& r) {
  r.field("dollar", &characterMovement::dollar).field("cashtext", &characterMovement::cashtext);
}

void characterMovement::update() {
  temp = engine().findWithTag("door");
  if (auto* legacy = getComponent<gs::LegacyAnimation>()) legacy->play("Move_Walk225");
  if (temp) {
    gs::Vec3 at = object().position(), d = temp->position() - at;
    // Dropping the height keeps the walker on its own level; the last step also keeps at.y.
    d.y = 0;
    float left = glm::length(d);
    object().setPosition(left > kStep ? at + d * (kStep / left)
                                      : gs::Vec3(temp->position().x, at.y, temp->position().z));
  }
  gs::PhysicsWorld* world = gs::PhysicsWorld::get();
  gs::RaycastHit hit;
  gs::Vec3 eyes = object().position() + gs::Vec3(0, kEyes, 0);
  if (world && world->raycast(eyes, object().forward(), kReach, hit) && hit.object &&
      hit.object->compareTag("Player"))
    pay();
}

void characterMovement::pay() {
  object().setActive(false);
  checkparking::passengerloadcount += 1;
  if (auto* legacy = dollar ? dollar->getComponent<gs::LegacyAnimation>() : nullptr)
    if (!legacy->isPlaying()) legacy->play();
  int cash = gs::Prefs::getInt(Keys::cash) + kFare;
  gs::Prefs::setInt(Keys::cash, cash);
  if (cashtext) cashtext->text = std::to_string(cash);
}
