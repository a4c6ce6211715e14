#pragma once
// Drawn poses between physics steps. The physics runs at its fixed 50 Hz and the frames at whatever
// the display gives, so a body drawn at its last step's pose stands still one frame in a few.
// Between the frame's updates and its draw each body is shown at its pose interpolated between
// the last two steps; after the draw the simulated pose is put back bit for bit, so the
// simulation, its hashes and replays never see the drawn pose.
#include <vector>

#include "platform/core/math.h"

namespace gs {

class RigidBody;
class SceneObject;

class PoseInterpolation {
 public:
  // After each step's poses were written back: the step before becomes the previous pose. A body
  // the game placed in this step (jumped), or one that moved further than any body can in a step,
  // starts again from where it is.
  void stepped(const std::vector<RigidBody*>& bodies);
  // A body the game code moved between steps: no interpolation across the jump.
  void jumped(const RigidBody* b);
  // Before the late updates and the draw: every body at prev + (cur - prev) × alpha, alpha 0..1
  // being the fraction of a step the clock has run past the last one.
  void present(float alpha);
  // After the draw: the simulated poses back, unless game code moved a body meanwhile.
  void restore();
  // The body left the world.
  void forget(const RigidBody* b);
  void clear();

 private:
  struct Track {
    const RigidBody* body = nullptr;
    SceneObject* object = nullptr;
    Vec3 prevPos{0}, curPos{0};
    Quat prevRot{1, 0, 0, 0}, curRot{1, 0, 0, 0};
    bool jumped = true;
  };
  struct Shown {
    SceneObject* object;
    Vec3 localPos;
    Quat localRot;
    Vec3 drawnPos;
    Quat drawnRot;
  };
  Track* find(const RigidBody* b);
  std::vector<Track> tracks_;
  std::vector<Shown> shown_;
};

}  // namespace gs
