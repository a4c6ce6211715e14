/*
 * Chooses the picture by giving one follow camera a new target or by swapping it for the cockpit
 * object. SetDefaultCam comes first, since it binds the bus, its "campos" children and the chase
 * distances that the other views read. The button advances camnum and ResetCamPosition applies it.
 * The door, passenger and turning views leave camnum alone, so ResetCamPosition can go back to the
 * player's choice.
 */
#include "game/camera/CameraController.h"

GS_REGISTER(CameraController)

namespace {

// The first component that also implements CameraSubject, found by a cast at run time; null for no
// bus or no such component, so callers must test it.
const CameraSubject* subjectOf(gs::SceneObject* bus) {
  if (!bus) return nullptr;
  for (const auto& c : bus->components())
    if (auto* s = dynamic_cast<const CameraSubject*>(c.get())) return s;
  return nullptr;
}

}  // namespace

void CameraController::reflect(gs::Reflector<CameraController>& r) {
  r.field("smooth", &CameraController::smooth)
      .field("campositions", &CameraController::campositions)
      .field("camnum", &CameraController::camnum)
      .handler("SetDefaultCam", &CameraController::SetDefaultCam)
      .handler("CamBtnClick", &CameraController::CamBtnClick)
      .handler("ResetCamPosition", &CameraController::ResetCamPosition)
      .handler("SetDoorCam", &CameraController::SetDoorCam)
      .handler("ReverseCam", &CameraController::ReverseCam)
      .handler("CamPosForPassengers", &CameraController::CamPosForPassengers)
      .handler("RotateCam", &CameraController::RotateCam)
      .handler("RotateCamAround", &CameraController::RotateCamAround)
      .handler("cambtnpressed", &CameraController::cambtnpressed)
      .handler("cambtnUnpressed", &CameraController::cambtnUnpressed);
}

gs::SceneObject* CameraController::view(int index) const {
  return campositions ? campositions->child(static_cast<size_t>(index)) : nullptr;
}

void CameraController::showFollow(bool followShown) {
  if (smooth) smooth->object().setActive(followShown);
  if (auto* cockpit = view(1)) cockpit->setActive(!followShown);
}

void CameraController::showDriverBody(bool body) {
  const CameraSubject* bus = subjectOf(player.get());
  if (!bus) return;
  if (auto* character = bus->driverBody()) character->setActive(body);
  if (auto* hands = bus->cockpitHands()) hands->setActive(!body);
}

// A null bus keeps the earlier binding. A bus without a CameraSubject keeps the distances already
// held, 15 and 5 at first.
void CameraController::SetDefaultCam(gs::SceneObject* bus) {
  if (!bus) return;
  player = bus;
  campositions = bus->findChild("campos");
  if (const CameraSubject* subject = subjectOf(bus)) {
    defaultDistance = subject->chaseDistance();
    defaultHeight = subject->chaseHeight();
  }
  if (smooth) {
    smooth->target = view(0);
    smooth->distance = defaultDistance;
    smooth->height = defaultHeight;
  }
  showDriverBody(true);
}

void CameraController::CamBtnClick() {
  int count = campositions ? static_cast<int>(campositions->childCount()) : 0;
  // Wraps at the last child: with five views 3 goes to 4, then 4 to 0. Without views count is 0,
  // the test fails and camnum stays at 0.
  camnum = camnum < count - 1 ? camnum + 1 : 0;
  gs::logf("cam num : ", camnum);
  ResetCamPosition();
}

void CameraController::ResetCamPosition() {
  doorView_ = false;
  // The cockpit leaves early because the follow camera is switched off; its target and distances
  // are set again when another view is applied.
  if (camnum == 1) {
    showFollow(false);
    showDriverBody(false);
    return;
  }
  if (smooth) {
    smooth->distance = defaultDistance;
    smooth->height = defaultHeight;
    smooth->target = view(camnum);
  }
  showFollow(true);
  showDriverBody(true);
}

void CameraController::SetDoorCam() {
  doorView_ = true;
  showFollow(true);
  if (smooth) {
    smooth->target = view(2);
    smooth->distance = defaultDistance;
    smooth->height = defaultHeight;
  }
  showDriverBody(true);
}

void CameraController::ReverseCam(bool isReverse) {
  reversedPivot_ = isReverse;
  // Sets the angle outright instead of adding to it, so repeated calls do not pile up.
  if (auto* pivot = view(0)) pivot->setLocalEulerDegrees({0, isReverse ? 180.0f : 0.0f, 0});
}

void CameraController::CamPosForPassengers(gs::SceneObject* obj) {
  if (smooth) smooth->target = obj;
}

void CameraController::RotateCam(gs::SceneObject* obj) {
  showFollow(true);
  if (obj) campositions = obj->findChild("campos");
  if (smooth) {
    smooth->target = view(4);
    smooth->distance = defaultDistance;
    smooth->height = defaultHeight;
  }
  rotatecam = true;
}

void CameraController::RotateCamAround() {
  // Scaled by the frame time, so the turn goes equally fast at any frame rate.
  if (auto* pivot = view(0)) pivot->rotateAround(gs::kUp, 35.0f * gs::Time::deltaTime());
}

void CameraController::update() {
  if (rotatecam) RotateCamAround();
}

void CameraController::cambtnpressed(gs::SceneObject* obj) {
  if (obj) obj->setLocalScale(gs::Vec3(0.8f));
}

void CameraController::cambtnUnpressed(gs::SceneObject* obj) {
  if (obj) obj->setLocalScale(gs::Vec3(1.0f));
}

// The order of the tests is the priority: turning hides the door view, and both hide camnum.
// "rear" needs view 0, as only that pivot is reversed. From index 5 on the child's own name
// serves.
std::string CameraController::viewName() const {
  if (rotatecam) return "turning";
  if (doorView_) return "door";
  if (camnum == 0 && reversedPivot_) return "rear";
  static const char* const kNames[] = {"chase", "cockpit", "door", "near", "top"};
  if (camnum >= 0 && camnum < 5) return kNames[camnum];
  const gs::SceneObject* v = view(camnum);
  return v ? v->name() : "chase";
}
