// The route palettes under simulated colour deficiencies.
//   palette_check                      the contrast of each palette's route line and bay markers
//                                      against road and grass for each viewer; exit 1 when a
//                                      deficiency-safe palette (1..3) falls under 3:1
//   palette_check IN.png OUT-PREFIX    write OUT-PREFIX-protan.png, -deutan.png, -tritan.png: the
//                                      screenshot as each viewer sees it
//   palette_check --compare WITH.png WITHOUT.png
//                                      two screenshots of one view with the route arrows on and
//                                      off: the pixels that differ are the arrows, the other shot
//                                      has what lies under them; the median contrast of the two for
//                                      each viewer, exit 1 under 3:1
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "game/camera/RoutePalette.h"
#include "game/frontend/GameSettings.h"
#include "game/state/Keys.h"
#include "platform/render/png.h"

namespace {

int table() {
  int failures = 0;
  std::printf("%-9s %-7s %-6s %-6s %5s %6s\n", "palette", "viewer", "shown", "over", "light", "ratio");
  for (int p = 0; p < Keys::palettes; ++p) {
    for (const PaletteContrast& c : paletteContrasts(p)) {
      bool fails = p > 0 && c.ratio < kPaletteMinContrast;
      failures += fails;
      std::printf("%-9s %-7s %-6s %-6s %5.2f %6.2f%s\n", GameSettings::paletteName(p),
                  ColourVision::name(c.deficiency), c.what, c.over, c.light, c.ratio,
                  fails ? "  UNDER 3:1" : "");
    }
    float worst = 99;
    for (const PaletteContrast& c : paletteContrasts(p)) worst = std::min(worst, c.ratio);
    std::printf("%-9s least %.2f:1%s\n\n", GameSettings::paletteName(p), worst,
                p == 0 ? " (the game's own, not held to 3:1)" : "");
  }
  std::printf(
      failures ? "palette check: %d contrasts under 3:1\n" : "palette check: every safe palette keeps 3:1\n",
      failures);
  return failures ? 1 : 0;
}

int simulateShot(const std::string& in, const std::string& prefix) {
  gs::PixelImage img;
  if (!gs::readPng(in, img)) {
    std::fprintf(stderr, "palette_check: %s: not a PNG image\n", in.c_str());
    return 2;
  }
  for (ColourVision::Deficiency d : {ColourVision::Deficiency::protan, ColourVision::Deficiency::deutan,
                                     ColourVision::Deficiency::tritan}) {
    gs::PixelImage out = img;
    for (size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
      gs::Vec3 c =
          ColourVision::simulate(gs::Vec3(img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]) / 255.0f, d);
      for (int k = 0; k < 3; ++k)
        out.rgba[i + k] = static_cast<uint8_t>(std::clamp(c[k], 0.0f, 1.0f) * 255 + 0.5f);
    }
    std::string path = prefix + "-" + ColourVision::name(d) + ".png";
    if (!gs::writePng(path, out)) {
      std::fprintf(stderr, "palette_check: %s cannot be written\n", path.c_str());
      return 2;
    }
    std::printf("wrote %s\n", path.c_str());
  }
  return 0;
}

bool load(const std::string& path, gs::PixelImage& img) {
  if (gs::readPng(path, img)) return true;
  std::fprintf(stderr, "palette_check: %s: not a PNG image\n", path.c_str());
  return false;
}

int compare(const std::string& withPath, const std::string& withoutPath) {
  gs::PixelImage with, without;
  if (!load(withPath, with) || !load(withoutPath, without)) return 2;
  if (with.width != without.width || with.height != without.height) {
    std::fprintf(stderr, "palette_check: %s and %s differ in size\n", withPath.c_str(), withoutPath.c_str());
    return 2;
  }
  int failures = 0;
  for (ColourVision::Deficiency d : ColourVision::kAll) {
    ShotContrast c = arrowsContrast(with, without, d);
    if (c.pixels < 50) {
      std::fprintf(stderr, "palette_check: only %zu pixels differ: no route arrows in view\n", c.pixels);
      return 2;
    }
    bool fails = c.median < kPaletteMinContrast;
    failures += fails;
    std::printf("%-7s median contrast %.2f:1 over %zu pixels%s\n", ColourVision::name(d), c.median, c.pixels,
                fails ? "  UNDER 3:1" : "");
  }
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return table();
  if (argc == 4 && std::string(argv[1]) == "--compare") return compare(argv[2], argv[3]);
  if (argc == 3) return simulateShot(argv[1], argv[2]);
  std::fprintf(stderr, "usage: palette_check [SCREENSHOT.png OUT-PREFIX | --compare WITH.png WITHOUT.png]\n");
  return 2;
}
