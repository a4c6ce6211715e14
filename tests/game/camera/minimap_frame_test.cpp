// The minimap's frame leaves its centre cell out because the opaque map lies over it: that only
// holds while the map covers the whole cell, at every window shape the canvas scales to.
#include <gtest/gtest.h>

#include <memory>

#include "app/host.h"
#include "platform/io/scene_list.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/engine.h"
#include "platform/ui/image.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_system.h"
#include "tests/scratch_dir.h"

namespace gs::test {
namespace {

TEST(MinimapFrame, TheMapCoversTheFramesLeftOutCentreAtEveryWindowShape) {
  Prefs::useMemory();
  Prefs::setInt("levelno", 1);
  app::Options o;
  o.headless = true;
  ScratchDir dir("minimap-frame");
  auto host = std::make_unique<app::Host>(o, loadSceneList(GS_CONTENT_DIR), GS_CONTENT_DIR, dir.path());
  Engine& engine = host->engine();
  engine.loadSceneNow(5);
  engine.frame(1.0f / 60.0f);
  SceneObject* frame = engine.find("Canvas/Hud/MiniMap");
  SceneObject* map = engine.find("Canvas/Hud/MiniMap/Map");
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(map, nullptr);
  const Image* img = frame->getComponent<Image>();
  ASSERT_FALSE(img->fillCenter) << "read from the scene file";
  ASSERT_EQ(map->getComponent<Image>()->color.a, 1) << "a see-through map would show the missing centre";
  const Sprite& s = SpriteAtlas::shared().find(img->sprite);
  ASSERT_TRUE(s.sliced());
  for (Vec2 screen : {Vec2(800, 600), Vec2(1280, 720), Vec2(1920, 1080), Vec2(1024, 768), Vec2(2560, 1080)}) {
    SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
    auto f = layoutOne(frame, screen);
    ASSERT_TRUE(f);
    // The centre cell as UiGeometry cuts it (the borders fit, nothing squeezes them).
    Vec4 bd = s.border * img->borderScale;
    ASSERT_LE(bd.x + bd.z, f->rect.size().x);
    ASSERT_LE(bd.y + bd.w, f->rect.size().y);
    Vec2 lo = f->toScreen.apply(f->rect.min + Vec2(bd.x, bd.y));
    Vec2 hi = f->toScreen.apply(f->rect.max - Vec2(bd.z, bd.w));
    UiRect cell{glm::min(lo, hi), glm::max(lo, hi)};
    auto m = layoutOne(map, screen);
    ASSERT_TRUE(m);
    Vec2 a = m->toScreen.apply(m->rect.min), b = m->toScreen.apply(m->rect.max);
    UiRect shown{glm::min(a, b), glm::max(a, b)};
    // A pixel or more to spare, so no edge pixel of the cell falls outside the map.
    EXPECT_LE(shown.min.x + 1, cell.min.x);
    EXPECT_LE(shown.min.y + 1, cell.min.y);
    EXPECT_GE(shown.max.x - 1, cell.max.x);
    EXPECT_GE(shown.max.y - 1, cell.max.y);
  }
}

}  // namespace
}  // namespace gs::test
