#include "content/effects/effect_textures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/assets.h"

namespace content::effects {
namespace {

float Hash(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffffu) / 65535.0f;
}

float Smooth(float t) { return t * t * (3 - 2 * t); }

// Value noise in [0, 1].
float Noise(float x, float y, int seed) {
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const float fx = Smooth(x - static_cast<float>(ix)), fy = Smooth(y - static_cast<float>(iy));
  const float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
  const float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
  return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

float Fbm(float x, float y, int seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < 4; ++o) {
    sum += Noise(x, y, seed + o * 31) * amp;
    norm += amp;
    x *= 2.03f;
    y *= 2.03f;
    amp *= 0.5f;
  }
  return sum / norm;
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

struct Rgba {
  float r = 1, g = 1, b = 1, a = 0;
};

std::shared_ptr<engine::Texture> Blank(const char* name, int width, int height) {
  auto t = std::make_shared<engine::Texture>();
  t->name = name;
  t->width = width;
  t->height = height;
  // Clear white, so that filtering at a region's edge blends toward the
  // colour the particle is tinted with and not toward black.
  t->rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
  for (size_t i = 3; i < t->rgba.size(); i += 4) t->rgba[i] = 0;
  return t;
}

// Paints a sheet of tilesX x tilesY tiles of size pixels into t with its top
// left corner at (x0, y0), and returns the region it covers; pixel(tile, u,
// v) gets u and v in [-1, 1] across the tile (v down).
glm::vec4 Sheet(engine::Texture& t, int x0, int y0, int tilesX, int tilesY, int size,
                const std::function<Rgba(int, float, float)>& pixel) {
  for (int ty = 0; ty < tilesY; ++ty) {
    for (int tx = 0; tx < tilesX; ++tx) {
      const int tile = ty * tilesX + tx;
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2 - 1;
          const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2 - 1;
          const Rgba c = pixel(tile, u, v);
          const size_t at = (static_cast<size_t>(y0 + ty * size + y) * static_cast<size_t>(t.width) +
                             static_cast<size_t>(x0 + tx * size + x)) * 4;
          t.rgba[at] = Byte(c.r);
          t.rgba[at + 1] = Byte(c.g);
          t.rgba[at + 2] = Byte(c.b);
          t.rgba[at + 3] = Byte(c.a);
        }
      }
    }
  }
  const float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
  return {static_cast<float>(x0) / w, static_cast<float>(y0) / h, static_cast<float>(x0 + tilesX * size) / w,
          static_cast<float>(y0 + tilesY * size) / h};
}

// A billowing puff: a lumpy edge, denser knots inside, lit from above so
// that it reads as a ball of smoke rather than a smudge.
Rgba SmokePuff(int tile, float u, float v) {
  const float r = std::sqrt(u * u + v * v);
  const float ang = std::atan2(v, u);
  const float edge = 0.58f + 0.3f * Fbm(std::cos(ang) * 1.8f + 3, std::sin(ang) * 1.8f + 3, 11 + tile * 7);
  const float body = std::clamp((1 - r / edge) * 1.6f, 0.0f, 1.0f);
  const float lumps = Fbm(u * 3.6f + static_cast<float>(tile) * 5.3f, v * 3.6f, 41 + tile);
  const float a = std::clamp(Smooth(body) * (0.35f + 1.0f * lumps), 0.0f, 1.0f);
  const float light = 0.5f + 0.5f * std::clamp(0.55f - v * 0.75f + (lumps - 0.5f) * 0.9f, 0.0f, 1.0f);
  return {light, light, light, a};
}

// Tongues of flame licking upward, thinning frame by frame.
Rgba Flame(int tile, float u, float v) {
  const float phase = static_cast<float>(tile) / 8.0f;
  const float lift = v + 0.15f + phase * 0.25f;
  const float n = Fbm(u * 2.5f, v * 2.5f + phase * 3, 77 + tile);
  const float r = std::sqrt(u * u * 1.3f + lift * lift * (lift < 0 ? 0.55f : 1.0f));
  const float heat = std::clamp((0.85f - phase * 0.35f) - r + (n - 0.5f) * 0.7f, 0.0f, 1.0f);
  const float a = Smooth(std::clamp(heat * 2.6f, 0.0f, 1.0f));
  const float core = std::clamp(heat * 2.0f - 0.3f, 0.0f, 1.0f);
  return {1, 0.75f + 0.25f * core, 0.45f + 0.55f * core * core, a};
}

// A bright core with rays.
Rgba FlashStar(int, float u, float v) {
  const float r = std::sqrt(u * u + v * v);
  const float ang = std::atan2(v, u);
  const float rays = std::pow(std::abs(std::cos(ang * 3.0f)), 12.0f) * 0.7f + std::pow(std::abs(std::cos(ang * 2.5f + 0.4f)), 20.0f) * 0.5f;
  const float core = std::exp(-r * r * 9.0f);
  const float spike = rays * std::clamp(1 - r, 0.0f, 1.0f);
  const float glow = std::exp(-r * r * 2.5f) * 0.35f;
  // Nothing reaches the tile's edge: drawn additively, any glow left there
  // would show the square.
  const float window = std::clamp(1 - r, 0.0f, 1.0f);
  const float a = std::clamp((core + spike + glow) * window * window * 1.4f, 0.0f, 1.0f);
  return {1, 1, 1, a};
}

