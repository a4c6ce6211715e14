/*
 * Draws a frame with OpenGL: shadow map, cameras that draw to textures, cameras that draw to the
 * window, then the UI. render() drives it and calls collect() first, because the later passes read
 * the items, cameras, lines, light and settings gathered there. drawShadows() then leaves the
 * shadow matrix and box that drawCamera() uses for lit meshes. Passes share GL state, so each one
 * puts back the depth, culling, blend and scissor settings it changes. On a CPU rasteriser the
 * window's cameras go before the texture cameras, and double-buffered targets let the UI show the
 * finished image.
 */
#include "platform/render/renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/render/gl_shaders.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer_impl.h"
#include "platform/render/sky_cells.h"

namespace gs {
namespace {

constexpr float kCasterMargin = 80;  // metres up-sun of the shadowed box that still cast into it
// Unit 0 stays free for the UI texture, so the shadow map can remain bound while other textures
// change.
constexpr int kShadowUnit = 1;
constexpr int kScaledScreenTarget = -2;  // camera targets are 0 and up; -1 is the window
// Triangles of the window's view issued before the CPU rasteriser is given them; the rest
// follows in one more piece.
constexpr int kEarlyFlushTriangles = 2000;
// The sky's screen grid: finer leaves out more of the flat part, coarser costs fewer triangles.
constexpr int kSkyColumns = 16;
constexpr int kSkyRows = 12;

struct PixelRect {
  int x, y, w, h;
};

// Rounds both edges rather than the size, so neighbouring viewports meet without a gap. At 101
// pixels wide, the left half covers 0 to 51 and the right half starts at 51 with width 50. The
// minimum of 1 keeps the aspect ratio's division valid.
PixelRect pixelRect(const Vec4& viewport, int width, int height) {
  auto px = [](float f, int size) { return static_cast<int>(std::lround(std::clamp(f, 0.f, 1.f) * size)); };
  int x = px(viewport.x, width), y = px(viewport.y, height);
  return {x, y, std::max(px(viewport.x + viewport.z, width) - x, 1),
          std::max(px(viewport.y + viewport.w, height) - y, 1)};
}

// Mesa's CPU rasterisers: a smaller shadow map and one shadow tap keep them fluid.
bool isSoftwareGl() {
  // glGetString returns null on failure, which must not reach std::string; an empty name counts as
  // hardware.
  auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::string name = r ? r : "";
  return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
         name.find("Software") != std::string::npos;
}

// The lengths of the first three columns are the scales along the axes. Taking the largest keeps a
// bounding sphere big enough when the scale is uneven: scales 2, 1 and 6 give 6.
float maxScale(const Mat4& m) {
  return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}

}  // namespace

// Needs a current GL context, since its initialisers already query the driver and build programs.
// `software` is read while litShadowed is built, and members initialise in declaration order, so
// it must stay declared before litShadowed.
Renderer::Impl::Impl(Engine& e, Window& w)
    : engine(e),
      window(w),
      software(isSoftwareGl()),
      lit("lit", gl::shaders::kLitVertex, gl::shaders::kLitFragment),
      litShadowed(
          "lit with shadows", gl::shaders::kLitVertex, gl::shaders::kLitFragment,
          software ? "#define SHADOWS\n#define SHADOW_TAPS 1\n" : "#define SHADOWS\n#define SHADOW_TAPS 4\n"),
      depth("depth", gl::shaders::kDepthVertex, gl::shaders::kDepthFragment),
      unlit("unlit", gl::shaders::kUnlitVertex, gl::shaders::kUnlitFragment),
      sky("sky", gl::shaders::kSkyVertex, gl::shaders::kSkyFragment),
      rain("rain", gl::shaders::kRainVertex, gl::shaders::kRainFragment),
      ui("ui", gl::shaders::kUiVertex, gl::shaders::kUiFragment) {
  // Only the wanted size is set here; ensureShadowMap() allocates the texture at the first frame
  // that draws shadows.
  wantedShadowSize = software ? 1024 : 2048;
  glGenBuffers(1, &instanceBuffer);
  glGenVertexArrays(1, &emptyVao);
  glGenVertexArrays(1, &lineVao);
  glGenBuffers(1, &lineBuffer);
  glBindVertexArray(lineVao);
  // The vertex array records whichever buffer is bound when the attributes are set, so lineBuffer
  // has to be bound first. drawLines() later only refills that buffer.
  glBindBuffer(GL_ARRAY_BUFFER, lineBuffer);
  gl::setVertexAttributes();
  glBindVertexArray(0);
  const uint8_t texel[4] = {255, 255, 255, 255};
  glGenTextures(1, &white);
  glBindTexture(GL_TEXTURE_2D, white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // A program keeps its sampler units between frames, so they are set once here, with that program
  // in use.
  litShadowed.use();
  litShadowed.set("uShadowMap", kShadowUnit);
  ui.use();
  ui.set("uTexture", 0);
}

// The GL context must still be current. glDelete calls ignore the name 0, so objects created on
// first use, such as the shadow map and the sky buffer, need no check.
Renderer::Impl::~Impl() {
  for (auto& [id, t] : targets) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.color);
    glDeleteTextures(1, &t.previous);
    glDeleteRenderbuffers(1, &t.depth);
  }
  for (auto& [p, slot] : uiTextures) glDeleteTextures(1, &slot.texture);
  if (fragmentQuery) glDeleteQueries(1, &fragmentQuery);
  glDeleteFramebuffers(1, &shadowFbo);
  glDeleteTextures(1, &shadowTexture);
  glDeleteTextures(1, &white);
  glDeleteBuffers(1, &instanceBuffer);
  glDeleteBuffers(1, &lineBuffer);
  glDeleteBuffers(1, &uiBuffer);
  glDeleteVertexArrays(1, &emptyVao);
  glDeleteVertexArrays(1, &lineVao);
  glDeleteVertexArrays(1, &uiVao);
  glDeleteVertexArrays(1, &skyVao);
  glDeleteBuffers(1, &skyBuffer);
}

