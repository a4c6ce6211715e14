/*
 * Fills two text objects whenever the screen is enabled, one with the build's version line and the
 * other with a credits list joined from a constant table. Close only deactivates the object, so
 * the next enabling fills both again.
 */
#include "game/frontend/AboutScreen.h"

#include "platform/core/about.h"
#include "platform/ui/text.h"

GS_REGISTER(AboutScreen)

void AboutScreen::reflect(gs::Reflector<AboutScreen>& r) {
  r.field("version", &AboutScreen::version)
      .field("libraries", &AboutScreen::libraries)
      .handler("Close", &AboutScreen::Close);
}

namespace {
struct Library {
  const char* name;
  const char* use;
  const char* licence;
};
const Library kLibraries[] = {
    {"SDL 2", "window, input, sound", "zlib licence"},
    {"libepoxy", "OpenGL loading", "MIT licence"},
    {"Bullet Physics", "physics and the buses' wheels", "zlib licence"},
    {"Recast & Detour", "navigation meshes", "zlib licence"},
    {"SQLite", "saved progress", "public domain"},
    {"JSON for Modern C++", "content files", "MIT licence"},
    {"GLM", "mathematics", "MIT licence"},
    {"stb", "fonts and images", "MIT licence or public domain"},
    {"DejaVu fonts", "text", "Bitstream Vera licence"},
};
}  // namespace

std::string AboutScreen::librariesText() {
  std::string out;
  // The newline goes before a row, not after it, so the text has no trailing blank line; the first
  // row gives "SDL 2 (window, input, sound) - zlib licence".
  for (auto& l : kLibraries)
    out += std::string(out.empty() ? "" : "\n") + l.name + " (" + l.use + ") - " + l.licence;
  return out;
}

void AboutScreen::onEnable() {
  // An unset reference or an object without a Text is skipped, and the other text is still filled.
  if (auto* t = version ? version->getComponent<gs::Text>() : nullptr)
    t->text = gs::versionLine().empty() ? "Garrison Shuttle" : gs::versionLine();
  if (auto* t = libraries ? libraries->getComponent<gs::Text>() : nullptr) t->text = librariesText();
}

void AboutScreen::Close() { object().setActive(false); }
