#include "content/models/model_kit.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/assets.h"
#include "engine/game_object.h"
#include "engine/renderers.h"

namespace content::models {

namespace {

constexpr float kPi = 3.14159265f;

}  // namespace

// The paints are function statics, so callers may hold the returned reference for as long as the
// program runs. NONE, or a value outside the enum, ends at the neutral grey set.
const Paint& PaintOf(game::NATION nation) {
  static const Paint usa{
      {0.34f, 0.36f, 0.19f}, {0.25f, 0.27f, 0.15f}, {0.40f, 0.42f, 0.24f}, {0.47f, 0.44f, 0.30f},
      {0.36f, 0.35f, 0.23f}, {0.31f, 0.34f, 0.18f}, {0.55f, 0.50f, 0.34f}, game::NATION::USA};
  static const Paint ger{
      {0.33f, 0.36f, 0.38f}, {0.24f, 0.26f, 0.28f}, {0.40f, 0.43f, 0.45f}, {0.36f, 0.40f, 0.36f},
      {0.30f, 0.32f, 0.31f}, {0.27f, 0.30f, 0.30f}, {0.20f, 0.18f, 0.15f}, game::NATION::GER};
  static const Paint none{
      {0.55f, 0.55f, 0.52f}, {0.35f, 0.35f, 0.33f}, {0.70f, 0.68f, 0.62f}, {0.5f, 0.5f, 0.5f},
      {0.4f, 0.4f, 0.4f},    {0.4f, 0.4f, 0.4f},    {0.3f, 0.3f, 0.3f},    game::NATION::NONE};
  switch (nation) {
    case game::NATION::USA:
      return usa;
    case game::NATION::GER:
      return ger;
    case game::NATION::NONE:
      break;
  }
  return none;
}

// Only the upper end is clamped: a channel of 0.55 with factor 2 gives 1.1 and is cut to 1.
// Factors should not be negative. Alpha passes through unchanged.
Color Shade(const Color& c, float factor) {
  return {std::min(1.0f, c.r * factor), std::min(1.0f, c.g * factor), std::min(1.0f, c.b * factor), c.a};
}

// Position and angles are relative to the parent. A null mesh gives a bare node without a
// renderer, which serves as a pivot or a marker such as a fire point.
engine::GameObject* Part(engine::GameObject& parent, const std::string& name, std::shared_ptr<const engine::Mesh> mesh,
                         const glm::vec3& position, const glm::vec3& euler) {
  engine::GameObject* go = engine::GameObject::Create(name, &parent.transform());
  go->transform().SetLocalPosition(position);
  go->transform().SetLocalEulerAngles(euler);
  if (mesh) go->AddComponent<engine::MeshRenderer>()->mesh = std::move(mesh);
  return go;
}

// Drawn once on the first call, then shared by every shadow.
std::shared_ptr<const engine::Sprite> ShadowSprite() {
  static const std::shared_ptr<const engine::Sprite> sprite = [] {
    auto t = std::make_shared<engine::Texture>();
    t->name = "UnitShadow";
    t->width = t->height = 64;
    t->rgba.resize(64 * 64 * 4);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        const float u = (static_cast<float>(x) + 0.5f) / 32.0f - 1.0f;
        const float v = (static_cast<float>(y) + 0.5f) / 32.0f - 1.0f;
        // A rounded square rather than a disc, so that long hulls get a
        // shadow with corners.
        const float r = std::pow(std::pow(std::abs(u), 4.0f) + std::pow(std::abs(v), 4.0f), 0.25f);
        // Half-opaque out to r = 2/3, then fading linearly to nothing at r = 1. For example r =
        // 0.8 gives 0.2 * 3 * 0.5 = 0.3, stored as 77.
        const float a = std::clamp((1.0f - r) * 3.0f, 0.0f, 1.0f) * 0.5f;
        uint8_t* p = &t->rgba[(static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4];
        p[0] = p[1] = p[2] = 0;
        p[3] = static_cast<uint8_t>(a * 255.0f + 0.5f);
      }
    }
    auto s = engine::Sprite::FromTexture(t, "UnitShadow");
    return std::shared_ptr<const engine::Sprite>(s);
  }();
  return sprite;
}

engine::GameObject* AddShadow(engine::GameObject& parent, float width, float depth, const glm::vec3& center) {
  engine::GameObject* shadow = Part(parent, "Shadow", nullptr, center + glm::vec3(0, 0.015f, 0), {90, 0, 0});
  const auto sprite = ShadowSprite();
  const glm::vec2 size = sprite->worldSize();
  // Lying flat (turned 90 about x), the sprite's y runs along world z.
  shadow->transform().SetLocalScale({width / size.x, depth / size.y, 1});
  auto* r = shadow->AddComponent<engine::SpriteRenderer>();
  r->sprite = sprite;
  r->castShadows = false;
  r->blobShadow = true;
  return shadow;
}