// Rebuilds the frame's draw lists from the enabled components. The raw pointers kept here are
// refreshed each time it runs, so the passes after it must not outlive the components.
void Renderer::Impl::collect() {
  items.clear();
  for (auto* r : engine.enabledOfType<MeshRenderer>()) {
    MeshPtr m = r->meshData();
    if (!r->visible || !m || m->empty()) continue;
    Mat4 model = r->modelMatrix();
    // Culling and distance tests use a world-space sphere, so the centre of the mesh's bounds is
    // moved by the model matrix.
    Vec3 c = Vec3(model * Vec4(m->boundsCenter(), 1));
    items.push_back(
        {std::move(m), model, r->color, c, 0, r->layer, r->castShadows, r->maxDistance, r->minDistance});
    // m was moved into the item above and is null by now, so the radius is read through the stored
    // mesh.
    items.back().radius = items.back().mesh->boundsRadius() * maxScale(model);
  }
  cameras.clear();
  for (auto* c : engine.enabledOfType<Camera>()) cameras.push_back(c);
  // Lower depths draw first and higher ones over them; the stable sort keeps cameras of equal
  // depth in the engine's order.
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  viewer.reset();
  float bestArea = -1;
  for (auto* c : cameras) {
    float area = c->viewport.z * c->viewport.w;
    // The viewer is the window camera with the largest viewport. With >= a tie goes to the later
    // one in depth order: of two full-window cameras at depths 0 and 5, the one at 5 wins.
    if (c->renderTargetId < 0 && area >= bestArea) viewer = const_cast<Camera*>(c), bestArea = area;
  }
  lines.clear();
  for (auto* l : engine.enabledOfType<LineRenderer>())
    if (l->visible && l->points.size() >= 2) lines.push_back(l);
  // The last showing effect wins here, while the light and the settings take the first enabled
  // one.
  rainEffect = nullptr;
  for (auto* r : engine.enabledOfType<RainEffect>())
    if (r->showing()) rainEffect = r;
  light = engine.firstEnabledOfType<Light>();
  settings = engine.firstEnabledOfType<RenderSettings>();
  // From here on the passes use settings without a null check; light and rainEffect may still be
  // null.
  if (!settings) settings = &defaults;
}

