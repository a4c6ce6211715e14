#pragma once
// Clips played by name on an object (a barrier, a saluting soldier, a reward pop-up), without a
// state machine.
#include <string>

#include "platform/anim/clip.h"
#include "platform/scene/reflect.h"

namespace gs {

class LegacyAnimation : public Component {
  GS_COMPONENT(LegacyAnimation)

 public:
  static void reflect(Reflector<LegacyAnimation>& r);
  std::string clip;                // the default clip
  bool playAutomatically = false;  // plays the default clip when enabled

  // Plays a library clip from its start; one already playing goes on without rewinding.
  // False (with a log line) when the library has no such clip.
  bool play(const std::string& name);
  void play() { play(clip); }
  void stop();
  bool isPlaying() const { return playing_; }
  bool isPlaying(const std::string& name) const { return playing_ && name == current_; }
  // s into the playing clip.
  float time() const { return time_; }

  void onEnable() override;
  void onDisable() override;
  // Called by the animation system: advance by dt s and pose.
  void advance(float dt);

 private:
  std::string current_;
  float time_ = 0;
  bool playing_ = false;
  BoneMap bones_;
  ClipRef clip_;
  Pose pose_;  // kept from frame to frame for clips that replace it whole
};

}  // namespace gs
