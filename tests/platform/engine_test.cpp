/*
 * Checks that a newly created object is active in the hierarchy.
 */
#include <gtest/gtest.h>

#include "platform/scene/scene.h"

namespace gs {
namespace {

TEST(Engine, CreatesObjects) {
  Engine e;
  auto* o = e.createObject("A");
  EXPECT_TRUE(o->activeInHierarchy());
}

}  // namespace
}  // namespace gs