// Filters and culls the items, groups them by mesh, uploads the instance data once and issues one
// instanced draw per group. The caller must already have the pass's program in use with its
// uniforms set. When `unshadowed` is given, that program must be litShadowed, and groups outside
// the shadow box switch to the other one.
void Renderer::Impl::drawItems(const Frustum& frustum, const Vec3& eye, bool shadowPass, int cullingMask,
                               bool farForms, gl::Program* unshadowed) {
  order.clear();
  for (uint32_t i = 0; i < items.size(); ++i) {
    const DrawItem& it = items[i];
    // The shadow pass asks only whether an item casts; other passes test its layer bit. Masking
    // with 31 keeps the shift within the 32 bits.
    if (shadowPass ? !it.shadows : !((cullingMask >> (it.layer & 31)) & 1)) continue;
    if (it.maxDistance > 0 || it.minDistance > 0) {
      // The gap runs to the sphere's surface, not its centre: 105 m away with radius 10 gives 95,
      // so a near form with maxDistance 100 draws and a far form with minDistance 100 does not.
      // With farForms the huge gap turns that round.
      const float gap = farForms ? 1e30f : glm::length(it.center - eye) - it.radius;
      if ((it.maxDistance > 0 && gap > it.maxDistance) || (it.minDistance > 0 && gap <= it.minDistance))
        continue;
    }
    if (frustum.intersectsSphere(it.center, it.radius)) order.push_back(i);
  }
  if (order.empty()) return;
  // Sorting by mesh pointer puts equal meshes side by side, which the grouping below depends on.
  // Ties fall back to the item index, so instances of one mesh keep their collected order.
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return items[a].mesh.get() != items[b].mesh.get() ? items[a].mesh.get() < items[b].mesh.get() : a < b;
  });
  // One group per mesh, nearest group first: the software rasteriser skips hidden pixels early.
  groups.clear();
  for (size_t first = 0; first < order.size();) {
    size_t last = first;
    float nearest = 1e30f;
    for (; last < order.size() && items[order[last]].mesh == items[order[first]].mesh; ++last) {
      const DrawItem& it = items[order[last]];
      // Negative when the eye is inside the sphere, which sorts that group to the front.
      nearest = std::min(nearest, glm::length(it.center - eye) - it.radius);
    }
    groups.push_back({first, last, nearest});
    first = last;
  }
  std::sort(groups.begin(), groups.end(),
            [](const DrawGroup& a, const DrawGroup& b) { return a.nearest < b.nearest; });
  // Instances are packed in group order, each as sixteen matrix floats followed by four tint
  // floats, so a group is one contiguous run of the buffer.
  instances.resize(order.size() * gl::kInstanceFloats);
  size_t k = 0;
  for (const DrawGroup& g : groups) {
    for (size_t j = g.first; j < g.last; ++j, ++k) {
      const DrawItem& it = items[order[j]];
      std::copy(&it.model[0][0], &it.model[0][0] + 16, &instances[k * gl::kInstanceFloats]);
      std::copy(&it.tint[0], &it.tint[0] + 4, &instances[k * gl::kInstanceFloats + 16]);
    }
  }
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(float)), instances.data(),
               GL_STREAM_DRAW);
  size_t offset = 0;
  const auto trianglesBefore = stats.triangles;
  // shadowedInUse starts true because drawCamera() sets up litShadowed last, leaving it the
  // current program.
  bool startedEarly = false, shadowedInUse = true;
  for (const DrawGroup& g : groups) {
    if (unshadowed) {
      // One instance touching the shadow box is enough to draw the whole group with shadows, as a
      // group is a single draw call.
      bool inBox = false;
      for (size_t j = g.first; j < g.last && !inBox; ++j)
        inBox = shadowBox.intersectsSphere(items[order[j]].center, items[order[j]].radius);
      if (inBox != shadowedInUse) (inBox ? litShadowed : *unshadowed).use(), shadowedInUse = inBox;
    }
    const gl::GpuMesh& gpu = meshes.get(items[order[g.first]].mesh);
    auto count = static_cast<GLsizei>(g.last - g.first);
    glBindVertexArray(gpu.vao);
    // Attribute pointers take the buffer bound at that moment, and fetching the mesh may have
    // bound another. Moving the pointers by `offset` instances makes instance 0 of this draw the
    // group's first.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    gl::setInstanceAttributes(offset * gl::kInstanceFloats * sizeof(float));
    glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr, count);
    stats.drawCalls++;
    // A 36-index box drawn 10 times counts as 36 / 3 * 10 = 120 triangles.
    stats.triangles += gpu.indexCount / 3 * count;
    offset += static_cast<size_t>(count);
    // A CPU rasteriser fills the pixels of the nearest groups while this thread transforms the
    // rest (more pieces measured slower: each flush starts a scene the rasteriser bins anew).
    if (flushInPieces && !startedEarly && stats.triangles - trianglesBefore >= kEarlyFlushTriangles) {
      glFlush();
      startedEarly = true;
    }
  }
  glBindVertexArray(0);
}

