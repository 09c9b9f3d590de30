#include "platform/gl/image_io.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <vector>

#include "fileio/safe_file.h"

namespace platform {

bool DecodeImage(const std::uint8_t* bytes, std::size_t size, Image& out, std::string& error) {
  out = Image{};
  if (size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
    error = size == 0 ? "image data is empty" : "image data is too large";
    return false;
  }
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
  if (!pixels) {
    error = std::string("cannot decode image: ") + stbi_failure_reason();
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(pixels);
  return true;
}

bool LoadImageFile(const std::string& path, Image& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    out = Image{};
    error = "cannot open " + path;
    return false;
  }
  std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!DecodeImage(data.data(), data.size(), out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool SavePng(const std::string& path, const Image& image, std::string& error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    error = "no image to write";
    return false;
  }
  // Encoded in memory, then written so that a failed write keeps the
  // previous file (fileio::WriteFileSafely).
  std::vector<std::uint8_t> png;
  const auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* first = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), first, first + size);
  };
  if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    error = "cannot write " + path + ": the image cannot be encoded";
    return false;
  }
  try {
    fileio::WriteFileSafely(path, png);
  } catch (const fileio::FileError& e) {
    // "PATH: cannot write: REASON" as "cannot write PATH: REASON".
    const std::string what = e.what();
    const size_t at = what.find(": cannot write: ");
    error = "cannot write " + path + ": " + (at == std::string::npos ? what : what.substr(at + 16));
    return false;
  }
  return true;
}

}  // namespace platform
