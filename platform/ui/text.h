#pragma once
// A text label laid out inside its rectangle with the bundled fonts.
#include <string>

#include "platform/scene/scene.h"

namespace gs {

class Text : public Component {
  GS_COMPONENT(Text)
 public:
  std::string text;
  std::string font = "regular";  // "regular" or "bold"
  float fontSize = 28;           // reference pixels (canvas units)
  Vec4 color{1, 1, 1, 1};
  std::string horizontalAlign = "center";  // "left", "center", "right"
  std::string verticalAlign = "middle";    // "top", "middle", "bottom"
  bool wrap = true;                        // break lines at spaces to fit the width
  float lineSpacing = 1;                   // multiple of the font's line height
  bool raycastTarget = false;

  static void reflect(Reflector<Text>& r);
};

}  // namespace gs