void Renderer::Impl::ensureShadowMap() {
  // Storage is made again only when the wanted size has changed; the texture and framebuffer names
  // are reused.
  if (shadowSize == wantedShadowSize && shadowFbo) return;
  if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
  if (!shadowTexture) glGenTextures(1, &shadowTexture);
  shadowSize = wantedShadowSize;
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Sampling then returns the result of a depth comparison instead of the stored depth, so the
  // shader must read this texture through a shadow sampler.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
  // The framebuffer has only a depth attachment, so colour drawing and reading are switched off
  // for it.
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Fits one shadow map to the viewer's frustum and fills it. Every camera that wants shadows reuses
// this map, so areas only another camera sees may lie outside it.
void Renderer::Impl::drawShadows() {
  const Camera* v = viewer.get();
  shadowsOn = Graphics::shadowsAllowed() && light && light->shadows && v && !items.empty();
  stats.shadows = shadowsOn;
  if (!shadowsOn) return;
  ensureShadowMap();
  PixelRect rect = pixelRect(v->viewport, window.drawableWidth(), window.drawableHeight());
  float aspect = static_cast<float>(rect.w) / static_cast<float>(rect.h);
  // Shadows end at the shadow distance or the far clip, whichever is nearer: 70 m against a far
  // clip of 500 gives 70, against 40 gives 40. The nearClip + 1 term keeps a tiny distance from
  // collapsing the slice.
  float reach = std::min(v->farClip, std::max(light->shadowDistance, v->nearClip + 1));
  Mat4 slice = v->orthographic ? orthographicMatrix(v->orthographicSize, aspect, v->nearClip, reach)
                               : perspectiveMatrix(v->fieldOfView, aspect, v->nearClip, reach);
  ShadowFit fit =
      fitShadow(light->direction(), frustumCorners(slice * v->viewMatrix()), shadowSize, kCasterMargin);
  shadowMatrix = fit.viewProjection;
  // Kept for drawItems(), which uses it to decide which groups can receive shadows.
  shadowBox = frustumFromMatrix(fit.viewProjection);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glViewport(0, 0, shadowSize, shadowSize);
  // Clears the whole map only while the scissor test is off and depth writes are on, as the camera
  // passes leave them.
  glClear(GL_DEPTH_BUFFER_BIT);
  // Back faces into the map: lit faces never shadow themselves.
  glCullFace(GL_FRONT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths slightly away from the light, more on steep slopes, against false
  // shadows from depth rounding.
  glPolygonOffset(1.5f, 2.f);
  depth.use();
  depth.set("uViewProjection", fit.viewProjection);
  // Distance limits are measured from the viewer, not the light, so a prop hidden by its
  // maxDistance casts no shadow either. Mask -1 lets through all layers.
  drawItems(frustumFromMatrix(fit.viewProjection), v->object().position(), true, -1);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glCullFace(GL_BACK);
}

namespace {

// Allocates level 0 only, so the filters must be ones without mipmaps. The contents are undefined
// until something is drawn.
void allocateColor(GLuint texture, int width, int height) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

// Returns the target for this id, creating it or resizing it when needed. Sizes are clamped, so a
// request for 8 by 8 gives 16 by 16; callers must read the size back from the target.
RenderTarget& Renderer::Impl::target(int id, int width, int height) {
  RenderTarget& t = targets[id];
  width = std::clamp(width, 16, 4096), height = std::clamp(height, 16, 4096);
  if (t.fbo && t.width == width && t.height == height) return t;
  if (!t.fbo) {
    glGenFramebuffers(1, &t.fbo);
    glGenTextures(1, &t.color);
    glGenRenderbuffers(1, &t.depth);
    // Only camera textures on a CPU rasteriser get a second image; the scaled window target is
    // copied out in the same frame and needs none.
    if (software && id >= 0) glGenTextures(1, &t.previous);
  }
  t.width = width, t.height = height;
  allocateColor(t.color, width, height);
  if (t.previous) allocateColor(t.previous, width, height);
  // New storage has lost both images, so neither may be shown as an earlier frame.
  t.previousDrawn = false;
  t.drawnFrame = -1;  // nothing drawn at this size yet
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  return t;
}

// Call it before drawing into the target. It makes the older image the one to draw over and keeps
// the latest one in `previous` for the UI. On the first draw drawnFrame is -1, so previousDrawn
// stays false; on the second it becomes true.
void Renderer::Impl::flipTarget(RenderTarget& t) {
  bool drawnBefore = t.drawnFrame >= 0;
  t.drawnFrame = frames;
  if (!t.previous) return;
  std::swap(t.color, t.previous);
  t.previousDrawn = drawnBefore;
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  // The framebuffer still points at the texture that was just swapped away, so the new one has to
  // be attached.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
}

GLuint Renderer::Impl::shownTexture(const RenderTarget& t) const {
  // Drawn this frame: the rasteriser may still be at it, so the one before is shown (when there
  // is one: the very first frame waits for its own).
  if (t.drawnFrame == frames && t.previous && t.previousDrawn) return t.previous;
  return t.color;
}

// Draws one camera into its texture, the scaled target or the window. Meshes and lines go first,
// then the sky into what they left uncovered, then the blended rain, and last the on-top lines.
void Renderer::Impl::drawCamera(const Camera& cam) {
  int w = window.drawableWidth(), h = window.drawableHeight();
  if (cam.renderTargetId >= 0) {
    RenderTarget& t = target(cam.renderTargetId, cam.renderTargetWidth, cam.renderTargetHeight);
    flipTarget(t);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    w = t.width, h = t.height;
  } else if (scale.value() < 1) {
    // A 1280 by 720 window at scale 0.5 is drawn at 640 by 360, then stretched by presentScaled().
    int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * scale.value())));
    int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * scale.value())));
    RenderTarget& t = target(kScaledScreenTarget, sw, sh);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    w = t.width, h = t.height;
    drewScaled = true;
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  PixelRect r = pixelRect(cam.viewport, w, h);
  glViewport(r.x, r.y, r.w, r.h);
  // glClear ignores the viewport, so the scissor keeps this camera's clear from wiping its
  // neighbours.
  glScissor(r.x, r.y, r.w, r.h);
  glEnable(GL_SCISSOR_TEST);
  // The sky pass leaves out the flat ground colour far below the horizon: the clear gives it.
  Vec3 clearColor = cam.clear == "sky" ? settings->skyGround : Vec3(cam.backgroundColor);
  glClearColor(clearColor.r, clearColor.g, clearColor.b, 1);
  if (cam.clear == "sky" || cam.clear == "color")
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  else if (cam.clear == "depth")
    glClear(GL_DEPTH_BUFFER_BIT);
  stats.cameras++;

  Mat4 vp = cam.projectionMatrix(static_cast<float>(r.w) / static_cast<float>(r.h)) * cam.viewMatrix();
  // Density 0 stands for no fog, so the shaders need no separate switch.
  float fogDensity = settings->fog && cam.fog ? settings->fogDensity : 0;
  Vec3 eye = cam.object().position();
  Vec3 sunDir = light ? light->direction() : Vec3(0, -1, 0);
  // Without a light the sun's colour is black, and the direction above is just a valid filler.
  Vec3 sunColor = light ? light->color * light->intensity : Vec3(0);
  const bool shadowed = shadowsOn && cam.shadows;
  // With shadows both programs are set up: what lies outside the shadow map is drawn without.
  for (gl::Program* p : {&lit, shadowed ? &litShadowed : nullptr}) {
    if (!p) continue;
    p->use();
    p->set("uViewProjection", vp);
    p->set("uLightDirection", sunDir);
    p->set("uLightColor", sunColor);
    p->set("uAmbientSky", settings->ambientSky);
    p->set("uAmbientGround", settings->ambientGround);
    p->set("uCameraPosition", eye);
    p->set("uFogColor", settings->fogColor);
    p->set("uFogDensity", fogDensity);
  }
  if (shadowed) {
    litShadowed.set("uShadowMatrix", shadowMatrix);
    litShadowed.set("uShadowStrength", light ? light->shadowStrength : 0.f);
    litShadowed.set("uShadowTexel", Vec2(1.f / static_cast<float>(std::max(shadowSize, 1))));
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    // Back to unit 0, where the other passes bind their textures.
    glActiveTexture(GL_TEXTURE0);
  }
  // A map straight down shows roofs, not facades: far forms wherever it looks.
  drawItems(frustumFromMatrix(vp), eye, false, cam.cullingMask, cam.orthographic, shadowed ? &lit : nullptr);
  drawLines(cam, vp, fogDensity);
  // The sky must follow the opaque passes: it writes no depth, so meshes drawn afterwards would
  // simply cover it and save no pixels.
  if (cam.clear == "sky") drawSky(vp);
  if (rainEffect && cam.rain && !cam.orthographic) drawRain(cam, vp);
  drawLines(cam, vp, fogDensity, true);
  glDisable(GL_SCISSOR_TEST);
}

