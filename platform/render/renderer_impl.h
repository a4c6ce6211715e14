#pragma once
// The renderer's GL state, shared by its scene passes (renderer.cpp) and its UI pass
// (renderer_ui.cpp). Private to platform/render.
#include <chrono>
#include <map>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/gl_mesh_cache.h"
#include "platform/render/gl_program.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/rain_effect.h"
#include "platform/render/render_math.h"
#include "platform/render/render_scale.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace gs {

struct DrawItem {
  MeshPtr mesh;
  Mat4 model;
  Vec4 tint;
  Vec3 center;
  float radius;
  int layer;
  bool shadows;
  float maxDistance;  // 0 = no limit
  float minDistance;  // 0 = no limit
};

struct DrawGroup {
  size_t first, last;  // range of Renderer::Impl::order sharing one mesh
  float nearest;       // metres from the eye to the group's nearest bounds
};

struct RenderTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
  // On a CPU rasteriser a camera's texture has a second one: the camera draws into one while
  // the UI shows the other, drawn a frame before and finished, so showing it never waits.
  GLuint previous = 0;
  bool previousDrawn = false;
  int64_t drawnFrame = -1;
};

struct UiTextureSlot {
  GLuint texture = 0;
  uint32_t version = 0;
  int width = 0, height = 0;
  int64_t lastUsed = 0;
};

struct Renderer::Impl {
  Impl(Engine& e, Window& w);
  ~Impl();

  // Scene passes.
  void collect();
  void drawShadows();
  void drawCamera(const Camera& cam);
  // The cameras that draw into textures (the minimap), and those that draw to the window, the
  // scaled view shown on it afterwards.
  void drawTextureCameras();
  void drawScreenCameras();
  // farForms: draw every banded item's far form (a map seen from above), whatever the distance.
  // unshadowed: when given, the program for the groups that lie wholly outside the shadow map's
  // box (they would read the map only to find no shadow).
  void drawItems(const Frustum& frustum, const Vec3& eye, bool shadowPass, int cullingMask,
                 bool farForms = false, gl::Program* unshadowed = nullptr);
  // The lines the camera draws, those drawn over everything (onTop) or the others.
  void drawLines(const Camera& cam, const Mat4& viewProjection, float fogDensity, bool onTop = false);
  void drawSky(const Mat4& viewProjection);
  void drawRain(const Camera& cam, const Mat4& viewProjection);
  RenderTarget& target(int id, int width, int height);
  // Flips a camera's double texture before the camera draws into it.
  void flipTarget(RenderTarget& t);
  // The texture the UI shows for a camera's target.
  GLuint shownTexture(const RenderTarget& t) const;
  // Takes up a change of the render scale setting (Graphics::renderScale).
  void followScaleSetting();
  // Shows the scaled 3D view on the window, when this frame drew one.
  void presentScaled();
  void ensureShadowMap();
  // UI pass.
  void drawUi();
  GLuint uiTexture(const UiTexture& t);
  void pruneUiTextures();

  Engine& engine;
  Window& window;
  bool software;  // Mesa's CPU renderer
  gl::Program lit, litShadowed, depth, unlit, sky, rain, ui;
  gl::Program uiPlain;  // made on the UI pass's first use
  bool uiPlainMade = false;
  gl::MeshCache meshes;
  GLuint instanceBuffer = 0, emptyVao = 0, lineVao = 0, lineBuffer = 0, uiVao = 0, uiBuffer = 0, white = 0;
  GLuint skyVao = 0, skyBuffer = 0;
  std::vector<Vec2> skyVertices;
  GLuint shadowFbo = 0, shadowTexture = 0;
  GLuint fragmentQuery = 0;  // 0 while fragments are not counted
  bool fragmentQueryPending = false;
  int shadowSize = 0, wantedShadowSize = 2048;
  bool shadowsOn = false;
  Mat4 shadowMatrix{1};
  Frustum shadowBox;  // what the shadow map covers: outside it nothing is shadowed
  std::map<int, RenderTarget> targets;
  std::map<const UiTexture*, UiTextureSlot> uiTextures;
  std::function<const UiDrawList*()> uiSource;
  const UiDrawList* uploadedUi = nullptr;  // the list whose vertices uiBuffer holds
  uint64_t uploadedUiVersion = 0;

  // This frame's scene.
  std::vector<DrawItem> items;
  std::vector<const Camera*> cameras;
  std::vector<const LineRenderer*> lines;
  const RainEffect* rainEffect = nullptr;
  const Light* light = nullptr;
  const RenderSettings* settings = nullptr;
  Ref<Camera> viewer;
  RenderSettings defaults;

  std::vector<uint32_t> order;
  std::vector<DrawGroup> groups;
  std::vector<float> instances;
  MeshData lineMesh;
  std::vector<gl::Vertex> lineVertices, lineTriangles;
  RenderStats stats;
  int64_t frames = 0;
  RenderScale scale;
  float appliedScale = -1;     // the setting `scale` was last set from
  bool drewScaled = false;     // a screen camera drew into the scaled target this frame
  bool flushInPieces = false;  // the window's view starts on a CPU rasteriser while it is issued
  std::chrono::steady_clock::time_point lastRender{};
};

}  // namespace gs
