#pragma once
// The graphics settings the settings screen uses, readable without a window (headless runs keep
// the values and draw nothing). Level 4 draws shadows, level 3 and below do not.
namespace gs {

struct Graphics {
  static int qualityLevel();
  // Typical 3 (shadows off) or 4 (shadows on); clamped to 0..5.
  static void setQualityLevel(int level);
  static bool shadowsAllowed() { return qualityLevel() >= 4; }
  // The 3D view's resolution as a fraction of the window's: 0 lets the renderer choose it from
  // the frame time, else 0.25..1 (clamped). The renderer picks a change up at its next frame.
  static float renderScale();
  static void setRenderScale(float scale);
};

}  // namespace gs