void Renderer::Impl::followScaleSetting() {
  float wanted = Graphics::renderScale();
  // Runs every frame but acts only on a change, so the scale is not set again, or logged, for
  // nothing.
  if (wanted == appliedScale) return;
  appliedScale = wanted;
  scale.set(wanted);
  if (wanted > 0)
    logf("render scale: ", std::lround(scale.value() * 100), " %");
  else
    logLine("render scale: automatic");
}

// Stretches the scaled image over the whole window. It must run once the last window camera is
// done, with the scissor test off, because a blit obeys the scissor too.
void Renderer::Impl::presentScaled() {
  if (!drewScaled) return;
  drewScaled = false;
  const RenderTarget& t = targets[kScaledScreenTarget];
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, t.width, t.height, 0, 0, window.drawableWidth(), window.drawableHeight(),
                    GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::Impl::drawTextureCameras() {
  for (auto* cam : cameras) {
    if (cam->renderTargetId < 0) continue;
    // On a CPU rasteriser they (the minimap, the mirrors) redraw every other frame or less
    // often; the UI shows the texture they drew last in between.
    bool drawn = targets.count(cam->renderTargetId) != 0;
    const int64_t every = cam->refreshInterval > 0 ? cam->refreshInterval : 2;
    // The phase spreads the work: at an interval of 2, phase 0 draws on even frames and phase 1 on
    // odd ones.
    if (software && drawn && (frames + cam->refreshPhase) % every != 0) continue;
    drawCamera(*cam);
  }
}

void Renderer::Impl::drawScreenCameras() {
  bool any = false;
  // Early flushes are limited to the window's cameras; the flag is cleared again before the
  // texture cameras run.
  flushInPieces = software;
  for (auto* cam : cameras)
    if (cam->renderTargetId < 0) drawCamera(*cam), any = true;
  flushInPieces = false;
  // With no window camera nothing else would clear the window, and old contents could show behind
  // the UI.
  if (!any) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, window.drawableWidth(), window.drawableHeight());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  presentScaled();
}

