#pragma once
// What every menu handler shares: the press look on the pressed button, the click cue, and the
// scene loads relative to the screen's own index (the order of the six scenes is fixed).
#include "game/state/SoundManager.h"
#include "platform/scene/scene.h"

namespace menu {

// Pressed buttons shrink to 0.8 until their release handler gives them back 1.
inline void pressLook(gs::SceneObject* button) {
  if (button) button->setLocalScale(gs::Vec3(0.8f));
}
inline void releaseLook(gs::SceneObject* button) {
  if (button) button->setLocalScale(gs::Vec3(1.0f));
}
inline void click(const gs::Ref<SoundManager>& sound) {
  if (sound) sound->ButtonClickSound();
}
inline void setActive(const gs::Ref<gs::SceneObject>& obj, bool shown) {
  if (obj) obj->setActive(shown);
}
// Loads the scene `delta` places after (or before) the active one.
inline void loadRelative(gs::Component& from, int delta) {
  from.engine().loadScene(from.engine().activeSceneIndex() + delta);
}

}  // namespace menu
