/*
 * Routes pointer and key input to the UI objects and builds the draw list that shows them. Hit
 * tests and drawing both work on the nodes of layoutAll, whose draw order, read backwards, gives
 * the topmost object first. A press is remembered by pointer id from down to release, so drags and
 * the release go to the object first pressed, wherever the pointer is by then. The draw list is
 * kept until its fingerprint or an atlas version changes. uiEvents empties the overlay texts, so a
 * frame's texts must be queued after it and before buildDrawList.
 */
#include "platform/ui/ui_system.h"

#include "platform/ui/button.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_geometry.h"
#include "platform/ui/ui_layout.h"

namespace gs {
namespace {

bool isPointerHandler(Component* c) { return dynamic_cast<PointerHandler*>(c) && c->isActiveAndEnabled(); }

bool hasPointerHandler(const SceneObject* o) {
  for (auto& c : o->components())
    if (isPointerHandler(c.get())) return true;
  return false;
}

// Either component is enough, and neither needs a pointer handler: a plain picture can stop a
// press from reaching what lies beneath it.
bool isRaycastTarget(const SceneObject* o) {
  if (auto* img = o->getComponent<Image>(); img && img->isActiveAndEnabled() && img->raycastTarget)
    return true;
  if (auto* t = o->getComponent<Text>(); t && t->isActiveAndEnabled() && t->raycastTarget) return true;
  return false;
}

const Vec4 kFocusRing{1.0f, 0.80f, 0.18f, 1};
constexpr float kFocusRingGrow = 7;  // canvas units around the focused control
constexpr float kHoverLift = 1.18f;  // brightens a button under the mouse

}  // namespace

Vec4 UiSystem::tintOf(const SceneObject* o, const SceneObject* hovered) const {
  auto* b = o->getComponent<Button>();
  if (!b || !b->isActiveAndEnabled()) return Vec4(1);
  Vec4 t = b->tint();
  // Only rgb is lifted, so a tint of 0.8 becomes 0.944 while alpha stays. A held button keeps its
  // pressed look even under the mouse.
  if (b->interactable && !b->held() && o == hovered) t = Vec4(Vec3(t) * kHoverLift, t.a);
  return t;
}

std::optional<Vec2> UiSystem::hoverPosition() const {
  auto* in = engine_.subsystem<Input>();
  std::optional<Vec2> at = in ? in->hoverPosition() : std::nullopt;
  // After a key press the resting mouse stops counting as hovering, until it reports a position
  // other than the one stored then.
  if (keysActed_ && at == hoverWhenKeysActed_) return std::nullopt;
  return at;
}

SceneObject* UiSystem::focused() const { return focus_.resolve(layoutAll(engine_, screen_)); }

SceneObject* UiSystem::hovered() const {
  auto at = hoverPosition();
  return at ? pressTargetAt(*at) : nullptr;
}

UiSystem::UiSystem(Engine& engine) : engine_(engine) { engine_.addSubsystem(this); }
UiSystem::~UiSystem() { engine_.removeSubsystem(this); }

UiSystem* UiSystem::get() { return Engine::hasCurrent() ? Engine::current().subsystem<UiSystem>() : nullptr; }

// At least one pixel each way, so a window reported as 0 x 0 still gives the layout a size to work
// with.
void UiSystem::setScreenSize(int width, int height) { screen_ = {std::max(width, 1), std::max(height, 1)}; }

void UiSystem::buildOnce(const std::vector<UiNode>& nodes, SceneObject* ringed, SceneObject* lit) {
  list_.clear();
  // The order must match kUiSpriteTexture (0) and kUiFontTexture (1), which the batches use as
  // indices.
  list_.textures = {&SpriteAtlas::shared().texture(), &FontAtlas::shared().texture()};
  ++list_.version;
  UiGeometry g(list_);
  for (auto& node : nodes) {
    // Image, text, then ring: on one object each lies over the one before. Its children are later
    // nodes and cover all three.
    if (auto* img = node.object->getComponent<Image>(); img && img->isActiveAndEnabled())
      g.image(*img, node, tintOf(node.object, lit));
    if (auto* t = node.object->getComponent<Text>(); t && t->isActiveAndEnabled()) g.text(*t, node);
    // Two outlines side by side make one bold ring around the focused control.
    if (node.object == ringed)
      for (float grow : {kFocusRingGrow, kFocusRingGrow - 3})
        g.frame("rounded-outline", node, kFocusRing, grow);
  }
  // Overlay space: window pixels, y flipped to the UI's y up, the text hanging below its point.
  for (auto& o : overlay_) {
    TextStyle st;
    st.face = FontAtlas::shared().face("regular");
    st.size = o.size;
    st.hAlign = st.vAlign = 0;
    st.wrap = false;
    // The map has scale 1, so the size is in window pixels. The rectangle reaches down from y = 0,
    // and y = -10 lands 10 pixels below o.pos; its huge width and height have no effect with left
    // and top alignment and no wrapping.
    Affine2 xf{{1, 0}, {0, -1}, o.pos};
    g.text(o.text, st, o.color, xf, {{0, -1e5f}, {1e5f, 0}});
  }
  g.finish();
}

std::pair<uint32_t, uint32_t> UiSystem::atlasVersions() {
  return {SpriteAtlas::shared().texture().version, FontAtlas::shared().texture().version};
}

const UiDrawList& UiSystem::buildDrawList() {
  auto nodes = layoutAll(engine_, screen_);
  // Subtrees left out of the picture only: they still take their presses.
  if (!undrawn_.empty())
    std::erase_if(nodes, [this](const UiNode& n) {
      // Climbing the parents drops everything below a listed object too. An expired reference
      // yields null, which never equals o here.
      for (const SceneObject* o = n.object; o; o = o->parent())
        for (const auto& r : undrawn_)
          if (r.get() == o) return true;
      return false;
    });
  SceneObject* ringed = focus_.resolve(nodes);
  auto hover = hoverPosition();
  // Uses the filtered nodes, so an object left out of the picture cannot take the highlight from
  // one that is drawn.
  SceneObject* lit = hover ? pressTargetAt(*hover, nodes) : nullptr;
  fingerprint(nodes, ringed, lit, nextFingerprint_);
  // The atlases count as well as the inputs, because the list holds uvs into them.
  if (nextFingerprint_ == fingerprint_ && atlasVersions() == builtAtlases_) return list_;
  auto& fonts = FontAtlas::shared();
  // Cleared first, so that the flag tells of this build alone.
  fonts.clearOverflow();
  buildOnce(nodes, ringed, lit);
  // A full glyph atlas started over mid-frame; the glyphs placed before that are stale.
  if (fonts.overflowed()) {
    fonts.clearOverflow();
    // Building again clears the list and takes its glyphs from the restarted atlas. It is repeated
    // once only, so text too large for the atlas cannot loop here.
    buildOnce(nodes, ringed, lit);
  }
  fingerprint_.swap(nextFingerprint_);
  builtAtlases_ = atlasVersions();  // after the build: the glyphs it added changed the version
  return list_;
}

std::optional<std::array<Vec2, 4>> UiSystem::screenCornersOf(const SceneObject* obj) const {
  auto n = layoutOne(obj, screen_);
  if (!n) return std::nullopt;
  auto c = corners(n->rect);
  for (auto& p : c) p = n->toScreen.apply(p);
  return c;
}

std::optional<UiRect> UiSystem::screenRectOf(const SceneObject* obj) const {
  auto c = screenCornersOf(obj);
  if (!c) return std::nullopt;
  // The upright box around the corners, larger than a turned object: a 100 x 100 square at 45°
  // gives about 141 x 141.
  return boundsOf(*c);
}

std::optional<Vec2> UiSystem::screenCenterOf(const SceneObject* obj) const {
  auto n = layoutOne(obj, screen_);
  if (!n) return std::nullopt;
  return n->toScreen.apply(n->rect.center());
}

std::optional<Vec2> UiSystem::screenToLocal(const SceneObject* obj, Vec2 screen) const {
  auto n = layoutOne(obj, screen_);
  // A flattened map has no inverse; inverse() would return zeros and send every point to the
  // origin.
  if (!n || n->toScreen.determinant() == 0) return std::nullopt;
  return n->toScreen.inverse().apply(screen);
}

std::optional<UiRect> UiSystem::localRectOf(const SceneObject* obj) const {
  auto n = layoutOne(obj, screen_);
  if (!n) return std::nullopt;
  return n->rect;
}

SceneObject* UiSystem::hitTest(Vec2 screen) const {
  return pressTargetAt(screen, layoutAll(engine_, screen_), false);
}

SceneObject* UiSystem::pressTargetAt(Vec2 screen) const {
  return pressTargetAt(screen, layoutAll(engine_, screen_));
}

SceneObject* UiSystem::pressTargetAt(Vec2 screen, const std::vector<UiNode>& nodes) const {
  return pressTargetAt(screen, nodes, true);
}

// Takes the topmost raycast target under the point, then, if handlerOnly, the nearest object from
// it upwards that has a live handler. A press on a button's label thus reaches the button. Where
// no ancestor handles it the result is null, and objects beneath are not tried.
SceneObject* UiSystem::pressTargetAt(Vec2 screen, const std::vector<UiNode>& nodes, bool handlerOnly) const {
  SceneObject* hit = nullptr;
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    // An object scaled to nothing is passed over: its zero inverse would map every point to (0,
    // 0), which its rectangle may well contain.
    if (!isRaycastTarget(it->object) || it->toScreen.determinant() == 0) continue;
    if (it->rect.contains(it->toScreen.inverse().apply(screen))) {
      hit = it->object;
      break;
    }
  }
  if (!handlerOnly) return hit;
  for (SceneObject* o = hit; o; o = o->parent())
    if (hasPointerHandler(o)) return o;
  return nullptr;
}

