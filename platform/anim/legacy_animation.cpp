/*
 * Plays one named clip at a time without blending: play selects and rewinds it, and advance
 * samples it into a kept pose and applies that to the bones.
 */
#include "platform/anim/legacy_animation.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/scene/scene_object.h"

namespace gs {

GS_REGISTER(LegacyAnimation)

void LegacyAnimation::reflect(Reflector<LegacyAnimation>& r) {
  r.field("clip", &LegacyAnimation::clip)
      .field("playAutomatically", &LegacyAnimation::playAutomatically)
      .handler("play", static_cast<void (LegacyAnimation::*)()>(&LegacyAnimation::play))
      .handler("stop", &LegacyAnimation::stop);
}

bool LegacyAnimation::play(const std::string& name) {
  // Already playing it (walkers ask every frame): the library never drops a clip it had.
  if (playing_ && current_ == name) return true;
  if (!ClipLibrary::find(name)) {
    warnf("animation: no clip named \"", name, "\" on ", object().path());
    return false;
  }
  current_ = name;
  time_ = 0;
  playing_ = true;
  return true;
}

void LegacyAnimation::stop() { playing_ = false; }

void LegacyAnimation::onEnable() {
  if (playAutomatically && !clip.empty()) play(clip);
}

void LegacyAnimation::onDisable() { playing_ = false; }

void LegacyAnimation::advance(float dt) {
  if (!playing_) return;
  const AnimClip* c = clip_.get(current_);
  if (!c) {
    playing_ = false;
    return;
  }
  time_ += dt;
  float t = time_;
  // A looping 1 s clip at 2.5 s samples 0.5. Otherwise an overshoot is cut to the exact length,
  // and this call still applies that final pose.
  if (c->loop)
    t = std::fmod(time_, c->length);
  else if (time_ >= c->length)
    t = c->length, playing_ = false;  // holds its last pose
  // Entries left by an earlier clip would otherwise be applied again for bones this one does not
  // write.
  if (!c->replacesPose) pose_.clear();
  if (c->sample) c->sample(t, pose_);
  bones_.apply(object(), pose_);
}

}  // namespace gs
