#pragma once
// Loaded asset types shared by resources, renderers and backends: text and
// byte assets, textures and sprites, audio clips. Assets are immutable once
// loaded and shared through shared_ptr.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/math.h"

namespace engine {

// Content of a text or byte resource; text() is the bytes as UTF-8.
struct TextAsset {
  std::string name;
  std::vector<uint8_t> bytes;
  std::string text() const { return std::string(bytes.begin(), bytes.end()); }
};

// RGBA, 8 bits per channel, rows from the top of the image down.
struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  // Unique per texture for the life of the process; backends key their GPU
  // copies on it.
  uint64_t id = NextId();

  static uint64_t NextId();
};

// An image that cameras draw into instead of the screen (unit card
// portraits), and that sprites can show. The engine knows only its size and
// identity; the pixels live in the backend, which keeps them for as long as
// this object lives (so a portrait drawn once stays). Made only by Create:
// backends watch its lifetime through weak references.
class RenderTexture : public std::enable_shared_from_this<RenderTexture> {
 public:
  // Sizes are clamped to 1..4096 pixels.
  static std::shared_ptr<RenderTexture> Create(int width, int height, std::string name = {});

  const std::string& name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Unique among textures and render textures for the life of the process.
  uint64_t id() const { return id_; }

 private:
  RenderTexture() = default;
  std::string name_;
  int width_ = 1;
  int height_ = 1;
  uint64_t id_ = 0;
};

// A rectangle of a texture shown as a picture (UI images, sprite renderers).
// Its source is the render texture when one is set (what a camera drew into
// it), else the loaded texture.
struct Sprite {
  std::string name;
  std::shared_ptr<const Texture> texture;
  std::shared_ptr<const RenderTexture> renderTexture;
  Rect rect;                       // in texture pixels, y up from the bottom
  glm::vec2 pivot{0.5f, 0.5f};     // normalised within rect
  float pixelsPerUnit = 100.0f;    // world size = rect size / pixelsPerUnit
  glm::vec4 border{0};             // nine-slice borders in texels: left, bottom, right, top
  glm::vec2 worldSize() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }
  bool hasSource() const { return renderTexture || texture; }
  // Pixel size of the source image (0 x 0 without one).
  glm::ivec2 sourceSize() const;
  // A sprite covering a whole texture.
  static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<const Texture> texture, std::string name = {});
  static std::shared_ptr<Sprite> FromRenderTexture(std::shared_ptr<const RenderTexture> texture,
                                                   std::string name = {});
};

// Decoded PCM sound: interleaved float samples in [-1, 1].
struct AudioClip {
  std::string name;
  int channels = 1;
  int frequency = 44100;
  std::vector<float> samples;
  int64_t frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
  float length() const { return frequency > 0 ? static_cast<float>(frames()) / static_cast<float>(frequency) : 0; }
};

// Decoders. On malformed input they return null and put a one-line reason
// in *error (when given). They never read past the buffer.
std::shared_ptr<AudioClip> DecodeWav(const std::vector<uint8_t>& data, std::string name, std::string* error = nullptr);
std::shared_ptr<Texture> DecodePng(const std::vector<uint8_t>& data, std::string name, std::string* error = nullptr);

}  // namespace engine
