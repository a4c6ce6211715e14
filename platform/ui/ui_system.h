#pragma once
// The UI service: lays out the canvases for the window size, routes pointer events to widgets
// (each pointer id on its own) and builds the draw list the renderer draws on top of the scene.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/input.h"
#include "platform/scene/engine.h"
#include "platform/ui/focus.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/ui_rect.h"

namespace gs {

class UiSystem : public Subsystem {
 public:
  explicit UiSystem(Engine& engine);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;
  // The running engine's UI, or nullptr.
  static UiSystem* get();

  // Window size in pixels (the headless default is 1280×720).
  void setScreenSize(int width, int height);
  Vec2 screenSize() const { return screen_; }

  // This frame's triangles; the pointers stay valid until the next call. Made again only when
  // something drawn differs from the last frame (see fingerprint()); else the same list.
  const UiDrawList& buildDrawList();
  // These subtrees are not drawn (they still lay out and take presses): the replay theatre
  // shows the road where the driving controls would be, while the recording still presses them.
  void setUndrawn(std::vector<Ref<SceneObject>> roots) {
    undrawn_ = std::move(roots);
    forgetDrawList();
  }
  // Makes the next buildDrawList start from scratch.
  void forgetDrawList() { fingerprint_.clear(); }

  // Window-pixel geometry of a shown UI object; empty when it is hidden or not under a canvas.
  std::optional<Vec2> screenCenterOf(const SceneObject* obj) const;
  std::optional<UiRect> screenRectOf(const SceneObject* obj) const;  // bounds of the turned corners
  // Corners bottom-left, top-left, top-right, bottom-right of the object's own rectangle.
  std::optional<std::array<Vec2, 4>> screenCornersOf(const SceneObject* obj) const;
  // A window point in the object's own space (canvas units, y up, origin at its pivot).
  std::optional<Vec2> screenToLocal(const SceneObject* obj, Vec2 screen) const;
  std::optional<UiRect> localRectOf(const SceneObject* obj) const;
  // The topmost shown raycast target (Image or Text with raycastTarget) under a window point.
  SceneObject* hitTest(Vec2 screen) const;
  // The object that would receive a press at this point: the hit or its nearest ancestor that
  // carries a pointer handler (Button, Slider, UiEvents, ...).
  SceneObject* pressTargetAt(Vec2 screen) const;
  // The same over a layout already made this frame.
  SceneObject* pressTargetAt(Vec2 screen, const std::vector<UiNode>& nodes) const;
  // The object a pointer holds pressed, or nullptr.
  SceneObject* pressedBy(int pointerId) const;

  // The control the keyboard and gamepad act on (ringed), and the one under the resting mouse
  // (lit). Both are found from the layout when asked, and when the frame is drawn.
  SceneObject* focused() const;
  SceneObject* hovered() const;

  // Text drawn on top of everything this frame only: top-left in window pixels, size in pixels.
  void overlayText(Vec2 pos, std::string text, float size, Vec4 color = Vec4(1));
  size_t overlayCount() const { return overlay_.size(); }

  // Routes one pointer event now (uiEvents does this with the frame's input).
  void handlePointer(const PointerEvent& e);

  void uiEvents() override;
  void sceneUnloaded() override {
    presses_.clear();
    focus_.reset();
  }

 private:
  std::vector<Ref<SceneObject>> undrawn_;
  struct Press {
    Ref<SceneObject> target;
    Vec2 pressPos{0};
    Vec2 lastPos{0};
  };
  struct OverlayItem {
    Vec2 pos;
    std::string text;
    float size;
    Vec4 color;
  };
  enum class Phase { Down, Drag, Up, Click };
  void dispatch(SceneObject* target, Phase phase, const PointerData& data);
  void release(int id, Vec2 pos, bool allowClick);
  void buildOnce(const std::vector<UiNode>& nodes, SceneObject* ringed, SceneObject* lit);
  // Everything the list is made from but the atlases: the screen, each shown node's place, its
  // image's and text's drawn fields, its tint, the focus ring and the overlay texts.
  void fingerprint(const std::vector<UiNode>& nodes, SceneObject* ringed, SceneObject* lit,
                   std::string& out) const;
  Vec4 tintOf(const SceneObject* o, const SceneObject* hovered) const;
  // Where the mouse rests, unless it has not moved since the keys last moved or pressed the focus
  // (the keyboard took over: the tile under a still mouse stays unlit).
  std::optional<Vec2> hoverPosition() const;
  SceneObject* pressTargetAt(Vec2 screen, const std::vector<UiNode>& nodes, bool handlerOnly) const;

  Engine& engine_;
  Vec2 screen_{1280, 720};
  std::map<int, Press> presses_;
  FocusNavigator focus_{*this};
  bool keysActed_ = false;
  std::optional<Vec2> hoverWhenKeysActed_;
  std::vector<OverlayItem> overlay_;
  UiDrawList list_;
  std::string fingerprint_, nextFingerprint_;
  // The sprite and glyph atlases' versions as the last build left them.
  static std::pair<uint32_t, uint32_t> atlasVersions();
  std::pair<uint32_t, uint32_t> builtAtlases_{~0u, ~0u};
};

}  // namespace gs
