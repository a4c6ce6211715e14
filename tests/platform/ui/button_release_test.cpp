#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_system.h"

namespace gs {
namespace {

// A pedal hidden while a finger holds it must let go, or the bus would keep its throttle.
TEST(ButtonRelease, HidingAHeldButtonRunsItsReleaseBindings) {
  Engine engine;
  Input input(engine);
  UiSystem ui(engine);
  auto* canvas = engine.createObject("Canvas");
  canvas->addComponent<Canvas>();
  auto* pedal = engine.createObject("Pedal", canvas);
  pedal->addComponent<Image>();
  auto* button = pedal->addComponent<Button>();
  int released = 0;
  button->released.add(&released, [&released] { ++released; });
  engine.frame(1 / 60.f);
  input.pointerDown(1, *ui.screenCenterOf(pedal));
  engine.frame(1 / 60.f);
  ASSERT_TRUE(button->held());
  pedal->setActive(false);
  EXPECT_EQ(released, 1);
  EXPECT_FALSE(button->held());
  pedal->setActive(true);
  EXPECT_EQ(released, 1) << "showing it again presses nothing";
}

}  // namespace
}  // namespace gs