// Corners 0 to 3 go round one end and 4 to 7 round the other, with i + 4 opposite i. Each face is
// turned to point away from the mean of the corners, so mirrored input still works, but the solid
// must be convex.
void AddSolid(MeshBuilder& b, const glm::vec3 (&c)[8], const Color& color) {
  glm::vec3 mid(0);
  for (const glm::vec3& p : c) mid += p;
  mid /= 8.0f;
  static constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {3, 2, 6, 7}, {0, 1, 5, 4}, {0, 3, 7, 4}, {1, 2, 6, 5}};
  for (const auto& f : kFaces) {
    const glm::vec3 &p0 = c[f[0]], &p1 = c[f[1]], &p2 = c[f[2]], &p3 = c[f[3]];
    const glm::vec3 faceMid = (p0 + p1 + p2 + p3) * 0.25f;
    glm::vec3 n = glm::cross(p2 - p0, p1 - p0);
    // The first three corners have no normal when two coincide, as when the base has zero width;
    // the face's other triangle then decides.
    if (glm::length(n) < 1e-9f) n = glm::cross(p3 - p0, p2 - p0);
    if (glm::dot(n, faceMid - mid) >= 0) {
      b.AddQuad(p0, p1, p2, p3, color);
    } else {
      b.AddQuad(p0, p3, p2, p1, color);
    }
  }
}

// The base measures size.x by size.z and the top topX by topZ, with the top's centre moved
// topShiftZ along z. All are full lengths, halved here.
void AddSlopedBlock(MeshBuilder& b, const glm::vec3& center, const glm::vec3& size, float topX, float topZ,
                    float topShiftZ, const Color& color) {
  const float y0 = center.y - size.y * 0.5f, y1 = center.y + size.y * 0.5f;
  const float hx = size.x * 0.5f, hz = size.z * 0.5f, tx = topX * 0.5f, tz = topZ * 0.5f;
  const float cx = center.x, cz = center.z, tcz = center.z + topShiftZ;
  const glm::vec3 corners[8] = {
      {cx - hx, y0, cz - hz}, {cx + hx, y0, cz - hz}, {cx + hx, y0, cz + hz}, {cx - hx, y0, cz + hz},
      {cx - tx, y1, tcz - tz}, {cx + tx, y1, tcz - tz}, {cx + tx, y1, tcz + tz}, {cx - tx, y1, tcz + tz}};
  AddSolid(b, corners, color);
}

// The axle runs along x. The hub sticks out 0.01 beyond the tyre at each end, otherwise the end
// faces would coincide.
void AddWheel(MeshBuilder& b, const glm::vec3& center, float radius, float width, const Color& tyre, const Color& hub) {
  const glm::vec3 half(width * 0.5f, 0, 0);
  b.AddCylinderBetween(center - half, center + half, radius, 10, tyre);
  const glm::vec3 hubHalf(width * 0.5f + 0.01f, 0, 0);
  b.AddCylinderBetween(center - hubHalf, center + hubHalf, radius * 0.5f, 8, hub);
}

void AddTrackRun(MeshBuilder& b, float x, float zBack, float zFront, float height, float width, int roadWheels,
                 const Color& wheelColor) {
  // With r as half the height, the lower block spans 0.02 to 1.1r + 0.02 and the upper one
  // continues to 2r + 0.02. They meet at full length, so a change to one block's height must be
  // matched in the other.
  const float length = zFront - zBack;
  const float r = height * 0.5f;
  // The belt: a long box with the ends cut back, and the rounded ends as
  // the sprocket and the idler inside it.
  AddSlopedBlock(b, {x, r * 0.55f + 0.02f, (zBack + zFront) * 0.5f}, {width, r * 1.1f, length - r * 0.8f}, width,
                 length, 0, colors::kTrack);
  AddSlopedBlock(b, {x, r * 1.55f + 0.02f, (zBack + zFront) * 0.5f}, {width, r * 0.9f, length}, width,
                 length - r * 1.0f, 0, colors::kTrack);
  AddWheel(b, {x, r + 0.02f, zFront - r * 0.9f}, r * 0.8f, width * 1.05f, colors::kTrack, wheelColor);
  AddWheel(b, {x, r + 0.02f, zBack + r * 0.9f}, r * 0.75f, width * 1.05f, colors::kTrack, wheelColor);
  // At least two wheels, which also rules out division by zero. The run must be longer than 1.6
  // times its height, or span and wheel radius stop being positive.
  const int n = std::max(roadWheels, 2);
  const float span = length - r * 3.2f;
  // For height 1, length 5 and five wheels: r = 0.5, span = 3.4, a slot is 0.68, and the radius is
  // min(0.31, 0.374) = 0.31.
  const float wr = std::min(r * 0.62f, span / static_cast<float>(n) * 0.55f);
  // The sign of x picks the outer face, so the vehicle's centreline must be at x = 0.
  const float side = x > 0 ? 1.0f : -1.0f;
  for (int i = 0; i < n; ++i) {
    const float z = zBack + r * 1.6f + span * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
    // Road wheels stand a little proud of the belt's outer face.
    AddWheel(b, {x + side * width * 0.12f, wr + 0.03f, z}, wr, width * 0.8f, wheelColor, Shade(wheelColor, 0.7f));
  }
}

