#pragma once
// Pointer events as UI objects receive them. Mouse and touches alike; each pointer id is routed
// on its own, so two fingers can hold two widgets at once.
#include <functional>
#include <vector>

#include "platform/scene/scene.h"

namespace gs {

struct PointerData {
  int pointerId = 0;              // 0 = mouse; touches count from 1
  Vec2 position{0};               // window pixels, origin top-left, y down (screen up is (0, -1))
  Vec2 pressPosition{0};          // where this pointer went down
  Vec2 delta{0};                  // movement since this pointer's previous event, window pixels
  SceneObject* target = nullptr;  // the object receiving the events (the one pressed)
};

// Implemented by components on a UI object that want its pointer events. The object under a
// press that carries such a component (the hit object or its nearest ancestor) gets the down,
// every drag and the up of that pointer; the click follows the up when released over it.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void onPointerDown(const PointerData&) {}
  virtual void onDrag(const PointerData&) {}
  virtual void onPointerUp(const PointerData&) {}
  virtual void onPointerClick(const PointerData&) {}
};

// A handler whose own members take the event names (Button::onPointerDown is its binding list)
// receives the events through these instead.
class PointerReceiver : public PointerHandler {
 public:
  void onPointerDown(const PointerData& p) final { pointerDown(p); }
  void onDrag(const PointerData& p) final { pointerDrag(p); }
  void onPointerUp(const PointerData& p) final { pointerUp(p); }
  void onPointerClick(const PointerData& p) final { pointerClick(p); }

 protected:
  virtual void pointerDown(const PointerData&) {}
  virtual void pointerDrag(const PointerData&) {}
  virtual void pointerUp(const PointerData&) {}
  virtual void pointerClick(const PointerData&) {}
};

// Pointer events bound from code: add functions to the lists (the steering wheel binds these).
class UiEvents : public Component, public PointerReceiver {
  GS_COMPONENT(UiEvents)
 public:
  using Fn = std::function<void(const PointerData&)>;
  std::vector<Fn> onDown, onDrag, onUp, onClick;

 protected:
  void pointerDown(const PointerData& p) override { raise(onDown, p); }
  void pointerDrag(const PointerData& p) override { raise(onDrag, p); }
  void pointerUp(const PointerData& p) override { raise(onUp, p); }
  void pointerClick(const PointerData& p) override { raise(onClick, p); }

 private:
  static void raise(const std::vector<Fn>& fns, const PointerData& p) {
    auto copy = fns;
    for (auto& f : copy) f(p);
  }
};

// The object's UiEvents, added when missing.
UiEvents& uiEventsOf(SceneObject& obj);

}  // namespace gs
