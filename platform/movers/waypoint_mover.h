#pragma once
// Moves its object along a polyline of waypoints at a walking speed, turning to face the way it
// goes, and runs the bound handlers of a waypoint on reaching it. The points may be written in the
// frame of another object (found by tag when the walk starts), so a path into a bus follows the bus
// wherever it parks.
#include <string>
#include <vector>

#include "platform/scene/reflect.h"

namespace gs {

class WaypointMover : public Component {
  GS_COMPONENT(WaypointMover)
 public:
  static void reflect(Reflector<WaypointMover>& r);
  std::vector<Vec3> points;     // in the frame's space (world when there is none)
  Ref<SceneObject> frame;       // the points' frame; replaced at each start by frameTag's object
  std::string frameTag;         // e.g. "Player": the object whose frame the points are in
  float speed = 1.4f;           // m/s of scaled game time
  int startPoint = 0;           // the first waypoint of the next start
  bool reverse = false;         // walk toward lower indices
  bool playOnStart = false;     // begin walking before the first frame
  std::vector<int> eventAt;     // waypoint index of each event below
  std::vector<Binding> events;  // run on arrival at eventAt[i]

  // Walks from where the object stands to startPoint, then on along the path.
  void begin();
  void stop() { moving_ = false; }
  void resume() { moving_ = current_ >= -1 && target_ >= 0; }
  bool moving() const { return moving_; }
  // The waypoint reached last (-1 before the first).
  int currentWaypoint() const { return current_; }
  Vec3 pointWorld(int i) const;

  void start() override;
  void update() override;

 private:
  void arrive();
  bool moving_ = false;
  int current_ = -1, target_ = -1;
};

}  // namespace gs
