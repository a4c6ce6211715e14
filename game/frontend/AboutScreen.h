#pragma once
// The About screen of the main menu: the version and commit, and the libraries the game is built
// on with their licences.
#include "platform/scene/scene.h"

class AboutScreen : public gs::Component {
  GS_COMPONENT(AboutScreen)
 public:
  static void reflect(gs::Reflector<AboutScreen>& r);
  gs::Ref<gs::SceneObject> version;    // a Text: "garrison 0.1.0 (commit)"
  gs::Ref<gs::SceneObject> libraries;  // a Text: one library a line
  void onEnable() override;
  void Close();
  // Each library's line: "SDL 2 - zlib licence".
  static std::string librariesText();
};