// Soft across, bright in the middle, fading to both ends along v.
Rgba Streak(int, float u, float v) {
  const float across = std::exp(-u * u * 6.0f);
  const float along = std::clamp(1 - std::abs(v), 0.0f, 1.0f);
  return {1, 1, 1, across * std::sqrt(along)};
}

// Irregular clods: a noisy blob with a hard edge and dark shading.
Rgba Clod(int tile, float u, float v) {
  const float ang = std::atan2(v, u);
  const float r = std::sqrt(u * u + v * v);
  const float edge = 0.45f + 0.35f * Fbm(std::cos(ang) * 1.3f + 7, std::sin(ang) * 1.3f + 7, 101 + tile * 13);
  const float a = std::clamp((edge - r) * 14.0f, 0.0f, 1.0f);
  const float shade = 0.55f + 0.45f * Fbm(u * 4 + 9, v * 4, 131 + tile) - v * 0.15f;
  return {shade, shade, shade, a};
}

// A soft ring of dust rolling out.
Rgba Ring(int, float u, float v) {
  const float r = std::sqrt(u * u + v * v);
  const float ang = std::atan2(v, u);
  const float n = Fbm(std::cos(ang) * 3 + 20, std::sin(ang) * 3 + 20, 151);
  const float band = std::exp(-std::pow((r - 0.7f) / (0.16f + 0.06f * n), 2.0f));
  const float inner = std::clamp(1 - r / 0.7f, 0.0f, 1.0f) * 0.25f;
  return {1, 1, 1, std::clamp((band + inner) * (0.6f + 0.5f * n), 0.0f, 1.0f) * (r < 1 ? 1.0f : 0.0f)};
}

// A shell hole seen from above: a dark scorched pit, a rim of thrown-up
// earth lit on one side, rays of ejecta across the grass.
Rgba Crater(int, float u, float v) {
  const float ang = std::atan2(v, u);
  const float wobble = 1 + 0.08f * (Fbm(std::cos(ang) * 1.5f + 5, std::sin(ang) * 1.5f + 5, 171) - 0.5f) * 2;
  const float r = std::sqrt(u * u + v * v) / wobble;
  const float n = Fbm(u * 5 + 2, v * 5 + 2, 181);
  const float rays = std::pow(std::abs(std::sin(ang * 7.0f + n * 5.0f)), 3.0f) * (0.5f + n);
  const float pit = std::clamp(1 - r / 0.42f, 0.0f, 1.0f);
  const float rim = std::exp(-std::pow((r - 0.5f) / 0.12f, 2.0f));
  const float ejecta = std::clamp(1 - (r - 0.55f) / 0.42f, 0.0f, 1.0f) * (r > 0.5f ? 1.0f : 0.0f) *
                       (0.25f + 0.55f * rays) * (0.6f + 0.6f * n);
  // Lit from the upper left: the far wall of the pit bright, the near dark.
  const float side = std::clamp(0.5f + (u + v) * 0.7f, 0.0f, 1.0f);
  float shade = 0.10f + 0.10f * n + pit * 0.06f * side;
  shade = shade * (1 - rim) + (0.30f + 0.16f * (1 - side) + 0.08f * n) * rim;
  float a = std::max({std::clamp(pit * 3, 0.0f, 1.0f), rim * 0.95f, ejecta});
  if (r >= 1) a = 0;
  const float dirt = r > 0.55f ? 0.30f + 0.12f * n : shade;
  const float s = r > 0.55f ? dirt * (1 - rim) + shade * rim : shade;
  return {s * 1.18f, s * 0.98f, s * 0.72f, std::clamp(a, 0.0f, 1.0f)};
}

EffectTextures Make() {
  EffectTextures t;
  // 512 x 264: the flame under the smoke, the small looks to their right,
  // 8 pixels apart so that the mip levels a particle is drawn from do not
  // mix two looks.
  auto atlas = Blank("FxAtlas", 512, 264);
  t.smoke = Sheet(*atlas, 0, 0, 4, 2, 64, SmokePuff);
  t.flame = Sheet(*atlas, 0, 136, 4, 2, 64, Flame);
  t.ring = Sheet(*atlas, 264, 0, 1, 1, 128, Ring);
  t.flash = Sheet(*atlas, 400, 0, 1, 1, 64, FlashStar);
  t.debris = Sheet(*atlas, 400, 72, 2, 2, 32, Clod);
  t.streak = Sheet(*atlas, 264, 136, 1, 1, 32, Streak);
  t.atlas = std::move(atlas);
  auto crater = Blank("FxCrater", 128, 128);
  Sheet(*crater, 0, 0, 1, 1, 128, Crater);
  t.crater = std::move(crater);
  return t;
}

}  // namespace

const EffectTextures& Textures() {
  static const EffectTextures textures = Make();
  return textures;
}

}  // namespace content::effects
