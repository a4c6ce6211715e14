/*
 * Registers the label component and lists its nine public fields under string names, so a field
 * left out here is unknown to reflection.
 */
#include "platform/ui/text.h"

namespace gs {

GS_REGISTER(Text)

void Text::reflect(Reflector<Text>& r) {
  r.field("text", &Text::text)
      .field("font", &Text::font)
      .field("fontSize", &Text::fontSize)
      .field("color", &Text::color)
      .field("horizontalAlign", &Text::horizontalAlign)
      .field("verticalAlign", &Text::verticalAlign)
      .field("wrap", &Text::wrap)
      .field("lineSpacing", &Text::lineSpacing)
      .field("raycastTarget", &Text::raycastTarget);
}

}  // namespace gs
