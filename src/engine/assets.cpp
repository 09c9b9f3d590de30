/*
 * Decodes WAV and PNG files held in memory into shared assets, and builds render textures and
 * whole-image sprites. Both decoders check the signature, then walk the chunks, comparing each
 * declared length with the bytes left before using it. WAV samples are converted here one by one,
 * while PNG pixels come from stb_image once the layout check has passed. Failures go through an
 * optional error string and a null result.
 */
#include "engine/assets.h"

#include <algorithm>
#include <cstring>

#include <stb/stb_image.h>

namespace engine {
namespace {

// Assembles little-endian bytes by shifting, so neither host byte order nor alignment matters.
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Returns false so that a check can report and leave in one statement.
bool Fail(std::string* error, const char* text) {
  if (error) *error = text;
  return false;
}

struct WavFormat {
  uint16_t format = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t blockAlign = 0;
  uint16_t bits = 0;
};

// Success guarantees what DecodeWav and Sample rely on: a supported format and sample size, one to
// eight channels and a nonzero blockAlign.
bool ReadFormat(const uint8_t* p, uint32_t size, WavFormat& f, std::string* error) {
  if (size < 16) return Fail(error, "WAV fmt chunk is too short");
  f.format = ReadU16(p);
  f.channels = ReadU16(p + 2);
  f.rate = ReadU32(p + 4);
  f.blockAlign = ReadU16(p + 12);
  f.bits = ReadU16(p + 14);
  if (f.format == 0xFFFE) {
    // WAVE_FORMAT_EXTENSIBLE: the real format is the first two bytes of the
    // sub-format GUID.
    if (size < 40) return Fail(error, "WAV extensible fmt chunk is too short");
    f.format = ReadU16(p + 24);
  }
  if (f.format != 1 && f.format != 3) return Fail(error, "WAV data is compressed (only PCM and float are read)");
  if (f.channels < 1 || f.channels > 8) return Fail(error, "WAV channel count is out of range");
  if (f.rate < 1000 || f.rate > 384000) return Fail(error, "WAV sample rate is out of range");
  const bool pcmBits = f.format == 1 && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
  const bool floatBits = f.format == 3 && (f.bits == 32 || f.bits == 64);
  if (!pcmBits && !floatBits) return Fail(error, "WAV sample size is not supported");
  // Stereo 16-bit must give 4. This equality keeps frames * channels samples within the data
  // chunk.
  if (f.blockAlign != f.channels * (f.bits / 8)) return Fail(error, "WAV block alignment does not match the format");
  return true;
}

// Needs a format accepted by ReadFormat and bits / 8 readable bytes at p. Float samples pass
// through without clamping.
float Sample(const uint8_t* p, const WavFormat& f) {
  if (f.format == 3) {
    if (f.bits == 32) {
      float v;
      // Copied rather than cast, because p may not be aligned for a float.
      std::memcpy(&v, p, 4);
      return v;
    }
    double v;
    std::memcpy(&v, p, 8);
    return static_cast<float>(v);
  }
  switch (f.bits) {
    case 8:
      // 8-bit WAV is unsigned with silence at 128: 0 gives -1 and 255 gives about 0.992.
      return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    case 16:
      return static_cast<float>(static_cast<int16_t>(ReadU16(p))) / 32768.0f;
    case 24: {
      // The three bytes go to the top of the word so that their sign bit becomes bit 31. Dividing
      // by 256 then drops the empty low byte and keeps the sign: bytes 00 00 80 give -8388608,
      // hence -1.
      int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                       static_cast<uint32_t>(p[2]) << 24);
      return static_cast<float>(v / 256) / 8388608.0f;
    }
    default:
      // A float cannot hold every 32-bit integer, so the division is done in double and rounded
      // once at the end.
      return static_cast<float>(static_cast<double>(static_cast<int32_t>(ReadU32(p))) / 2147483648.0);
  }
}

// PNG stores its integers big-endian, unlike WAV.
uint32_t ReadBigU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         static_cast<uint32_t>(p[3]);
}

// stb_image reserves room for a chunk's declared length before it reads the
// chunk, so a file of a few bytes declaring a chunk of a gigabyte would
// allocate a gigabyte, and the header alone fixes the size of the decoded
// image. Both are checked first: every chunk up to IEND lies inside the file,
// and the image is no larger than a texture of the game can be.
constexpr uint32_t MAX_PNG_SIDE = 16384;
// The area limit is separate from the side limit: 16384 x 1024 just fits, 16384 x 1025 does not.
// At four bytes a pixel the largest image takes 64 MiB.
constexpr uint64_t MAX_PNG_PIXELS = 4096ull * 4096ull;

// The caller must have matched the 8-byte signature, where the walk starts. Only lengths and
// dimensions are judged; a file that ends without IEND passes and is left to stb_image.
bool CheckPngLayout(const std::vector<uint8_t>& data, std::string* error) {
  const size_t n = data.size();
  size_t pos = 8;
  while (pos + 8 <= n) {
    const uint8_t* chunk = data.data() + pos;
    const uint32_t length = ReadBigU32(chunk);
    // Comparing with the bytes left avoids overflow in pos + length, and the first test keeps the
    // second subtraction from wrapping. With 20 bytes left, a length of 8 leaves exactly 4 for the
    // CRC; 9 fails.
    if (length > n - pos - 8 || n - pos - 8 - length < 4) return Fail(error, "PNG chunk runs past the end");
    // Width and height are the first eight data bytes, so a shorter IHDR is not read here.
    if (std::memcmp(chunk + 4, "IHDR", 4) == 0 && length >= 8) {
      const uint32_t w = ReadBigU32(chunk + 8);
      const uint32_t h = ReadBigU32(chunk + 12);
      if (w > MAX_PNG_SIDE || h > MAX_PNG_SIDE || static_cast<uint64_t>(w) * h > MAX_PNG_PIXELS) {
        return Fail(error, "PNG image is too large (at most 16384 pixels a side and 4096 x 4096 in all)");
      }
    }
    if (std::memcmp(chunk + 4, "IEND", 4) == 0) break;
    // 12 is the length field, the type and the CRC, four bytes each.
    pos += 12 + static_cast<size_t>(length);
  }
  return true;
}

}  // namespace