// Builds the chosen lines into one mesh and draws them in a single call. onTop selects which of
// the two sets is drawn, and that set ignores depth.
void Renderer::Impl::drawLines(const Camera& cam, const Mat4& vp, float fogDensity, bool onTop) {
  lineMesh = {};
  Vec3 eye = cam.object().position();
  for (auto* l : lines)
    if (cam.drawsLayer(l->layer) && l->onTop == onTop) l->buildRibbon(eye, lineMesh);
  if (lineMesh.empty()) return;
  if (onTop) glDisable(GL_DEPTH_TEST);
  gl::packVertices(lineMesh, lineVertices);
  glBindVertexArray(lineVao);
  glBindBuffer(GL_ARRAY_BUFFER, lineBuffer);
  unlit.use();
  unlit.set("uViewProjection", vp);
  unlit.set("uCameraPosition", eye);
  unlit.set("uFogColor", settings->fogColor);
  unlit.set("uFogDensity", fogDensity);
  // Lines change every frame, so they stream as plain triangles without an index buffer.
  lineTriangles.clear();
  // Each index becomes a full vertex, so a quad of 4 vertices and 6 indices streams 6 vertices.
  for (uint32_t i : lineMesh.indices) lineTriangles.push_back(lineVertices[i]);
  auto& tris = lineTriangles;
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(tris.size() * sizeof(gl::Vertex)), tris.data(),
               GL_STREAM_DRAW);
  // A ribbon may be seen from either side, so neither face is culled.
  glDisable(GL_CULL_FACE);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(tris.size()));
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  stats.drawCalls++;
  stats.triangles += static_cast<int>(tris.size() / 3);
  glBindVertexArray(0);
}

