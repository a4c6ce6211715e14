#pragma once
// A small engine with input and UI, and helpers that build widgets in code.
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace gs::uitest {

struct UiFixture : ::testing::Test {
  Engine engine;
  Input input{engine};
  UiSystem ui{engine};
  SceneObject* canvas = nullptr;

  UiFixture() {
    canvas = engine.createObject("Canvas");
    canvas->addComponent<Canvas>();
  }
  // A box of a fixed size at an anchor point of its parent, with an Image.
  SceneObject* box(const std::string& name, SceneObject* parent, Vec2 anchor, Vec2 pos, Vec2 size,
                   Vec2 pivot = {0.5f, 0.5f}) {
    auto* o = engine.createObject(name, parent ? parent : canvas);
    rectOf(*o).place(anchor, pos, size, pivot);
    o->addComponent<Image>();
    return o;
  }
  SceneObject* button(const std::string& name, Vec2 pos, Vec2 size = {100, 100},
                      SceneObject* parent = nullptr) {
    auto* o = box(name, parent, {0.5f, 0.5f}, pos, size);
    o->addComponent<Button>();
    return o;
  }
  void frame() { engine.frame(1 / 60.f); }
  // Window pixel of a canvas point at the reference size (1280×720, y up from the bottom-left).
  static Vec2 px(Vec2 canvasPoint) { return {canvasPoint.x, 720 - canvasPoint.y}; }
  static Vec2 centre(Vec2 offset = {0, 0}) { return px(Vec2(640, 360) + offset); }
};

}  // namespace gs::uitest
