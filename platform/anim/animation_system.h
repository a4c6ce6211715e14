#pragma once
// The animation service: each frame (scaled time) it advances every Animator and legacy clip,
// poses their rigs, then runs the IK pass of the animators that have it on.
#include "platform/scene/engine.h"

namespace gs {

class AnimationSystem : public Subsystem {
 public:
  explicit AnimationSystem(Engine& engine);
  ~AnimationSystem() override;
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  void animate(float dt) override;

 private:
  Engine& engine_;
};

}  // namespace gs
