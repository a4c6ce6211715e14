#pragma once
// The animation service: each frame (scaled time) it advances every Animator and legacy clip,
// poses their rigs, then runs the IK pass of the animators that have it on.
//
// Every state machine runs every frame, whatever is drawn. A rig whose bones the game does not
// read (below the animator's object there is nothing but meshes, and the pose never names that
// object itself) is posed only as often as it is seen: never while nothing draws (headless), and
// with a window only when a window camera has it in view, every frame up close and less often
// further away. Its bones then stand in the last pose drawn, which nothing but the picture sees.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/scene/engine.h"

namespace gs {

class Animator;

class AnimationSystem : public Subsystem {
 public:
  // What decides whether a rig that only the picture shows is posed.
  enum class Drawing {
    All,      // every rig every frame (what the system does unless told otherwise)
    None,     // nothing is drawn (headless): such rigs are not posed
    Cameras,  // the window's cameras: in view, at a rate that falls with distance
  };
  explicit AnimationSystem(Engine& engine);
  ~AnimationSystem() override;
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  void animate(float dt) override;
  void setDrawing(Drawing d) { drawing_ = d; }
  Drawing drawing() const { return drawing_; }
  // Width over height of the window the cameras draw into.
  void setViewAspect(float aspect) { aspect_ = aspect > 0 ? aspect : aspect_; }
  // Rigs posed and left as they were in the last frame (for benchmarks and tests).
  int posedLastFrame() const { return posed_; }
  int restingLastFrame() const { return resting_; }

  // Frames between poses of a rig in view `metres` from the nearest camera that sees it.
  static int frameStride(float metres);

 private:
  struct View {
    std::array<Vec4, 6> planes;  // inside where ax + by + cz + d >= 0
    Vec3 eye{0};
  };
  void collectViews();
  bool wantsPose(Animator& a, int64_t frame);
  Engine& engine_;
  Drawing drawing_ = Drawing::All;
  float aspect_ = 16.0f / 9.0f;
  std::vector<View> views_;
  int posed_ = 0, resting_ = 0;
};

}  // namespace gs