void Renderer::Impl::drawSky(const Mat4& vp) {
  Mat4 inverse = glm::inverse(vp);
  Vec3 sunColor = light ? light->color * light->intensity : Vec3(0);
  // The look takes the direction towards the sun, hence the minus, and its strongest colour
  // channel as brightness. flatSkyBelow() works from these two.
  SkyLook look{light ? -light->direction() : Vec3(0, 1, 0), std::max({sunColor.r, sunColor.g, sunColor.b})};
  skyCells(inverse, flatSkyBelow(look), kSkyColumns, kSkyRows, skyVertices);
  // No cells means the clear colour already gives the whole sky.
  if (skyVertices.empty()) return;
  if (!skyVao) {
    glGenVertexArrays(1, &skyVao);
    glGenBuffers(1, &skyBuffer);
    glBindVertexArray(skyVao);
    glBindBuffer(GL_ARRAY_BUFFER, skyBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vec2), nullptr);
  }
  glBindVertexArray(skyVao);
  glBindBuffer(GL_ARRAY_BUFFER, skyBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skyVertices.size() * sizeof(Vec2)),
               skyVertices.data(), GL_STREAM_DRAW);
  sky.use();
  sky.set("uInverseViewProjection", inverse);
  sky.set("uSkyTop", settings->skyTop);
  sky.set("uSkyHorizon", settings->skyHorizon);
  sky.set("uSkyGround", settings->skyGround);
  sky.set("uSunDirection", light ? light->direction() : Vec3(0, -1, 0));
  sky.set("uSunColor", sunColor);
  // Depth is cleared to 1, and LESS would reject a sky fragment at exactly that depth.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(skyVertices.size()));
  glBindVertexArray(0);
  glEnable(GL_CULL_FACE);
  // Depth writes must come back on, since glClear obeys the mask and the next camera's depth clear
  // would do nothing.
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  stats.drawCalls++;
}

void Renderer::Impl::drawRain(const Camera& cam, const Mat4& vp) {
  const RainEffect& r = *rainEffect;
  rain.use();
  rain.set("uViewProjection", vp);
  rain.set("uCenter", cam.object().position());
  // Wrapped as a double before narrowing, so a long session keeps fine time steps: 10800 s becomes
  // 800.
  rain.set("uTime", static_cast<float>(std::fmod(engine.clock().time, 1000.0)));
  rain.set("uRadius", r.radius);
  rain.set("uHeight", r.height);
  rain.set("uSpeed", r.fallSpeed);
  rain.set("uLength", r.streakLength);
  rain.set("uFall", Vec3(0, -1, 0));
  rain.set("uColor", r.color);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Streaks are still hidden by nearer meshes but do not hide one another.
  glDepthMask(GL_FALSE);
  // The shader gets no vertex attributes, yet a core-profile draw needs a vertex array bound.
  glBindVertexArray(emptyVao);
  // Two vertices per drop, so 4000 drops draw 8000 vertices as separate lines.
  glDrawArrays(GL_LINES, 0, r.dropCount * 2);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  stats.drawCalls++;
}

Renderer::Renderer(Engine& engine, Window& window)
    : impl_(std::make_unique<Impl>(engine, window)), engine_(engine) {
  engine_.addSubsystem(this);
}

