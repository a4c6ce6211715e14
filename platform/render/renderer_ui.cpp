// The UI pass (window pixels, back to front, alpha blended) and reading the frame back.
#include <algorithm>
#include <cstddef>

#include "platform/core/log.h"
#include "platform/render/gl_shaders.h"
#include "platform/render/renderer_impl.h"

namespace gs {

// Draws the UI's triangle batches over the finished frame and reads the window's pixels back, as
// an image in memory or a PNG. The UI pass asks its source for a list, uploads the vertices when
// they changed, then draws batch by batch, taking textures from a cache keyed by the address of
// the UiTexture. The cache stamps each entry with the frame counter, and pruning uses that stamp
// to drop idle ones. Reading back takes the back buffer, so it has to happen before the swap.
GLuint Renderer::Impl::uiTexture(const UiTexture& t) {
  UiTextureSlot& slot = uiTextures[&t];
  slot.lastUsed = frames;
  if (slot.texture && slot.version == t.version && slot.width == t.width && slot.height == t.height)
    return slot.texture;
  // Too few bytes would make the upload read past the end of the array; a 2 x 2 image needs 16.
  // The plain white texture stands in.
  if (t.width <= 0 || t.height <= 0 || t.rgba.size() < size_t(t.width) * t.height * 4) return white;
  if (!slot.texture) glGenTextures(1, &slot.texture);
  glBindTexture(GL_TEXTURE_2D, slot.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
  // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps, so without this
  // the texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  slot.version = t.version, slot.width = t.width, slot.height = t.height;
  return slot.texture;
}

// Frees textures unused for more than 300 frames: one last used in frame 100 survives frame 400
// and goes in 401. An entry that never got a texture holds 0, which glDeleteTextures ignores.
void Renderer::Impl::pruneUiTextures() {
  for (auto it = uiTextures.begin(); it != uiTextures.end();) {
    if (frames - it->second.lastUsed > 300) {
      glDeleteTextures(1, &it->second.texture);
      it = uiTextures.erase(it);
    } else {
      ++it;
    }
  }
}

void Renderer::Impl::drawUi() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, window.drawableWidth(), window.drawableHeight());
  const UiDrawList* list = uiSource ? uiSource() : nullptr;
  if (!list || list->vertices.empty() || list->batches.empty()) return;
  if (!uiVao) {
    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiBuffer);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer);
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(UiVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(UiVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(UiVertex, color));
  }
  glBindVertexArray(uiVao);
  // The vertex array does not record this binding, so the upload below needs it set on every call.
  glBindBuffer(GL_ARRAY_BUFFER, uiBuffer);
  // An unchanged list draws again from the buffer it was uploaded to.
  if (list != uploadedUi || list->version != uploadedUiVersion) {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->vertices.size() * sizeof(UiVertex)),
                 list->vertices.data(), GL_DYNAMIC_DRAW);
    uploadedUi = list;
    uploadedUiVersion = list->version;
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75,
  // where the colour factors would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if (!uiPlainMade) {
    uiPlain = gl::Program("ui-plain", gl::shaders::kUiVertex, gl::shaders::kUiPlainFragment);
    uiPlainMade = true;
  }
  const Vec2 screen(static_cast<float>(std::max(window.width(), 1)),
                    static_cast<float>(std::max(window.height(), 1)));
  // The order matters: ui comes last and stays in use, which is what `current` assumes below.
  for (gl::Program* p : {&uiPlain, &ui}) {
    p->use();
    p->set("uScreen", screen);
  }
  const gl::Program* current = &ui;
  glActiveTexture(GL_TEXTURE0);
  const auto vertexCount = static_cast<uint32_t>(list->vertices.size());
  for (const UiBatch& b : list->batches) {
    // The check on first also keeps the subtraction in the draw call from wrapping below zero.
    // With 90 vertices, a batch of 60 starting at 60 draws 30.
    if (b.count == 0 || b.first >= vertexCount) continue;
    // A plain colour samples no texture: on a CPU rasteriser that halves what its pixels cost.
    const gl::Program* wanted = b.texture < 0 && b.renderTarget < 0 ? &uiPlain : &ui;
    if (wanted != current) (current = wanted)->use();
    GLuint tex = white;
    // Render textures come bottom-up; the UI geometry already turns their rows the right way.
    if (b.renderTarget >= 0) {
      auto it = targets.find(b.renderTarget);
      if (it == targets.end()) continue;  // no camera draws that target (yet)
      tex = shownTexture(it->second);
    } else if (b.texture >= 0 && static_cast<size_t>(b.texture) < list->textures.size() &&
               list->textures[b.texture]) {
      tex = uiTexture(*list->textures[b.texture]);
    }
    if (wanted == &ui) glBindTexture(GL_TEXTURE_2D, tex);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first),
                 static_cast<GLsizei>(std::min(b.count, vertexCount - b.first)));
    stats.drawCalls++;
  }
  // Leaves blending off, depth test and culling on, whatever they were before the pass.
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glBindVertexArray(0);
}

bool Renderer::readPixels(PixelImage& out) {
  int w = impl_->window.drawableWidth(), h = impl_->window.drawableHeight();
  if (w <= 0 || h <= 0) return false;
  while (glGetError() != GL_NO_ERROR) {
  }  // earlier errors are not this read's
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<uint8_t> raw(size_t(w) * h * 4);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  out.width = w, out.height = h;
  out.rgba.resize(raw.size());
  const size_t row = size_t(w) * 4;
  // GL returns the bottom row first, so rows are flipped: with h = 3, output row 0 comes from raw
  // row 2.
  for (int y = 0; y < h; ++y) std::copy_n(&raw[size_t(h - 1 - y) * row], row, &out.rgba[size_t(y) * row]);
  // Blending leaves varying alpha in the frame; the image is made opaque.
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return glGetError() == GL_NO_ERROR;
}

bool Renderer::screenshot(const std::string& pngPath) {
  PixelImage img;
  if (!readPixels(img)) {
    warnf("screenshot: could not read the frame");
    return false;
  }
  if (!writePng(pngPath, img)) {
    warnf("screenshot: could not write ", pngPath);
    return false;
  }
  return true;
}

}  // namespace gs