// Textures and render textures share this counter. It starts at 1, so 0 is never handed out.
uint64_t Texture::NextId() {
  static uint64_t next = 1;
  return next++;
}

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, std::string name) {
  // The constructor is private, which rules out make_shared.
  std::shared_ptr<RenderTexture> t(new RenderTexture());
  t->name_ = std::move(name);
  t->width_ = std::clamp(width, 1, 4096);
  t->height_ = std::clamp(height, 1, 4096);
  t->id_ = Texture::NextId();
  return t;
}

glm::ivec2 Sprite::sourceSize() const {
  if (renderTexture) return {renderTexture->width(), renderTexture->height()};
  if (texture) return {texture->width, texture->height};
  return {0, 0};
}

std::shared_ptr<Sprite> Sprite::FromRenderTexture(std::shared_ptr<const RenderTexture> texture, std::string name) {
  auto sprite = std::make_shared<Sprite>();
  sprite->name = std::move(name);
  if (texture) {
    // The size must be read before the move below empties the pointer. A null texture still yields
    // a sprite, with its default rect.
    sprite->rect = Rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  }
  sprite->renderTexture = std::move(texture);
  return sprite;
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<const Texture> texture, std::string name) {
  auto sprite = std::make_shared<Sprite>();
  sprite->name = std::move(name);
  if (texture) {
    sprite->rect = Rect{0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)};
  }
  sprite->texture = std::move(texture);
  return sprite;
}

// Skips unknown chunks and returns at the first data chunk, which must follow a fmt chunk because
// the sample layout comes from there.
std::shared_ptr<AudioClip> DecodeWav(const std::vector<uint8_t>& data, std::string name, std::string* error) {
  const size_t n = data.size();
  const uint8_t* d = data.data();
  if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) {
    Fail(error, "not a RIFF/WAVE file");
    return nullptr;
  }
  WavFormat format;
  bool haveFormat = false;
  size_t pos = 12;
  while (pos + 8 <= n) {
    const uint32_t size = ReadU32(d + pos + 4);
    const size_t body = pos + 8;
    // The loop condition ensures body <= n, so the subtraction cannot wrap.
    if (size > n - body) {
      Fail(error, std::memcmp(d + pos, "data", 4) == 0 ? "WAV data chunk is truncated" : "WAV chunk runs past the end");
      return nullptr;
    }
    if (std::memcmp(d + pos, "fmt ", 4) == 0) {
      if (!ReadFormat(d + body, size, format, error)) return nullptr;
      haveFormat = true;
    } else if (std::memcmp(d + pos, "data", 4) == 0) {
      if (!haveFormat) {
        Fail(error, "WAV data chunk comes before its fmt chunk");
        return nullptr;
      }
      auto clip = std::make_shared<AudioClip>();
      clip->name = std::move(name);
      clip->channels = format.channels;
      clip->frequency = static_cast<int>(format.rate);
      // Integer division drops a trailing partial frame: 10 bytes at blockAlign 4 give 2 frames.
      const size_t frames = size / format.blockAlign;
      const size_t bytesPerSample = format.bits / 8;
      clip->samples.resize(frames * format.channels);
      for (size_t i = 0; i < clip->samples.size(); ++i) clip->samples[i] = Sample(d + body + i * bytesPerSample, format);
      return clip;
    }
    // RIFF pads odd chunks to an even length, so a size of 5 advances 6. If the final pad byte is
    // absent, pos becomes n + 1 and the loop ends.
    pos = body + size + (size & 1u);
  }
  Fail(error, haveFormat ? "WAV file has no data chunk" : "WAV file has no fmt chunk");
  return nullptr;
}

std::shared_ptr<Texture> DecodePng(const std::vector<uint8_t>& data, std::string name, std::string* error) {
  if (data.size() < 8 || std::memcmp(data.data(), "\x89PNG\r\n\x1a\n", 8) != 0) {
    Fail(error, "not a PNG file");
    return nullptr;
  }
  // stb_image takes the length as an int.
  if (data.size() > static_cast<size_t>(INT32_MAX)) {
    Fail(error, "PNG file is too large");
    return nullptr;
  }
  if (!CheckPngLayout(data, error)) return nullptr;
  int w = 0, h = 0, channels = 0;
  // The final 4 asks for RGBA whatever the file holds, which fixes the buffer at w * h * 4 bytes.
  stbi_uc* pixels = stbi_load_from_memory(data.data(), static_cast<int>(data.size()), &w, &h, &channels, 4);
  if (!pixels) {
    if (error) *error = std::string("malformed PNG (") + stbi_failure_reason() + ")";
    return nullptr;
  }
  auto texture = std::make_shared<Texture>();
  texture->name = std::move(name);
  texture->width = w;
  texture->height = h;
  // The pixels are copied because stb_image's buffer must go back through its own free function.
  texture->rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(pixels);
  return texture;
}

}  // namespace engine