// The brake is a length measured back from the muzzle; zero or less means none. Its sleeve runs
// 0.01 past the barrel's end so the two end faces don't coincide.
void AddBarrel(MeshBuilder& b, const glm::vec3& from, const glm::vec3& to, float radius, const Color& color,
               float brake) {
  b.AddCylinderBetween(from, to, radius, 8, color);
  if (brake > 0) {
    const glm::vec3 dir = glm::normalize(to - from);
    b.AddCylinderBetween(to - dir * brake, to + dir * 0.01f, radius * 1.7f, 8, Shade(color, 0.85f));
  }
}

// Right and up should be perpendicular unit vectors, since their lengths scale the star.
void AddStar(MeshBuilder& b, const glm::vec3& center, const glm::vec3& right, const glm::vec3& up, float radius,
             const Color& color) {
  glm::vec3 pts[10];
  for (int i = 0; i < 10; ++i) {
    // Starts at 90 degrees, along up, and steps by 36; even points are tips, odd ones notches.
    const float a = kPi * 0.5f + static_cast<float>(i) * kPi / 5.0f;
    const float r = (i % 2 == 0) ? radius : radius * 0.40f;
    pts[i] = center + right * (std::cos(a) * r) + up * (std::sin(a) * r);
  }
  for (int i = 0; i < 10; ++i) {
    const glm::vec3& p = pts[i];
    const glm::vec3& q = pts[(i + 1) % 10];
    // Both windings are added, so the star shows from either side.
    b.AddTriangle(center, p, q, color);
    b.AddTriangle(center, q, p, color);
  }
}

namespace {

void AddFlatRect(MeshBuilder& b, const glm::vec3& center, const glm::vec3& right, const glm::vec3& up, float w,
                 float h, const Color& color) {
  const glm::vec3 r = right * (w * 0.5f), u = up * (h * 0.5f);
  const glm::vec3 p0 = center - r - u, p1 = center + r - u, p2 = center + r + u, p3 = center - r + u;
  b.AddQuad(p0, p1, p2, p3, color);
  b.AddQuad(p0, p3, p2, p1, color);
}

}  // namespace

void AddCross(MeshBuilder& b, const glm::vec3& center, const glm::vec3& right, const glm::vec3& up, float size) {
  // The black bars sit 0.004 off the white ones on both sides, so they never share a plane. This
  // must stay below the 0.006 by which the insignia functions raise the cross, or the inner bars
  // would sink into the hull.
  const glm::vec3 lift = glm::normalize(glm::cross(right, up)) * 0.004f;
  AddFlatRect(b, center, right, up, size, size * 0.36f, colors::kWhite);
  AddFlatRect(b, center, right, up, size * 0.36f, size, colors::kWhite);
  for (const glm::vec3& l : {lift, -lift}) {
    AddFlatRect(b, center + l, right, up, size * 0.86f, size * 0.2f, colors::kBlack);
    AddFlatRect(b, center + l, right, up, size * 0.2f, size * 0.86f, colors::kBlack);
  }
}

// The centre lies on the surface itself. A nation of NONE adds nothing.
void AddInsigniaTop(MeshBuilder& b, game::NATION nation, const glm::vec3& center, float size) {
  const glm::vec3 right(1, 0, 0), up(0, 0, 1);
  if (nation == game::NATION::USA) {
    AddStar(b, center + glm::vec3(0, 0.006f, 0), right, up, size * 0.5f, colors::kWhite);
  } else if (nation == game::NATION::GER) {
    AddCross(b, center + glm::vec3(0, 0.006f, 0), right, up, size);
  }
}

// Side must be 1 or -1: it moves the marking outward along x and flips right, so that right cross
// up points away from the hull.
void AddInsigniaSide(MeshBuilder& b, game::NATION nation, const glm::vec3& center, float size, float side) {
  const glm::vec3 right(0, 0, -side), up(0, 1, 0);
  const glm::vec3 at = center + glm::vec3(side * 0.006f, 0, 0);
  if (nation == game::NATION::USA) {
    AddStar(b, at, right, up, size * 0.5f, colors::kWhite);
  } else if (nation == game::NATION::GER) {
    AddCross(b, at, right, up, size);
  }
}

}  // namespace content::models