// The body runs before impl_ is destroyed, so the engine has dropped this subsystem by the time
// its GL objects go.
Renderer::~Renderer() { engine_.removeSubsystem(this); }

void Renderer::setUiSource(std::function<const UiDrawList*()> source) { impl_->uiSource = std::move(source); }
// Takes effect at the next shadow pass, when ensureShadowMap() sees the difference; 100 becomes
// 256.
void Renderer::setShadowMapSize(int texels) { impl_->wantedShadowSize = std::clamp(texels, 256, 8192); }
void Renderer::finish() { glFinish(); }

void Renderer::countFragments(bool on) {
  Impl& r = *impl_;
  // Without the extension a request to count is ignored and no query is made.
  bool can = epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query");
  if (on && can && !r.fragmentQuery) glGenQueries(1, &r.fragmentQuery);
  if (!on && r.fragmentQuery) {
    glDeleteQueries(1, &r.fragmentQuery);
    r.fragmentQuery = 0;
    // A query made later has no result yet, so it must not be read before it has run once.
    r.fragmentQueryPending = false;
  }
}
const RenderStats& Renderer::stats() const { return impl_->stats; }
bool Renderer::softwareGl() const { return impl_->software; }

std::string Renderer::glDescription() const {
  auto text = [](GLenum name) {
    auto* s = reinterpret_cast<const char*>(glGetString(name));
    return std::string(s ? s : "?");
  };
  return text(GL_VERSION) + ", " + text(GL_RENDERER);
}
const Camera* Renderer::viewerCamera() const { return impl_->viewer.get(); }

// Writes the shared setting, which render() applies at its next call; until then renderScale()
// still returns the old value.
void Renderer::setRenderScale(float scale) { Graphics::setRenderScale(scale); }
float Renderer::renderScale() const { return impl_->scale.value(); }

void Renderer::render() {
  if (!drawing_) return;
  auto start = std::chrono::steady_clock::now();
  Impl& r = *impl_;
  // Measures from the start of one render to the next, so it covers the whole frame. The first
  // frame has nothing to measure from.
  if (r.frames > 0) r.scale.frameTook(std::chrono::duration<float, std::milli>(start - r.lastRender).count());
  r.lastRender = start;
  r.followScaleSetting();
  r.stats = {};
  if (r.fragmentQuery) {
    if (r.fragmentQueryPending) {
      GLuint64 count = 0;
      // Read before the query starts again, which would discard the result. The count therefore
      // belongs to the frame before, and the call waits if it is not ready.
      glGetQueryObjectui64v(r.fragmentQuery, GL_QUERY_RESULT, &count);
      r.stats.fragments = static_cast<int64_t>(count);
    }
    glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, r.fragmentQuery);
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Scene transforms are left-handed (+z forward, +x right), so outward faces wind clockwise on screen.
  glFrontFace(GL_CW);
  r.collect();
  r.drawShadows();
  if (r.software) {
    // The window's view goes to the rasteriser first, so that it starts on the largest part of
    // the frame while this thread issues the texture cameras and the UI (which shows their
    // texture from the frame before).
    r.drawScreenCameras();
    // Hands the queued window work to the rasteriser now instead of when the driver next decides
    // to.
    glFlush();
    r.drawTextureCameras();
  } else {
    r.drawTextureCameras();
    r.drawScreenCameras();
  }
  r.drawUi();
  if (r.fragmentQuery) {
    glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    r.fragmentQueryPending = true;
  }
  // GL can hold several errors, so they are read until none is left, stopping at 16 in case the
  // driver keeps reporting one. Only the first error of a frame is logged, and only during the
  // first three frames.
  for (GLenum e = glGetError(); e != GL_NO_ERROR && r.stats.glErrors < 16; e = glGetError()) {
    if (r.stats.glErrors++ == 0 && r.frames < 3) warnf("render: GL error 0x", std::hex, e);
  }
  // Caches are swept every 300 frames, about 5 seconds at 60 fps, after this frame's draws have
  // been issued.
  if (++r.frames % 300 == 0) {
    r.meshes.prune();
    r.pruneUiTextures();
  }
  // Time spent on this thread inside render(), including any wait for the query, but not rendering
  // that the driver finishes later.
  r.stats.cpuMs = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace gs
