#pragma once
// The graphics quality switch the settings use, readable without a window (headless runs keep
// the value and draw nothing). Level 4 draws shadows, level 3 and below do not.
namespace gs {

struct Graphics {
  static int qualityLevel();
  // Typical 3 (shadows off) or 4 (shadows on); clamped to 0..5.
  static void setQualityLevel(int level);
  static bool shadowsAllowed() { return qualityLevel() >= 4; }
};

}  // namespace gs
