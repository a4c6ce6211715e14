/*
 * Runs the animation step for the engine it is registered with from construction to destruction.
 * Clocks and poses come first for the enabled animators, then IK, because IK bends the bones from
 * where the clips have just put them.
 */
#include "platform/anim/animation_system.h"

#include "platform/anim/animator.h"
#include "platform/anim/legacy_animation.h"

namespace gs {

AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine) { engine_.addSubsystem(this); }

AnimationSystem::~AnimationSystem() { engine_.removeSubsystem(this); }

void AnimationSystem::animate(float dt) {
  for (LegacyAnimation* l : engine_.enabledOfType<LegacyAnimation>()) l->advance(dt);
  std::vector<Animator*> animators = engine_.enabledOfType<Animator>();
  for (Animator* a : animators) {
    a->advance(dt);
    a->applyPose();
  }
  for (Animator* a : animators) {
    // Checked again here, as an earlier animator's onIK may have switched this one off.
    if (!a->ikPass || !a->isActiveAndEnabled()) continue;
    a->beginIK();
    // The components' onIK may do anything, so each is checked again before its call.
    std::vector<Ref<Component>> parts;
    for (auto& c : a->object().components()) parts.push_back(c.get());
    for (auto& ref : parts)
      if (Component* c = ref.get(); c && c->isActiveAndEnabled()) c->onIK();
    a->solveIK();
  }
}

}  // namespace gs
