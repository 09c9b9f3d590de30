#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// 8-bit RGBA pixels, rows from the top down.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Decodes a PNG (or any format stb_image reads) into RGBA. On failure returns
// false and a one-line reason; out is left empty.
bool DecodeImage(const std::uint8_t* bytes, std::size_t size, Image& out, std::string& error);
bool LoadImageFile(const std::string& path, Image& out, std::string& error);

// Writes the image as a PNG. Fails with a reason when the image is empty or
// its pixel buffer does not match its size, or when the file cannot be written.
bool SavePng(const std::string& path, const Image& image, std::string& error);

}  // namespace platform
