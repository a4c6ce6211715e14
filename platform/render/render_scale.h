#pragma once
// The 3D view's internal resolution as a fraction of the window's, upscaled when shown (the UI
// stays at full resolution). Fixed by a setting, or chosen from the measured frame time so that
// a CPU rasteriser keeps the frame rate up: lowered in steps while frames are slow, raised again
// while they are quick. A step down that did not make frames quicker is taken back and not tried
// again: the upscale itself costs a pass over the window, and where the pixels are not what
// makes a frame slow, a lower scale only blurs the view (and can make it slower).
namespace gs {

class RenderScale {
 public:
  static constexpr float kMin = 0.5f, kStep = 0.1f;
  static constexpr float kSlowMs = 18.0f;    // slower than about 55 fps: lower the resolution
  static constexpr float kQuickMs = 12.5f;   // quicker than 80 fps: raise it again
  static constexpr int kWindow = 30;         // frames averaged before a change
  static constexpr float kMustGain = 0.95f;  // a step down must bring the average under this share

  // scale <= 0: automatic; else fixed at scale, clamped to 0.25..1.
  void set(float scale);
  bool automatic() const { return automatic_; }
  float value() const { return scale_; }
  // The lowest scale automatic steps may still try (kMin until a step down did not pay).
  float floor() const { return floor_; }
  // A frame took ms milliseconds of wall time (render to render).
  void frameTook(float ms);

 private:
  float scale_ = 1;
  bool automatic_ = true;
  float floor_ = kMin;
  float beforeStepMs_ = 0;  // the average that made the last step down, 0 = none to judge
  float sumMs_ = 0;
  int frames_ = 0;
};

}  // namespace gs
