// The one home of the stb image implementations; static, so no other library's copy can clash.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "platform/render/png.h"

namespace gs {

bool writePng(const std::string& path, const PixelImage& image) {
  // Refuses an empty image or a buffer shorter than width * height * 4 bytes, because the encoder
  // reads that many unchecked; a 2 x 2 image needs 16.
  if (image.width <= 0 || image.height <= 0 || image.rgba.size() < size_t(image.width) * image.height * 4)
    return false;
  return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) != 0;
}

bool readPng(const std::string& path, PixelImage& out) {
  out = {};
  int w = 0, h = 0, n = 0;
  // Asking for 4 channels makes the decoder expand grey or RGB files to RGBA; n only receives the
  // file's own count.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) return false;
  out.width = w;
  out.height = h;
  out.rgba.assign(data, data + size_t(w) * h * 4);
  // The pixels are copied into out by now, so the decoder's buffer can go.
  stbi_image_free(data);
  return true;
}

}  // namespace gs
