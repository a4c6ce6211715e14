// The static town builds from the real content on its own, as a bench builds it, without the
// gameplay scene's builder around it: its checkposts' barriers get their animation.
#include <gtest/gtest.h>

#include "game/content/GameContent.h"
#include "game/world/TownBuilderParts.h"
#include "platform/anim/animator.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/engine.h"

namespace {

TEST(StaticTown, BuildsOnItsOwnWithEveryCheckpostBarrierAnimated) {
  gs::Engine engine;
  gs::PhysicsWorld world(engine);
  GameContent content = loadValidContent(GS_CONTENT_DIR);
  townbuild::buildStaticTown(engine, content.town);
  ASSERT_FALSE(content.town.checkposts.empty());
  for (const Checkpost& c : content.town.checkposts) {
    SCOPED_TRACE(c.id);
    gs::SceneObject* barrier = engine.find("Checkposts/" + c.id + "/Barrier", true);
    ASSERT_NE(barrier, nullptr);
    auto* animator = barrier->getComponent<gs::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->controller.name, "checkpostBarrier");
  }
}

}  // namespace
