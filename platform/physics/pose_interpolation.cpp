#include "platform/physics/pose_interpolation.h"

#include <algorithm>

#include "platform/physics/rigid_body.h"

namespace gs {
namespace {

// Further than a body at 150 m/s goes in a 0.02 s step, or a turn of more than about 60°: a jump.
constexpr float kMaxStepMove = 3.0f;
constexpr float kMaxStepTurnDot = 0.86f;

bool samePose(const Vec3& p0, const Quat& q0, const Vec3& p1, const Quat& q1) {
  return glm::length(p0 - p1) < 1e-4f && std::abs(glm::dot(q0, q1)) > 1 - 1e-6f;
}

}  // namespace

PoseInterpolation::Track* PoseInterpolation::find(const RigidBody* b) {
  for (auto& t : tracks_)
    if (t.body == b) return &t;
  return nullptr;
}

void PoseInterpolation::stepped(const std::vector<RigidBody*>& bodies) {
  std::vector<Track> next;
  next.reserve(bodies.size());
  for (size_t i = 0; i < bodies.size(); ++i) {
    RigidBody* b = bodies[i];
    SceneObject& o = b->object();
    Track t;
    // Bodies keep their order, so the track is almost always at the same index.
    Track* old = i < tracks_.size() && tracks_[i].body == b ? &tracks_[i] : find(b);
    if (old && old->object == &o) t = *old;
    t.body = b;
    t.object = &o;
    Vec3 p = o.position();
    Quat q = o.rotation();
    bool far = glm::length(p - t.curPos) > kMaxStepMove || std::abs(glm::dot(q, t.curRot)) < kMaxStepTurnDot;
    t.prevPos = t.jumped || far ? p : t.curPos;
    t.prevRot = t.jumped || far ? q : t.curRot;
    t.curPos = p;
    t.curRot = q;
    t.jumped = false;
    next.push_back(t);
  }
  tracks_ = std::move(next);
}

void PoseInterpolation::jumped(const RigidBody* b) {
  if (Track* t = find(b)) t->jumped = true;
}

void PoseInterpolation::present(float alpha) {
  shown_.clear();
  alpha = std::clamp(alpha, 0.0f, 1.0f);
  for (const Track& t : tracks_) {
    SceneObject& o = *t.object;
    if (!t.body->inWorld() || !o.activeInHierarchy()) continue;
    // Moved by game code since the step (a placement, a kinematic car): its own pose is right.
    if (!samePose(o.position(), o.rotation(), t.curPos, t.curRot)) continue;
    if (samePose(t.prevPos, t.prevRot, t.curPos, t.curRot)) continue;
    Shown s{&o, o.localPosition(), o.localRotation(), {}, {}};
    s.drawnPos = t.prevPos + (t.curPos - t.prevPos) * alpha;
    s.drawnRot = glm::slerp(t.prevRot, t.curRot, alpha);
    o.setPose(s.drawnPos, s.drawnRot);
    s.drawnPos = o.position();
    s.drawnRot = o.rotation();
    shown_.push_back(s);
  }
}

void PoseInterpolation::restore() {
  for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
    SceneObject& o = *it->object;
    if (!samePose(o.position(), o.rotation(), it->drawnPos, it->drawnRot)) continue;
    o.setLocalPosition(it->localPos);
    o.setLocalRotation(it->localRot);
  }
  shown_.clear();
}

void PoseInterpolation::forget(const RigidBody* b) {
  // A body leaving between the draw's set-up and its end still gets its pose back in restore().
  std::erase_if(tracks_, [b](const Track& t) { return t.body == b; });
}

void PoseInterpolation::clear() {
  tracks_.clear();
  shown_.clear();
}

}  // namespace gs
