/*
 * Chooses the bus from the saved preference among this object's children, where the child index is
 * the vehicle number. At start it places that bus on the level's marker, then activates it and
 * passes it to the camera, controls and minimap. The static vehicleManager pointer gives other
 * code access to the running instance, and StopVehicle and PauseVehicleSounds act on whatever
 * selectedVehicle then holds.
 */
#include "game/play/VehicleManager.h"

#include "game/camera/CameraController.h"
#include "game/camera/MiniMap.h"
#include "game/play/GameControl.h"
#include "game/play/LevelManager.h"
#include "game/state/Keys.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/prefs.h"
#include "platform/vehicle/vehicle_sound.h"

GS_REGISTER(VehicleManager)

void VehicleManager::reflect(gs::Reflector<VehicleManager>& r) {
  r.field("levels", &VehicleManager::levels)
      .field("campos", &VehicleManager::campos)
      .field("controls", &VehicleManager::controls)
      .field("miniMap", &VehicleManager::miniMap)
      .field("selectedVehicle", &VehicleManager::selectedVehicle)
      .handler("StopVehicle", &VehicleManager::StopVehicle)
      .handler("PauseVehicleSounds", &VehicleManager::PauseVehicleSounds)
      .handler("NextVehicle", &VehicleManager::NextVehicle)
      .global("vNo", &vNo);
}

void VehicleManager::start() {
  vehicleManager = this;
  vehiclenum = gs::Prefs::getInt(Keys::vehicle);
  int buses = static_cast<int>(object().childCount());
  if (vehiclenum < 0 || vehiclenum >= buses) {
    // A saved bus the garage no longer has: take the first rather than index past the buses.
    gs::warnf("vehicle ", vehiclenum, " is not a bus of this game (0 to ", buses - 1, "); taking bus 0");
    vehiclenum = 0;
  }
  // Level numbers count from 1 and children from 0, so level 3 uses child 2; that child's own
  // first child gives the start position and rotation.
  gs::SceneObject* levelMarkers =
      levels ? levels->child(static_cast<size_t>(LevelManager::LevelNumber - 1)) : nullptr;
  busPosition = levelMarkers ? levelMarkers->child(0) : nullptr;
  selectedVehicle = object().child(static_cast<size_t>(vehiclenum));
  vNo = vehiclenum;
  gs::SceneObject* bus = selectedVehicle.get();
  if (!bus) return;
  // The pose is set before handOver, so the camera and controls receive a bus that already stands
  // at its marker.
  if (busPosition) {
    bus->setPosition(busPosition->position());
    bus->setRotation(busPosition->rotation());
  }
  handOver(bus);
  if (miniMap) miniMap->target = bus;
  selectedVehicleAudio = bus->findChild("Audio");
  if (gs::Prefs::getInt(Keys::sounds) == Keys::switchOff && selectedVehicleAudio)
    selectedVehicleAudio->setActive(false);
}

void VehicleManager::handOver(gs::SceneObject* bus) {
  bus->setActive(true);
  bus->setTag("Player");
  if (campos) campos->SetDefaultCam(bus);
  if (controls) controls->setDefaultControls(bus);
}

void VehicleManager::onDisable() {
  // Disabling the current manager destroys it, so it can't be switched off and on again.
  if (vehicleManager == this) gs::Engine::current().destroy(this);
}

void VehicleManager::onDestroy() {
  // The pointer is cleared only if it still names this object; a newer manager that has taken it
  // over stays registered.
  if (vehicleManager == this) vehicleManager = nullptr;
}

void VehicleManager::StopVehicle(bool isStop) {
  if (!selectedVehicle) return;
  if (auto* body = selectedVehicle->getComponent<gs::RigidBody>()) {
    body->isKinematic = isStop;
    if (isStop) {
      // Both velocities are cleared, so a bus released later doesn't resume its old motion.
      body->setVelocity({0, 0, 0});
      body->setAngularVelocity({0, 0, 0});
    }
  }
}

void VehicleManager::PauseVehicleSounds(bool isOn) {
  if (selectedVehicleAudio) selectedVehicleAudio->setActive(isOn);
  if (auto* s = selectedVehicle ? selectedVehicle->getComponent<gs::VehicleSound>() : nullptr)
    s->setEnabled(isOn);
}

void VehicleManager::NextVehicle() {
  int buses = static_cast<int>(object().childCount());
  if (buses == 0) return;
  // Wraps round: with 3 buses, index 2 is followed by 0. The zero check above also prevents a
  // modulo by zero.
  vehiclenum = (vehiclenum + 1) % buses;
  selectedVehicle = object().child(static_cast<size_t>(vehiclenum));
  handOver(selectedVehicle.get());
}
