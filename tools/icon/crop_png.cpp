// crop_png IN.png X Y W H SIZE OUT.png: cuts the rectangle (X, Y, W, H) out
// of a picture and writes it scaled to SIZE x SIZE. Makes the game's icon
// from the template line-up sheet (scripts/make_icon.sh).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "stb_image.h"
#include "stb_image_resize.h"
#include "stb_image_write.h"

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fputs("usage: crop_png IN.png X Y W H SIZE OUT.png\n", stderr);
    return 2;
  }
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]), w = std::atoi(argv[4]), h = std::atoi(argv[5]);
  const int size = std::atoi(argv[6]);
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(argv[1], &width, &height, &channels, 4);
  if (!pixels) {
    std::fprintf(stderr, "crop_png: cannot read %s: %s\n", argv[1], stbi_failure_reason());
    return 2;
  }
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > width || y + h > height || size <= 0 || size > 4096) {
    std::fprintf(stderr, "crop_png: rectangle %d,%d %dx%d or size %d does not fit a %dx%d picture\n", x, y, w, h, size,
                 width, height);
    stbi_image_free(pixels);
    return 2;
  }
  std::vector<unsigned char> out(static_cast<size_t>(size) * size * 4);
  const unsigned char* origin = pixels + (static_cast<size_t>(y) * width + x) * 4;
  stbir_resize_uint8(origin, w, h, width * 4, out.data(), size, size, size * 4, 4);
  stbi_image_free(pixels);
  if (!stbi_write_png(argv[7], size, size, 4, out.data(), size * 4)) {
    std::fprintf(stderr, "crop_png: cannot write %s\n", argv[7]);
    return 2;
  }
  return 0;
}
