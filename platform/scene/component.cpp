/*
 * Passes enabling, routines and delayed calls on to the engine, which keeps the lists and the
 * timing. The engine is reached through object_, so that has to be set before these are called.
 */
#include "platform/scene/component.h"

#include "platform/core/log.h"
#include "platform/scene/engine.h"

namespace gs {

Engine& Component::engine() const { return object_->engine(); }

void Component::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  engine().refreshComponent(this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyPending_ && object_->activeInHierarchy() && !object_->destroyPending();
}

// Takes the handle over from r. A routine that ends without waiting is destroyed here and is not
// handed to the engine.
void Component::startRoutine(Routine r) {
  Routine::Handle h = r.release();
  if (!h) return;
  h.resume();  // runs up to its first wait, as the caller expects
  if (h.done()) {
    h.destroy();
    return;
  }
  engine().addRoutine(this, h);
}

void Component::stopAllRoutines() { engine().stopRoutines(this); }

void Component::invoke(const std::string& handler, float delaySeconds) {
  engine().addInvoke(this, handler, delaySeconds, -1);
}

void Component::invokeRepeating(const std::string& handler, float delaySeconds, float rateSeconds) {
  // A rate of zero or less becomes -1, which the engine treats as a single call.
  engine().addInvoke(this, handler, delaySeconds, rateSeconds > 0 ? rateSeconds : -1);
}

void Component::cancelInvoke(const std::string& handler) { engine().cancelInvokes(this, &handler); }
void Component::cancelInvoke() { engine().cancelInvokes(this, nullptr); }
bool Component::isInvoking(const std::string& handler) const { return engine().hasInvoke(this, handler); }

}  // namespace gs