SceneObject* UiSystem::pressedBy(int pointerId) const {
  auto it = presses_.find(pointerId);
  return it == presses_.end() ? nullptr : it->second.target.get();
}

void UiSystem::overlayText(Vec2 pos, std::string text, float size, Vec4 color) {
  overlay_.push_back({pos, std::move(text), size, color});
}

void UiSystem::dispatch(SceneObject* target, Phase phase, const PointerData& data) {
  if (!target || !target->activeInHierarchy()) return;
  // Collected first: a handler may add, remove or disable components of this object.
  std::vector<Ref<Component>> handlers;
  for (auto& c : target->components())
    if (isPointerHandler(c.get())) handlers.push_back(c.get());
  for (auto& ref : handlers) {
    Component* c = ref.get();
    // Checked again for each handler, since one called earlier may have removed or disabled this
    // one.
    if (!c || !c->isActiveAndEnabled()) continue;
    auto* h = dynamic_cast<PointerHandler*>(c);
    switch (phase) {
      case Phase::Down:
        h->onPointerDown(data);
        break;
      case Phase::Drag:
        h->onDrag(data);
        break;
      case Phase::Up:
        h->onPointerUp(data);
        break;
      case Phase::Click:
        h->onPointerClick(data);
        break;
    }
  }
}

