#pragma once
// The views behind the bus: wing mirrors and an interior mirror in the cockpit view, a mirror
// strip over the chase view, and, while the bus reverses, a rear camera with guide lines for the
// bus's width and its path at the current steer, and the reversing beeper. Each view is a small
// texture drawn by a cheap camera on the bus (no shadows, near range only, and on a CPU
// rasteriser a few frames apart) and shown by a HUD image, turned left for right as a mirror is.
#include <string>
#include <vector>

#include "game/camera/CameraController.h"
#include "platform/audio/audio_source.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/scene/scene.h"

// What the reversing view needs of the controls: the gear of the manual gearbox.
class GearSource {
 public:
  enum class Gear { automatic, neutral, drive, reverse };
  virtual Gear currentGear() const = 0;

 protected:
  ~GearSource() = default;
};

class MirrorViews : public gs::Component {
  GS_COMPONENT(MirrorViews)
 public:
  static void reflect(gs::Reflector<MirrorViews>& r);
  gs::Ref<CameraController> cameras;
  gs::Ref<gs::SceneObject> controls;  // carries the GearSource (GameControl)
  // The views' rooms on the HUD, each with a housing "Frame" whose child "View" shows its camera's
  // texture. The rooms keep clear of the controls; the frames do not move.
  gs::Ref<gs::SceneObject> leftMirror, rightMirror, interiorMirror, mirrorStrip, rearView;
  bool mirrorsOn = true;   // the saved "mirrors" setting, read on start
  bool reversing = false;  // the bus reverses: the rear view shows and the beeper sounds

  void start() override;
  void lateUpdate() override;

  // The views on now, by name: "left", "right", "interior", "strip", "rear".
  std::vector<std::string> viewsOn() const;
  // Whether the bus reverses after this frame: gear R always, gear D never; with the automatic
  // gearbox from the brake reversing the bus until it drives forward again (m/s, + forwards).
  static bool reversingNext(bool was, GearSource::Gear gear, float throttle, float forwardSpeed);
  // The guide line's point `back` metres behind the bus's rear edge at `side` (-1 left, +1 right,
  // 0 the middle), in the bus's frame, for a steer angle of the front wheels (degrees, + right).
  static gs::Vec3 pathPoint(float halfWidth, float rearZ, float wheelbase, float steerDeg, float side,
                            float back);

  // The bus's mounts of the views, children of the bus's "mirrorpos": the mirror glasses, the
  // middle of the roof's back edge and the rear camera over the back window.
  static constexpr const char* mountsName = "mirrorpos";
  static constexpr const char* leftMount = "left";
  static constexpr const char* rightMount = "right";
  static constexpr const char* centreMount = "centre";
  static constexpr const char* rearMount = "rear";
  static constexpr const char* beeperPath = "Audio/Beeper";
  // Render textures of the views, and the layer of the guide lines (only the rear view draws it).
  static constexpr int kLeftTexture = 11, kRightTexture = 12, kCentreTexture = 13, kRearTexture = 14;
  static constexpr int kGuideLayer = 9;
  static constexpr float kGuideMetres = 8;

 private:
  void attach(gs::SceneObject* bus);
  gs::Camera* addCamera(gs::SceneObject* bus, const char* mount, int texture);
  void show(gs::SceneObject* frame, gs::Camera* cam, bool on);
  void updateGuides(bool on);
  void buildGuides();
  GearSource::Gear gear() const;

  gs::Ref<gs::SceneObject> bus_;
  gs::Ref<gs::Camera> left_, right_, centre_, rear_;
  gs::Ref<gs::AudioSource> beeper_;
  std::vector<gs::Ref<gs::LineRenderer>> guides_;
  float halfWidth_ = 1.2f, rearZ_ = -5, wheelbase_ = 6;
};
