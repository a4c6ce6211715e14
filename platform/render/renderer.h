#pragma once
// Draws the scene in the render phase: the shadow map of the sun, every active camera in depth
// order (texture targets first, so the UI can show them), then the UI on top. Needs a Window
// whose GL context is current; without a Renderer nothing touches GL (headless runs).
#include <functional>
#include <memory>
#include <string>

#include "platform/render/graphics.h"
#include "platform/render/png.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_draw.h"

namespace gs {

class Window;
class Camera;

struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  int cameras = 0;
  bool shadows = false;  // the shadow map was drawn this frame
  float cpuMs = 0;       // time spent issuing this frame's commands
  int glErrors = 0;      // GL errors raised while drawing the frame (0 when all is well)
  // Fragments shaded in the frame before, all passes together, while counting is on (and the
  // driver can count them); a measure of the rasteriser's work that a busy machine cannot blur.
  int64_t fragments = -1;
};

class Renderer : public Subsystem {
 public:
  // Compiles the shaders (throws std::runtime_error on failure) and joins the engine's frame.
  Renderer(Engine& engine, Window& window);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // 3 = shadows off, 4 = shadows on (the same switch as Graphics::setQualityLevel).
  void setQualityLevel(int level) { Graphics::setQualityLevel(level); }
  int qualityLevel() const { return Graphics::qualityLevel(); }
  // Called once per frame after the 3D scene; nullptr or an empty list draws no UI.
  void setUiSource(std::function<const UiDrawList*()> source);
  // Shadow map edge in texels (2048 on a GPU, 1024 on Mesa's software GL); takes effect next frame.
  void setShadowMapSize(int texels);
  // The 3D view's resolution as a fraction of the window's (0.25..1, upscaled; the UI stays
  // sharp); 0 chooses it from the measured frame time, lowering it while frames are slow.
  void setRenderScale(float scale);
  float renderScale() const;

  void render() override;
  // Off: the render phase draws nothing (the replay theatre draws once for several frames).
  void setDrawing(bool on) { drawing_ = on; }
  bool drawing() const { return drawing_; }
  // The frame just drawn (call after the render phase, before Window::swap), as a PNG file.
  bool screenshot(const std::string& pngPath);
  bool readPixels(PixelImage& out);
  // Waits until the GPU has finished the frame (benchmarks).
  void finish();
  // Counts the fragments of each frame into the next frame's stats (benchmarks).
  void countFragments(bool on);
  const RenderStats& stats() const;
  // "OpenGL version, renderer" for the log, e.g. "4.5 (Core Profile) Mesa 22.3.6, llvmpipe ...".
  std::string glDescription() const;
  // Running on a CPU rasteriser (Mesa llvmpipe): cheaper shadows are chosen.
  bool softwareGl() const;
  // The camera the shadows were fitted around last frame (largest screen viewport).
  const Camera* viewerCamera() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Engine& engine_;
  bool drawing_ = true;
};

}  // namespace gs
