#include "content/models/card_sprites.h"

#include <algorithm>
#include <cmath>

#include "engine/assets.h"
#include "engine/color.h"
#include "engine/portrait.h"
#include "engine/resources.h"
#include "game/enums.h"
#include "game/stat.h"
#include "view/str.h"
#include "view/uid_extensions.h"

namespace content {

namespace {

constexpr int kFlagWidth = 96;
constexpr int kFlagHeight = 64;

void Put(engine::Texture& t, int x, int y, const engine::Color& c) {
  uint8_t* p = &t.rgba[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4];
  p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255.0f + 0.5f);
  p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255.0f + 0.5f);
  p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255.0f + 0.5f);
  p[3] = static_cast<uint8_t>(std::clamp(c.a, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Whether (u, v), in a star's own frame (radius 1, point up), is inside it.
bool InStar(float u, float v) {
  const float kPi = 3.14159265f;
  const float r = std::sqrt(u * u + v * v);
  if (r > 1) return false;
  float a = std::atan2(u, v);  // 0 at the top point
  const float sector = 2 * kPi / 5;
  a = std::fmod(a + sector * 10 + sector / 2, sector) - sector / 2;  // -36..36 degrees from a point
  // The edge runs from the point (radius 1) to the notch (radius 0.4 at 36
  // degrees); inside is below that line.
  const float inner = 0.4f;
  const float px = std::sin(std::abs(a)) * r, py = std::cos(std::abs(a)) * r;
  const float nx = std::sin(sector / 2) * inner, ny = std::cos(sector / 2) * inner;
  // Inside is the origin's side of the line from the point (0, 1) to the
  // notch (nx, ny).
  return nx * (py - 1) - (ny - 1) * px <= 0;
}

engine::Color FlagPixel(const std::string& nation, float x, float y) {
  // x, y in 0..1 from the top left of the flag's field.
  if (nation == "USA") {
    if (x < 0.42f && y < 7.0f / 13.0f) {
      const engine::Color blue(0.16f, 0.2f, 0.45f);
      // Stars in rows of the canton.
      const float cx = x / 0.42f * 6.0f, cy = y / (7.0f / 13.0f) * 5.0f;
      const float fx = cx - std::floor(cx) - 0.5f, fy = cy - std::floor(cy) - 0.5f;
      return InStar(fx / 0.38f, -fy / 0.38f) ? engine::Color(0.97f, 0.97f, 0.95f) : blue;
    }
    const int stripe = static_cast<int>(y * 13.0f);
    return stripe % 2 == 0 ? engine::Color(0.72f, 0.12f, 0.15f) : engine::Color(0.97f, 0.97f, 0.95f);
  }
  if (nation == "GER") {
    // A straight-armed cross, black outlined in white, on field grey.
    const float u = std::abs(x - 0.5f) * kFlagWidth, v = std::abs(y - 0.5f) * kFlagHeight;
    const float arm = 20, bar = 6, rim = 3;
    const bool black = (u < arm && v < bar) || (v < arm && u < bar);
    const bool white = (u < arm + rim && v < bar + rim) || (v < arm + rim && u < bar + rim);
    if (black) return engine::Color(0.06f, 0.06f, 0.07f);
    if (white) return engine::Color(0.96f, 0.96f, 0.94f);
    return engine::Color(0.42f, 0.45f, 0.46f);
  }
  // No nation: a plain pale field with a thin diagonal band.
  const float d = std::abs(x - y);
  return d < 0.08f ? engine::Color(0.6f, 0.6f, 0.58f) : engine::Color(0.85f, 0.85f, 0.82f);
}

}  // namespace

std::shared_ptr<engine::Texture> MakeFlagTexture(const std::string& nation, const std::string& side) {
  auto t = std::make_shared<engine::Texture>();
  t->name = nation + "_" + side;
  t->width = kFlagWidth;
  t->height = kFlagHeight;
  t->rgba.assign(static_cast<size_t>(kFlagWidth) * kFlagHeight * 4, 0);
  const engine::Color frame = side == "UP" ? engine::Color(0.86f, 0.1f, 0.1f) : engine::Color(0.1f, 0.3f, 0.95f);
  const int border = 4;
  for (int y = 0; y < kFlagHeight; ++y) {
    for (int x = 0; x < kFlagWidth; ++x) {
      if (x < border || y < border || x >= kFlagWidth - border || y >= kFlagHeight - border) {
        Put(*t, x, y, frame);
        continue;
      }
      const float fx = (static_cast<float>(x - border) + 0.5f) / static_cast<float>(kFlagWidth - 2 * border);
      const float fy = (static_cast<float>(y - border) + 0.5f) / static_cast<float>(kFlagHeight - 2 * border);
      Put(*t, x, y, FlagPixel(nation, fx, fy));
    }
  }
  return t;
}

void RegisterCardSprites() {
  for (int value = 0; value < game::UID_COUNT; ++value) {
    const auto uid = static_cast<game::UID>(value);
    if (!UIDExtensions::Check(uid)) continue;
    const std::string name = game::ToString(uid);
    const game::NATION nation = game::NationOf(uid);
    engine::Resources::AddSpriteBuilder("Textures/Units/" + name, [name, nation]() -> std::shared_ptr<const engine::Sprite> {
      // The shape of the cards' picture (about 100 by 96), on a ground of
      // the nation's colour.
      engine::PortraitSettings settings;
      settings.width = 200;
      settings.height = 192;
      settings.pitch = 28;
      settings.yaw = 215;
      settings.margin = 1.06f;
      settings.background = nation == game::NATION::GER ? engine::Color(0.25f, 0.28f, 0.31f, 1)
                                                         : engine::Color(0.27f, 0.30f, 0.21f, 1);
      const engine::Portrait* portrait = engine::Portrait::Create("Prefabs/" + name, settings);
      return portrait ? portrait->sprite() : nullptr;
    });
  }
  for (const char* name : {Str::USA_DOWN, Str::USA_UP, Str::GER_DOWN, Str::GER_UP, Str::NONE_DOWN, Str::NONE_UP}) {
    const std::string full = name;
    const size_t split = full.find('_');
    const std::string nation = full.substr(0, split), side = full.substr(split + 1);
    engine::Resources::AddSpriteBuilder("Textures/" + full, [full, nation, side]() {
      return std::shared_ptr<const engine::Sprite>(engine::Sprite::FromTexture(MakeFlagTexture(nation, side), full));
    });
  }
}

}  // namespace content
