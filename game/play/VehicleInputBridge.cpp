/*
 * Carries driver input from the frame loop to the physics loop. The per-frame update stores tilt
 * or wheel steering in steerInput and latches a reset key press. The physics step may replace the
 * steering with the keyboard's, maps the pedals to throttle and brake, hands all four inputs to
 * the vehicle and then serves the latched reset. The stuck timer advances only in the physics
 * step, while canReset reads it from both loops.
 */
#include "game/play/VehicleInputBridge.h"

#include <algorithm>
#include <cmath>

#include "game/state/Constants.h"
#include "game/state/Keys.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"

GS_REGISTER(VehicleInputBridge)

namespace {
#if defined(__ANDROID__)
constexpr bool kKeyboardSteering = false;  // phones steer by tilt, wheel or buttons only
#else
constexpr bool kKeyboardSteering = true;
#endif
}  // namespace

void VehicleInputBridge::reflect(gs::Reflector<VehicleInputBridge>& r) {
  r.field("target", &VehicleInputBridge::target)
      .field("continuousForwardAndReverse", &VehicleInputBridge::continuousForwardAndReverse)
      .field("steeringAxis", &VehicleInputBridge::steeringAxis)
      .field("resetKey", &VehicleInputBridge::resetKey)
      .field("steerInput", &VehicleInputBridge::steerInput)
      .field("forwardInput", &VehicleInputBridge::forwardInput)
      .field("reverseInput", &VehicleInputBridge::reverseInput)
      .field("handbrakeInput", &VehicleInputBridge::handbrakeInput)
      .field("steeringWheel", &VehicleInputBridge::steeringWheel);
}

void VehicleInputBridge::onEnable() {
  if (!target) target = getComponent<gs::VehiclePhysics>();
}

void VehicleInputBridge::update() {
  if (!target) return;
  gs::Input& in = gs::Input::get();
  if (Constants::tiltcontrol)
    steerInput = in.acceleration().x * Keys::savedTiltSens();
  else if (Constants::steercontrol && steeringWheel)
    steerInput = steeringWheel->GetClampedValue();
  if (in.keyDown(resetKey)) {
    if (canReset()) {
      resetRequested = true;
    } else {
      // Unscaled time lets the notice expire even when game time is slowed or stopped; pressing
      // again restarts the period.
      noticeUntil_ = gs::Time::unscaledTime() + resetNoticeSeconds;
      showResetNotice(true);
    }
  }
  if (noticeUntil_ >= 0 && gs::Time::unscaledTime() >= noticeUntil_) {
    noticeUntil_ = -1;
    showResetNotice(false);
  }
}

// At speed the keys turn the wheel slower and not as far, as the wheel widget and tilt already
// do: full lock in 0.3 s standing, at 60 km/h and more 45 % of it, reached over 0.9 s.
float VehicleInputBridge::keyboardSteer(float current, float axis, float kmh, float dt) {
  // Blend factor: 0 up to 10 km/h, 1 from 60 km/h. At 35 km/h it is 0.5, so full axis aims for
  // 0.725 and the rate is dt / 0.6, about 0.033 for a 0.02 s step.
  float t = std::clamp((std::abs(kmh) - kKeysFullLockKmh) / (kKeysSlowKmh - kKeysFullLockKmh), 0.0f, 1.0f);
  float target = axis * gs::lerpf(1.0f, kKeysLockAtSpeed, t);
  if (t == 0) return target;
  float rate = dt / gs::lerpf(0.3f, 0.9f, t);
  if (std::abs(target) < std::abs(current)) rate *= 3;  // back towards the centre faster
  return current + std::clamp(target - current, -rate, rate);
}

bool VehicleInputBridge::canReset() const {
  const gs::VehiclePhysics* v = target.get();
  if (!v) return false;
  // The dot product of two unit up vectors is the cosine of the tilt, so one test covers roll and
  // pitch alike.
  const bool tipped = glm::dot(v->object().up(), gs::kUp) < std::cos(glm::radians(45.0f));
  return tipped || stuckFor_ >= kStuckSeconds;
}

void VehicleInputBridge::showResetNotice(bool on) {
  if (gs::SceneObject* notice = engine().find(resetNoticePath, true)) notice->setActive(on);
}

VehicleInputBridge::Pedals VehicleInputBridge::pedals(bool continuous, float forward, float reverse,
                                                      float speed, bool ctrlHeld) {
  if (!continuous) return ctrlHeld ? Pedals{-reverse, 0} : Pedals{forward, reverse};
  if (speed > 0.1f) return {forward, reverse};
  // Reverse is tested before forward, so with both pedals down at a standstill the bus backs up.
  if (reverse > 0.1f) return {-reverse, 0};
  // Rolling backwards, the accelerator brakes first: at -2 m/s forward 1 gives brake 1, and from
  // -0.1 m/s upwards it gives throttle 1.
  if (forward > 0.1f) return speed < -0.1f ? Pedals{0, forward} : Pedals{forward, 0};
  return {0, 0};
}

void VehicleInputBridge::physicsStep() {
  gs::VehiclePhysics* v = target.get();
  if (!v) return;
  gs::Input& in = gs::Input::get();
  // Keyboard steering only while a key or stick is held, so it never zeroes the wheel's or the
  // steering buttons' input.
  if (kKeyboardSteering && !Constants::tiltcontrol) {
    float axis = std::clamp(in.axis(steeringAxis), -1.0f, 1.0f);
    if (axis != 0)
      steerInput = keyboardSteer(steerInput, axis, v->forwardSpeed() * 3.6f, gs::Time::fixedDeltaTime());
  }
  bool ctrl = in.key("Left Ctrl") || in.key("Right Ctrl");
  Pedals p = pedals(continuousForwardAndReverse, forwardInput, reverseInput, v->forwardSpeed(), ctrl);
  // Tilt times its sensitivity can exceed full lock, so the range is enforced here for every
  // source.
  steerInput = std::clamp(steerInput, -1.0f, 1.0f);
  v->setInputs(steerInput, p.throttle, p.brake, handbrakeInput);
  // Reverse throttle is negative and counts as pushing too; a single step without throttle or at 1
  // km/h restarts the count.
  const bool pushing = p.throttle != 0 && std::abs(v->forwardSpeed()) < 1 / 3.6f;
  stuckFor_ = pushing ? stuckFor_ + gs::Time::fixedDeltaTime() : 0;
  if (resetRequested) {
    // Asked again because the bus may have moved since the key press; the request is dropped
    // either way, so it can't fire later.
    if (canReset()) v->reset();
    resetRequested = false;
    stuckFor_ = 0;
  }
}
