#include "platform/anim/animation_system.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/animator.h"
#include "platform/anim/legacy_animation.h"
#include "platform/render/camera.h"
#include "platform/render/render_math.h"

namespace gs {

AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine) { engine_.addSubsystem(this); }

AnimationSystem::~AnimationSystem() { engine_.removeSubsystem(this); }

int AnimationSystem::frameStride(float metres) {
  if (metres < 30) return 1;
  if (metres < 60) return 2;
  if (metres < 120) return 4;
  return 8;
}

// The cameras this frame that can show a rig: the window's and the perspective texture
// cameras (mirrors, the rear view); the minimap's top-down view leaves rigs a few pixels tall.
void AnimationSystem::collectViews() {
  views_.clear();
  for (const Camera* c : engine_.enabledOfType<Camera>()) {
    const bool texture = c->renderTargetId >= 0;
    if ((texture && c->orthographic) || !c->object().activeInHierarchy()) continue;
    const float aspect = texture ? static_cast<float>(c->renderTargetWidth) /
                                       static_cast<float>(std::max(c->renderTargetHeight, 1))
                                 : aspect_ * (c->viewport.w > 0 ? c->viewport.z / c->viewport.w : 1.0f);
    View v;
    v.planes = frustumFromMatrix(c->projectionMatrix(aspect) * c->viewMatrix()).planes;
    v.eye = c->object().position();
    views_.push_back(v);
  }
}

bool AnimationSystem::wantsPose(Animator& a, int64_t frame) {
  if (drawing_ == Drawing::All || !a.onlyDrawnBelow()) return true;
  if (drawing_ == Drawing::None) return false;
  // A rig is a couple of metres across round its object; the margin covers a frame's movement.
  constexpr float kReach = 3.0f;
  const Vec3 at = a.object().position();
  float nearest = -1;
  for (const View& v : views_) {
    bool inside = true;
    for (const Vec4& p : v.planes)
      if (glm::dot(Vec3(p), at) + p.w < -kReach) {
        inside = false;
        break;
      }
    if (!inside) continue;
    const float d = glm::length(at - v.eye);
    if (nearest < 0 || d < nearest) nearest = d;
  }
  if (nearest < 0) return false;
  const int stride = frameStride(nearest);
  // Spread over the frames, and never longer than the stride since the last pose (a rig coming
  // into view is posed at once).
  return stride == 1 || (frame + a.poseSlot()) % stride == 0 || frame - a.posedAt() >= stride;
}

void AnimationSystem::animate(float dt) {
  for (LegacyAnimation* l : engine_.enabledOfType<LegacyAnimation>()) l->advance(dt);
  std::vector<Animator*> animators = engine_.enabledOfType<Animator>();
  if (drawing_ == Drawing::Cameras) collectViews();
  const int64_t frame = engine_.clock().frameCount;
  posed_ = resting_ = 0;
  std::vector<char> posed(animators.size(), 0);
  for (size_t i = 0; i < animators.size(); ++i) {
    Animator* a = animators[i];
    a->advance(dt);
    if (!wantsPose(*a, frame)) {
      ++resting_;
      continue;
    }
    a->applyPose();
    a->markPosed(frame);
    posed[i] = 1;
    ++posed_;
  }
  for (size_t i = 0; i < animators.size(); ++i) {
    Animator* a = animators[i];
    if (!a->ikPass || !a->isActiveAndEnabled()) continue;
    a->beginIK();
    // The components' onIK may do anything, so each is checked again before its call.
    std::vector<Ref<Component>> parts;
    for (auto& c : a->object().components()) parts.push_back(c.get());
    for (auto& ref : parts)
      if (Component* c = ref.get(); c && c->isActiveAndEnabled()) c->onIK();
    if (posed[i]) a->solveIK();
  }
}

}  // namespace gs
