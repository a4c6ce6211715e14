/*
 * Walks an object from waypoint to waypoint in straight lines. begin() picks the first target,
 * update() steps towards it, and arrive() chooses the next one and runs the bound events, until
 * the index leaves the list and the walk ends.
 */
#include "platform/movers/waypoint_mover.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/scene/engine.h"
#include "platform/time/time.h"

namespace gs {

void WaypointMover::reflect(Reflector<WaypointMover>& r) {
  r.field("points", &WaypointMover::points)
      .field("frame", &WaypointMover::frame)
      .field("frameTag", &WaypointMover::frameTag)
      .field("speed", &WaypointMover::speed)
      .field("startPoint", &WaypointMover::startPoint)
      .field("reverse", &WaypointMover::reverse)
      .field("playOnStart", &WaypointMover::playOnStart)
      .field("eventAt", &WaypointMover::eventAt)
      .field("events", &WaypointMover::events)
      .handler("begin", &WaypointMover::begin)
      .handler("stop", &WaypointMover::stop)
      .handler("resume", &WaypointMover::resume);
}

void WaypointMover::start() {
  if (playOnStart) begin();
}

Vec3 WaypointMover::pointWorld(int i) const {
  const Vec3& p = points[static_cast<size_t>(i)];
  // Converted afresh on each call, so the target moves along with its frame in mid-walk.
  return frame ? frame->transformPoint(p) : p;
}

void WaypointMover::begin() {
  // If no object has the tag, the frame already set is kept.
  if (!frameTag.empty())
    if (SceneObject* f = engine().findWithTag(frameTag)) frame = f;
  current_ = -1;
  target_ = startPoint;
  moving_ = target_ >= 0 && target_ < static_cast<int>(points.size());
  // With no target, resume() cannot set the mover going after a bad startPoint.
  if (!moving_) target_ = -1;
}

void WaypointMover::update() {
  if (!moving_ || target_ < 0) return;
  float step = speed * Time::deltaTime();
  Vec3 at = object().position(), to = pointWorld(target_);
  Vec3 flat{to.x - at.x, 0, to.z - at.z};
  // quatLookAt points -Z along its direction, so the negation makes +Z face the way of travel. The
  // length test avoids normalising a zero vector when the target is straight above or below.
  if (glm::length(flat) > 1e-3f) object().setRotation(glm::quatLookAt(-glm::normalize(flat), kUp));
  Vec3 d = to - at;
  float left = glm::length(d);
  if (left > step) {
    object().setPosition(at + d * (step / left));
    return;
  }
  // Lands exactly on the waypoint and drops the rest of the step, so an update reaches at most one
  // waypoint and skips no events.
  object().setPosition(to);
  arrive();
}

void WaypointMover::arrive() {
  current_ = target_;
  int next = current_ + (reverse ? -1 : 1);
  target_ = next >= 0 && next < static_cast<int>(points.size()) ? next : -1;
  if (target_ < 0) moving_ = false;
  // A handler may stop, disable or restart the mover; it has the last word.
  for (size_t i = 0; i < events.size() && i < eventAt.size(); ++i)
    if (eventAt[i] == current_) invokeBinding(events[i]);
}

GS_REGISTER(WaypointMover)

}  // namespace gs