void UiSystem::release(int id, Vec2 pos, bool allowClick) {
  auto it = presses_.find(id);
  if (it == presses_.end()) return;
  // Copied and erased before any handler runs, so handlers may change presses_ freely and
  // pressedBy no longer reports this press.
  Press p = it->second;
  presses_.erase(it);
  SceneObject* target = p.target.get();
  if (!target) return;
  PointerData d{id, pos, p.pressPos, pos - p.lastPos, target};
  // Click before up: the release handler has the last word, so a click handler that gives the
  // press look (0.8) is undone by the release (1) instead of the other way round. A click that
  // hides its button still releases it, through Button::onDisable.
  if (allowClick && pressTargetAt(pos) == target) dispatch(target, Phase::Click, d);
  // Fetched again because the click handler may have destroyed the target.
  if (p.target.get()) dispatch(p.target.get(), Phase::Up, d);
}

void UiSystem::handlePointer(const PointerEvent& e) {
  using P = PointerEvent::Phase;
  if (e.phase == P::Down) {
    release(e.id, e.position, false);  // a missed release: let the old widget go first
    SceneObject* target = pressTargetAt(e.position);
    if (!target) return;
    // Stored before the dispatch, so pressedBy already answers inside onPointerDown. Where nothing
    // was hit no press exists, and the pointer's later moves and release do nothing.
    presses_[e.id] = {target, e.position, e.position};
    dispatch(target, Phase::Down, {e.id, e.position, e.position, Vec2(0), target});
  } else if (e.phase == P::Move) {
    auto it = presses_.find(e.id);
    if (it == presses_.end()) return;
    Press& p = it->second;
    PointerData d{e.id, e.position, p.pressPos, e.position - p.lastPos, p.target.get()};
    // Down at x = 100, then moves to 110 and 115 give deltas of 10 and 5, with pressPos still 100.
    // Updated before the dispatch, as a handler could erase the entry p refers to.
    p.lastPos = e.position;
    dispatch(d.target, Phase::Drag, d);
  } else {
    release(e.id, e.position, true);
  }
}

void UiSystem::uiEvents() {
  overlay_.clear();
  auto* in = engine_.subsystem<Input>();
  if (!in) return;
  // An own copy, so the loop does not depend on the input's list while handlers run.
  std::vector<PointerEvent> events = in->pointerEvents();
  for (auto& e : events) handlePointer(e);
  // The keys act after this frame's pointers; the layout is made only on a frame they act in.
  if (keysActed_ && in->hoverPosition() != hoverWhenKeysActed_) keysActed_ = false;  // the mouse moved
  if (focus_.wantsKeys(*in)) {
    focus_.update(*in, layoutAll(engine_, screen_));
    keysActed_ = true;
    hoverWhenKeysActed_ = in->hoverPosition();
  }
}

}  // namespace gs
