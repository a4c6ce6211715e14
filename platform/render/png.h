#pragma once
// PNG files for screenshots and the tests that look at them (RGBA8, row 0 at the top).
#include <cstdint>
#include <string>
#include <vector>

namespace gs {

struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

bool writePng(const std::string& path, const PixelImage& image);
// False (image left empty) when the file is missing or not an image.
bool readPng(const std::string& path, PixelImage& out);

}  // namespace gs
