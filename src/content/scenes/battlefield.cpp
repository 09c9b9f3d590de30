#include "content/scenes/battlefield.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <set>

#include "content/game_settings.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/mesh.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "match/game_base.h"
#include "match/game_manager.h"
#include "progress/game_data.h"
#include "progress/lang.h"
#include "setup/level_table.h"
#include "view/view_constant.h"

#include <glm/gtc/quaternion.hpp>

namespace content {

namespace {

using engine::Color;
using engine::MeshBuilder;

constexpr float kHalfWidth = 26;   // the field, engine x
constexpr float kHalfLength = 40;  // the field, engine z
// Scenery keeps this far off the field's edge, so that nothing a unit at
// the edge touches stands in its way or over it.
constexpr float kClear = 3.0f;
// Low's tiles of the land (to 240 out: three by three) and of the scenery
// (to about 150 out: three by three, the centre one the field's own hedges).
constexpr float kGroundTile = 160;
constexpr float kSceneryTile = 110;
// How far beyond the field's edge low keeps the scattered trees and rocks:
// the hedges, houses and the nearer woods stay, the far rings (half the
// snow forest's pines) go; in a picture of half the window's size they are
// a few pixels each at the horizon.
constexpr float kLowSceneryReach = 45;

Color Mix(const Color& a, const Color& b, float t) { return Color::Lerp(a, b, std::clamp(t, 0.0f, 1.0f)); }
Color Scale(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

float Smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Lattice value noise in [0, 1]: a hash per integer point, smoothly
// interpolated. Presentation only; any stable hash will do.
float Hash(int32_t x, int32_t z, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

float Noise(float x, float z, uint32_t seed) {
  const float fx = std::floor(x), fz = std::floor(z);
  const int32_t ix = static_cast<int32_t>(fx), iz = static_cast<int32_t>(fz);
  const float tx = Smooth(0, 1, x - fx), tz = Smooth(0, 1, z - fz);
  const float a = Hash(ix, iz, seed), b = Hash(ix + 1, iz, seed);
  const float c = Hash(ix, iz + 1, seed), d = Hash(ix + 1, iz + 1, seed);
  return (a + (b - a) * tx) * (1 - tz) + (c + (d - c) * tx) * tz;
}

// Distance from the field's edge: negative inside, positive outside.
float EdgeDistance(float x, float z) {
  const float dx = std::fabs(x) - kHalfWidth, dz = std::fabs(z) - kHalfLength;
  if (dx <= 0 && dz <= 0) return std::max(dx, dz);
  return std::hypot(std::max(dx, 0.0f), std::max(dz, 0.0f));
}

// Roads outside the field: one behind each army across the field's width,
// one down the right-hand side. Width 3.
float RoadDistance(float x, float z) {
  const float wobble = 1.2f * std::sin(x * 0.05f);
  const float across = std::fabs(std::fabs(z) - 49.0f - wobble);
  const float along = std::fabs(x - 35.0f - 1.5f * std::sin(z * 0.04f));
  return std::min(across, along);
}

// Tracks worn across the field by earlier fighting: pairs of ruts 1.6
// apart that wander down its length.
float RutDistance(float x, float z) {
  float best = 1e9f;
  static const float kTracks[][3] = {{-14.0f, 0.11f, 3.0f}, {6.0f, 0.07f, 4.5f}, {17.0f, 0.13f, 2.0f}};
  for (const auto& t : kTracks) {
    const float centre = t[0] + t[2] * std::sin(z * t[1] + t[0]);
    best = std::min({best, std::fabs(x - centre - 0.8f), std::fabs(x - centre + 0.8f)});
  }
  return best;
}

struct Scorch {
  float x, z, r;
};

const std::vector<Scorch>& ScorchMarks() {
  static const std::vector<Scorch> marks = [] {
    std::vector<Scorch> m;
    std::mt19937 rng(1944);
    std::uniform_real_distribution<float> ux(-23, 23), uz(-37, 37), ur(0.8f, 2.0f);
    for (int i = 0; i < 9; ++i) m.push_back({ux(rng), uz(rng), ur(rng)});
    return m;
  }();
  return marks;
}

float HillHeight(const Theatre& t, float x, float z) {
  const float d = EdgeDistance(x, z);
  const float rise = t.scenery == Scenery::Desert ? Smooth(20, 110, d) : Smooth(45, 140, d);
  if (rise <= 0) return 0;
  const float n = Noise(x / 38, z / 38, 7) * 0.7f + Noise(x / 13, z / 13, 8) * 0.3f;
  float peak = 14;
  switch (t.scenery) {
    case Scenery::SnowForest: peak = 24; break;
    case Scenery::Desert: peak = 9; break;
    case Scenery::Ruins: peak = 6; break;
    case Scenery::Hedgerows: peak = 12; break;
  }
  return rise * peak * (0.35f + n);
}

Color LandColor(const Theatre& t, float x, float z) {
  const float big = Noise(x / 21, z / 21, 3);
  switch (t.scenery) {
    case Scenery::Hedgerows: {
      // A patchwork of plots, each its own shade of green or stubble.
      const int32_t px = static_cast<int32_t>(std::floor((x + 300) / 22));
      const int32_t pz = static_cast<int32_t>(std::floor((z + 300) / 18));
      const float plot = Hash(px, pz, 11);
      Color c = Mix(t.land, t.landAlt, plot);
      if (plot > 0.82f) c = Mix(c, Color(0.62f, 0.56f, 0.32f), 0.7f);  // a ripe or mown plot
      return Mix(c, Scale(c, 0.85f), big);
    }
    case Scenery::SnowForest:
      // Snow, thinner in places where the dark ground shows.
      return Mix(t.land, t.landAlt, Smooth(0.55f, 0.85f, big) * 0.85f);
    case Scenery::Desert: {
      const float ripple = 0.5f + 0.5f * std::sin(x * 0.9f + z * 0.35f + Noise(x / 6, z / 6, 5) * 6);
      return Mix(Mix(t.land, t.landAlt, Smooth(0.55f, 0.75f, big)), Scale(t.land, 0.92f), ripple * 0.5f);
    }
    case Scenery::Ruins:
      return Mix(t.land, t.landAlt, Smooth(0.4f, 0.7f, big));
  }
  return t.land;
}

void AddWheelRutsAndScorch(const Theatre& t, float x, float z, Color& c) {
  const float rut = RutDistance(x, z);
  c = Mix(c, t.dirt, (1 - Smooth(0.15f, 0.45f, rut)) * 0.75f);
  for (const Scorch& s : ScorchMarks()) {
    const float d = std::hypot(x - s.x, z - s.z) / s.r;
    if (d < 1.4f) c = Mix(c, t.scorch, (1 - Smooth(0.3f, 1.3f, d + (Noise(x * 2, z * 2, 9) - 0.5f) * 0.5f)) * 0.6f);
  }
}

}  // namespace

const std::vector<Theatre>& Theatres() {
  static const std::vector<Theatre> theatres = [] {
    std::vector<Theatre> v;
    Theatre normandy;
    normandy.name = "normandy";
    normandy.langKey = "THEATRE_NORMANDY";
    normandy.scenery = Scenery::Hedgerows;
    normandy.field = Color(0.40f, 0.52f, 0.27f);
    normandy.fieldWorn = Color(0.47f, 0.52f, 0.30f);
    normandy.land = Color(0.30f, 0.44f, 0.21f);
    normandy.landAlt = Color(0.42f, 0.50f, 0.25f);
    normandy.dirt = Color(0.40f, 0.33f, 0.22f);
    normandy.scorch = Color(0.12f, 0.11f, 0.09f);
    normandy.hills = Color(0.33f, 0.43f, 0.33f);
    normandy.sky = Color(0.60f, 0.73f, 0.86f);
    normandy.sun = Color(1.0f, 0.96f, 0.86f);
    normandy.sunIntensity = 0.85f;
    normandy.sunEuler = {50, -30, 0};
    v.push_back(normandy);

    Theatre ardennes;
    ardennes.name = "ardennes";
    ardennes.langKey = "THEATRE_ARDENNES";
    ardennes.scenery = Scenery::SnowForest;
    ardennes.field = Color(0.86f, 0.88f, 0.92f);
    ardennes.fieldWorn = Color(0.70f, 0.71f, 0.73f);
    ardennes.land = Color(0.90f, 0.92f, 0.96f);
    ardennes.landAlt = Color(0.60f, 0.60f, 0.58f);
    ardennes.dirt = Color(0.38f, 0.35f, 0.32f);
    ardennes.scorch = Color(0.16f, 0.15f, 0.14f);
    ardennes.hills = Color(0.55f, 0.60f, 0.66f);
    ardennes.sky = Color(0.70f, 0.74f, 0.80f);
    ardennes.sun = Color(0.86f, 0.90f, 1.0f);
    ardennes.sunIntensity = 0.62f;
    ardennes.sunEuler = {35, -50, 0};
    v.push_back(ardennes);

    Theatre desert;
    desert.name = "desert";
    desert.langKey = "THEATRE_DESERT";
    desert.scenery = Scenery::Desert;
    desert.field = Color(0.80f, 0.68f, 0.46f);
    desert.fieldWorn = Color(0.72f, 0.60f, 0.40f);
    desert.land = Color(0.86f, 0.74f, 0.52f);
    desert.landAlt = Color(0.66f, 0.53f, 0.38f);
    desert.dirt = Color(0.62f, 0.50f, 0.34f);
    desert.scorch = Color(0.18f, 0.15f, 0.12f);
    desert.hills = Color(0.78f, 0.64f, 0.46f);
    desert.sky = Color(0.86f, 0.82f, 0.70f);
    desert.sun = Color(1.0f, 0.94f, 0.80f);
    desert.sunIntensity = 0.95f;
    desert.sunEuler = {65, -20, 0};
    v.push_back(desert);

    Theatre town;
    town.name = "town";
    town.langKey = "THEATRE_TOWN";
    town.scenery = Scenery::Ruins;
    town.field = Color(0.43f, 0.45f, 0.33f);
    town.fieldWorn = Color(0.50f, 0.46f, 0.38f);
    town.land = Color(0.46f, 0.44f, 0.40f);
    town.landAlt = Color(0.56f, 0.53f, 0.48f);
    town.dirt = Color(0.36f, 0.34f, 0.31f);
    town.scorch = Color(0.11f, 0.10f, 0.09f);
    town.hills = Color(0.48f, 0.48f, 0.46f);
    town.sky = Color(0.63f, 0.63f, 0.62f);
    town.sun = Color(0.98f, 0.88f, 0.76f);
    town.sunIntensity = 0.72f;
    town.sunEuler = {42, -40, 0};
    v.push_back(town);
    return v;
  }();
  return theatres;
}

const Theatre* FindTheatre(const std::string& name) {
  for (const Theatre& t : Theatres()) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

const Theatre& TheatreOfLevel(int32_t level) {
  // Read once per asset root (tests switch roots between engines).
  static std::map<int32_t, std::string> table;
  static std::string loadedFrom;
  static bool loaded = false;
  static std::set<int32_t> reported;
  if (!loaded || loadedFrom != engine::Resources::assetRoot()) {
    loaded = true;
    loadedFrom = engine::Resources::assetRoot();
    table.clear();
    reported.clear();
    if (auto text = engine::Resources::LoadText("Data/Stage/levels")) {
      std::vector<std::string> problems;
      table = stage::ParseLevelTable("Data/Stage/levels.txt", text->text(), problems).theatreOf;
    }
  }
  const auto it = table.find(level);
  if (it == table.end()) return Theatres().front();
  if (const Theatre* t = FindTheatre(it->second)) return *t;
  if (reported.insert(level).second) {
    engine::Debug::LogWarning(">>>>> level " + std::to_string(level) + ": no theatre '" + it->second + "', using " +
                              Theatres().front().name);
  }
  return Theatres().front();
}

engine::Color GroundColor(const Theatre& t, float x, float z) {
  const float edge = EdgeDistance(x, z);
  // The field's worn ground gives way to the land over a few units, along
  // an irregular line, so the field has no drawn border.
  const float blend = Smooth(-2.0f, 4.0f, edge + (Noise(x / 3, z / 3, 2) - 0.5f) * 4.0f);
  Color field = Mix(t.field, t.fieldWorn, Smooth(0.5f, 0.78f, Noise(x / 5, z / 5, 4)));
  if (edge < 0.5f) AddWheelRutsAndScorch(t, x, z, field);
  Color c = Mix(field, LandColor(t, x, z), blend);
  const float road = RoadDistance(x, z);
  if (edge > 1.0f && road < 2.2f) c = Mix(c, t.dirt, (1 - Smooth(1.2f, 2.1f, road)) * 0.9f);
  const float hills = Smooth(50, 150, edge);
  c = Mix(c, t.hills, hills * 0.8f);
  // Fine grain: two scales of speckle so the ground never reads as flat
  // paint, even close up.
  const float grain = Noise(x * 1.9f, z * 1.9f, 1) * 0.6f + Noise(x * 0.7f, z * 0.7f, 6) * 0.4f;
  const float k = 0.9f + 0.2f * grain;
  return {std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f), 1};
}

namespace {

// A grid of vertices from (x0, z0) to (x1, z1) at step, heights by height.
template <typename H>
void AddGrid(engine::Mesh& m, const Theatre& t, float x0, float z0, float x1, float z1, float step, H height) {
  const int nx = static_cast<int>(std::lround((x1 - x0) / step)) + 1;
  const int nz = static_cast<int>(std::lround((z1 - z0) / step)) + 1;
  const uint32_t base = static_cast<uint32_t>(m.positions.size());
  for (int j = 0; j < nz; ++j) {
    for (int i = 0; i < nx; ++i) {
      const float x = x0 + step * static_cast<float>(i), z = z0 + step * static_cast<float>(j);
      const float h = height(x, z);
      const float hx = height(x + 0.5f * step, z) - height(x - 0.5f * step, z);
      const float hz = height(x, z + 0.5f * step) - height(x, z - 0.5f * step);
      m.positions.emplace_back(x, h, z);
      m.normals.push_back(glm::normalize(glm::vec3(-hx / step, 1, -hz / step)));
      m.colors.push_back(GroundColor(t, x, z));
    }
  }
  for (int j = 0; j + 1 < nz; ++j) {
    for (int i = 0; i + 1 < nx; ++i) {
      const uint32_t a = base + static_cast<uint32_t>(j * nx + i);
      const uint32_t b = a + 1, c = a + static_cast<uint32_t>(nx), d = c + 1;
      m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
    }
  }
}

// Grass tufts, pebbles or dry stalks on the field: a few hand-high blades,
// low enough that a soldier's boots cover them.
void AddFieldDetail(MeshBuilder& b, const Theatre& t) {
  std::mt19937 rng(44);
  std::uniform_real_distribution<float> ux(-kHalfWidth + 0.5f, kHalfWidth - 0.5f);
  std::uniform_real_distribution<float> uz(-kHalfLength + 0.5f, kHalfLength - 0.5f);
  std::uniform_real_distribution<float> u01(0, 1);
  const int count = t.scenery == Scenery::SnowForest ? 260 : 700;
  for (int i = 0; i < count; ++i) {
    const float x = ux(rng), z = uz(rng);
    const float s = 0.6f + 0.6f * u01(rng);
    if (t.scenery == Scenery::Desert) {
      const Color stone = Scale(t.landAlt, 0.8f + 0.3f * u01(rng));
      b.AddBox({x, 0.025f * s, z}, {0.14f * s, 0.05f * s, 0.1f * s}, stone);
      continue;
    }
    const Color blade = t.scenery == Scenery::SnowForest ? Color(0.45f, 0.40f, 0.28f)
                                                         : Scale(t.field, 0.72f + 0.2f * u01(rng));
    const float h = (t.scenery == Scenery::SnowForest ? 0.14f : 0.11f) * s;
    for (int k = 0; k < 3; ++k) {
      const float a = u01(rng) * 6.2831855f;
      const glm::vec3 dir(std::cos(a) * 0.07f * s, 0, std::sin(a) * 0.07f * s);
      const glm::vec3 base(x, 0.0f, z);
      const glm::vec3 tip = base + glm::vec3(dir.z * 0.6f, h, -dir.x * 0.6f);
      b.AddTriangle(base - dir, base + dir, tip, blade);
      b.AddTriangle(base + dir, base - dir, tip, blade);
    }
  }
}

}  // namespace

std::shared_ptr<const engine::Mesh> BuildGroundMesh(const Theatre& t, bool coarse) {
  engine::Mesh grid;
  // The land to the horizon, coarse, sunk under the detailed ground near
  // the field so the two never fight over depth.
  constexpr float kInnerX = 38, kInnerZ = 52;
  AddGrid(grid, t, -240, -240, 240, 240, 6.0f, [&t](float x, float z) {
    if (std::fabs(x) < kInnerX - 1 && std::fabs(z) < kInnerZ - 1) return -0.6f;
    return HillHeight(t, x, z) - 0.05f;
  });
  // The field and its surroundings at half-unit detail, flat: the
  // simulation's ground is a plane at height 0.
  AddGrid(grid, t, -kInnerX, -kInnerZ, kInnerX, kInnerZ, coarse ? 2.0f : 0.5f, [](float, float) { return 0.0f; });
  MeshBuilder b;
  b.Append(grid);
  if (!coarse) AddFieldDetail(b, t);
  return b.Build("Battlefield");
}

namespace {

struct Placer {
  std::mt19937 rng;
  explicit Placer(uint32_t seed) : rng(seed) {}
  float U(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
  // Draws count numbers and drops them: what is placed after something left
  // out stays where it would have been.
  void Skip(int count) {
    for (int i = 0; i < count; ++i) U(0, 1);
  }
};

// Whether a footprint of radius r at (x, z) keeps clear of the field and the
// roads.
bool Free(float x, float z, float r) {
  return EdgeDistance(x, z) > kClear + r && RoadDistance(x, z) > 1.8f + r;
}

glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

void AddTree(MeshBuilder& b, glm::vec3 p, float s, const Color& leaf) {
  b.AddCylinder(p + glm::vec3(0, 0.9f * s, 0), 0.14f * s, 1.8f * s, 6, Color(0.30f, 0.22f, 0.15f));
  b.AddSphere(p + glm::vec3(0, 2.6f * s, 0), 1.3f * s, 4, 7, leaf);
  b.AddSphere(p + glm::vec3(0.5f * s, 3.3f * s, 0.2f * s), 0.9f * s, 3, 6, Scale(leaf, 1.12f));
}

void AddPine(MeshBuilder& b, glm::vec3 p, float s, bool snow) {
  const Color needles(0.16f, 0.27f, 0.19f);
  b.AddCylinder(p + glm::vec3(0, 0.6f * s, 0), 0.12f * s, 1.2f * s, 5, Color(0.28f, 0.20f, 0.14f));
  for (int k = 0; k < 3; ++k) {
    const float y = (1.0f + 1.1f * static_cast<float>(k)) * s;
    const float r = (1.25f - 0.33f * static_cast<float>(k)) * s;
    b.AddCone(p + glm::vec3(0, y, 0), r, 1.8f * s, 7, needles);
    if (snow) b.AddCone(p + glm::vec3(0, y + 0.9f * s, 0), r * 0.52f, 0.92f * s, 7, Color(0.92f, 0.94f, 0.98f));
  }
}

void AddHedge(MeshBuilder& b, glm::vec3 a, glm::vec3 c, const Color& leaf, Placer& r) {
  const glm::vec3 d = c - a;
  const float len = glm::length(d);
  const float yaw = glm::degrees(std::atan2(d.x, d.z));
  b.SetTransform((a + c) * 0.5f, Yaw(yaw));
  b.AddBox({0, 0.05f, 0}, {1.9f, 0.1f, len}, Color(0.33f, 0.28f, 0.19f));  // the bank
  b.AddBox({0, 0.75f, 0}, {1.3f, 1.3f, len}, leaf);
  for (float z = -len * 0.5f + 0.8f; z < len * 0.5f; z += r.U(1.2f, 2.0f)) {
    b.AddSphere({r.U(-0.2f, 0.2f), 1.35f, z}, r.U(0.55f, 0.8f), 3, 6, Scale(leaf, r.U(0.9f, 1.12f)));
  }
  b.ResetTransform();
}

void AddFence(MeshBuilder& b, glm::vec3 a, glm::vec3 c, const Color& wood) {
  const glm::vec3 d = c - a;
  const float len = glm::length(d);
  b.SetTransform((a + c) * 0.5f, Yaw(glm::degrees(std::atan2(d.x, d.z))));
  for (float z = -len * 0.5f; z <= len * 0.5f + 0.01f; z += 1.6f) b.AddBox({0, 0.45f, z}, {0.1f, 0.9f, 0.1f}, wood);
  b.AddBox({0, 0.7f, 0}, {0.05f, 0.08f, len}, wood);
  b.AddBox({0, 0.38f, 0}, {0.05f, 0.08f, len}, wood);
  b.ResetTransform();
}

// A house with a pitched roof; gable ends along the local z axis.
void AddHouse(MeshBuilder& b, glm::vec3 p, float yaw, glm::vec3 size, const Color& wall, const Color& roof) {
  b.SetTransform(p, Yaw(yaw));
  const float w = size.x * 0.5f, h = size.y, l = size.z * 0.5f, rh = size.x * 0.45f;
  b.AddBox({0, h * 0.5f, 0}, {size.x, h, size.z}, wall);
  const float o = 0.25f;
  b.AddQuad({-w - o, h - 0.1f, -l - o}, {-w - o, h - 0.1f, l + o}, {0, h + rh, l + o}, {0, h + rh, -l - o}, roof);
  b.AddQuad({w + o, h - 0.1f, l + o}, {w + o, h - 0.1f, -l - o}, {0, h + rh, -l - o}, {0, h + rh, l + o},
            Scale(roof, 0.85f));
  b.AddTriangle({-w, h, l}, {w, h, l}, {0, h + rh, l}, wall);
  b.AddTriangle({w, h, -l}, {-w, h, -l}, {0, h + rh, -l}, wall);
  const Color window(0.12f, 0.13f, 0.15f);
  for (float z = -l + 1.0f; z < l - 0.5f; z += 1.8f) {
    b.AddBox({-w - 0.02f, h * 0.6f, z}, {0.06f, 0.6f, 0.5f}, window);
    b.AddBox({w + 0.02f, h * 0.6f, z}, {0.06f, 0.6f, 0.5f}, window);
  }
  b.AddBox({0, 0.6f, l + 0.02f}, {0.7f, 1.2f, 0.06f}, Color(0.28f, 0.20f, 0.14f));
  b.ResetTransform();
}

// A flat-roofed house of whitewashed mud brick with a parapet.
void AddFlatHouse(MeshBuilder& b, glm::vec3 p, float yaw, glm::vec3 size, const Color& wall) {
  b.SetTransform(p, Yaw(yaw));
  b.AddBox({0, size.y * 0.5f, 0}, size, wall);
  b.AddBox({0, size.y + 0.12f, 0}, {size.x + 0.1f, 0.24f, size.z + 0.1f}, Scale(wall, 0.9f));
  b.AddBox({0, size.y + 0.2f, 0}, {size.x - 0.3f, 0.2f, size.z - 0.3f}, Scale(wall, 0.78f));
  const Color dark(0.15f, 0.12f, 0.10f);
  b.AddBox({0, 0.65f, size.z * 0.5f + 0.02f}, {0.7f, 1.3f, 0.05f}, dark);
  b.AddBox({size.x * 0.3f, size.y * 0.65f, size.z * 0.5f + 0.02f}, {0.45f, 0.45f, 0.05f}, dark);
  b.ResetTransform();
}

// A bombed house: walls of uneven height round an open shell, rubble
// heaped inside and spilled out.
void AddRuin(MeshBuilder& b, glm::vec3 p, float yaw, glm::vec3 size, const Color& wall, Placer& r) {
  b.SetTransform(p, Yaw(yaw));
  const float w = size.x * 0.5f, l = size.z * 0.5f, t = 0.35f;
  const Color inner = Scale(wall, 0.7f);
  auto wallRun = [&](glm::vec3 from, glm::vec3 to) {
    const int pieces = 4;
    for (int k = 0; k < pieces; ++k) {
      const float f0 = static_cast<float>(k) / pieces, f1 = static_cast<float>(k + 1) / pieces;
      const glm::vec3 a = from + (to - from) * f0, c = from + (to - from) * f1;
      const float h = size.y * r.U(0.25f, 1.0f);
      const glm::vec3 centre = (a + c) * 0.5f;
      const glm::vec3 ext(std::max(std::fabs(c.x - a.x), t), h, std::max(std::fabs(c.z - a.z), t));
      b.AddBox({centre.x, h * 0.5f, centre.z}, ext, Scale(wall, r.U(0.85f, 1.05f)));
      if (h > size.y * 0.6f) b.AddBox({centre.x, h * 0.6f, centre.z}, ext * glm::vec3(1.02f, 0.12f, 1.02f), inner);
    }
  };
  wallRun({-w, 0, -l}, {w, 0, -l});
  wallRun({w, 0, -l}, {w, 0, l});
  wallRun({w, 0, l}, {-w, 0, l});
  wallRun({-w, 0, l}, {-w, 0, -l});
  for (int k = 0; k < 10; ++k) {
    const float s = r.U(0.3f, 0.9f);
    b.AddBox({r.U(-w, w), s * 0.3f, r.U(-l, l + 1.5f)}, {s, s * 0.6f, s * 0.8f}, Scale(wall, r.U(0.6f, 0.9f)));
  }
  b.ResetTransform();
}

void AddRock(MeshBuilder& b, glm::vec3 p, float s, const Color& c) {
  b.SetTransform(p, Yaw(s * 97), {1.0f, 0.55f, 0.8f});
  b.AddSphere({0, 0, 0}, s, 3, 6, c);
  b.ResetTransform();
}

void AddPalm(MeshBuilder& b, glm::vec3 p, float s, Placer& r) {
  const Color bark(0.45f, 0.36f, 0.24f), frond(0.30f, 0.42f, 0.18f);
  const float lean = r.U(-0.5f, 0.5f);
  glm::vec3 a = p;
  for (int k = 0; k < 4; ++k) {
    const glm::vec3 c = a + glm::vec3(lean * 0.25f * s, 1.1f * s, 0);
    b.AddCylinderBetween(a, c, (0.16f - 0.02f * static_cast<float>(k)) * s, 6, bark);
    a = c;
  }
  for (int k = 0; k < 7; ++k) {
    const float ang = static_cast<float>(k) * 0.8975979f;
    const glm::vec3 dir(std::cos(ang), 0, std::sin(ang));
    const glm::vec3 side(-dir.z * 0.35f * s, 0, dir.x * 0.35f * s);
    const glm::vec3 mid = a + dir * (1.0f * s) + glm::vec3(0, 0.25f * s, 0);
    const glm::vec3 tip = a + dir * (2.0f * s) - glm::vec3(0, 0.6f * s, 0);
    b.AddTriangle(a, mid + side, mid - side, frond);
    b.AddTriangle(a, mid - side, mid + side, frond);
    b.AddTriangle(mid - side, mid + side, tip, Scale(frond, 0.85f));
    b.AddTriangle(mid + side, mid - side, tip, Scale(frond, 0.85f));
  }
}

void AddPole(MeshBuilder& b, glm::vec3 p, const Color& wood) {
  b.AddCylinder(p + glm::vec3(0, 2.2f, 0), 0.08f, 4.4f, 5, wood);
  b.AddBox(p + glm::vec3(0, 4.1f, 0), {1.2f, 0.08f, 0.08f}, wood);
}

// Random spots in the ring from the field's edge out to outer units,
// keeping clear of the field, roads and of each other by at least spacing.
std::vector<glm::vec3> Scatter(Placer& r, int count, float inner, float outer, float radius, float spacing) {
  std::vector<glm::vec3> spots;
  for (int tries = 0; tries < count * 20 && static_cast<int>(spots.size()) < count; ++tries) {
    const float x = r.U(-kHalfWidth - outer, kHalfWidth + outer);
    const float z = r.U(-kHalfLength - outer, kHalfLength + outer);
    const float e = EdgeDistance(x, z);
    if (e < inner || e > outer || !Free(x, z, radius)) continue;
    bool near = false;
    for (const glm::vec3& s : spots) near = near || std::hypot(s.x - x, s.z - z) < spacing;
    if (!near) spots.emplace_back(x, 0, z);
  }
  return spots;
}

void BuildHedgerows(MeshBuilder& b, const Theatre& t, Placer& r, float reach) {
  const Color leaf(0.20f, 0.33f, 0.15f);
  // The field's own hedges, with gaps where the roads pass, then the plots
  // beyond.
  for (const float sx : {-1.0f, 1.0f}) {
    AddHedge(b, {sx * 30.5f, 0, -45.0f}, {sx * 30.5f, 0, -3.0f}, leaf, r);
    AddHedge(b, {sx * 30.5f, 0, 3.0f}, {sx * 30.5f, 0, 45.0f}, leaf, r);
    AddHedge(b, {sx * 52.0f, 0, -85.0f}, {sx * 52.0f, 0, 85.0f}, leaf, r);
  }
  for (const float sz : {-1.0f, 1.0f}) {
    AddHedge(b, {-30.5f, 0, sz * 45.0f}, {-8.0f, 0, sz * 45.0f}, leaf, r);
    AddHedge(b, {8.0f, 0, sz * 45.0f}, {30.5f, 0, sz * 45.0f}, leaf, r);
    AddHedge(b, {-80.0f, 0, sz * 58.0f}, {30.0f, 0, sz * 58.0f}, leaf, r);
    AddHedge(b, {-80.0f, 0, sz * 80.0f}, {80.0f, 0, sz * 80.0f}, leaf, r);
  }
  for (float z = -44; z <= 44; z += r.U(5, 9)) {
    for (const float sx : {-1.0f, 1.0f}) {
      if (std::fabs(z) > 4) AddTree(b, {sx * 30.5f + r.U(-0.4f, 0.4f), 0, z}, r.U(0.9f, 1.3f), Scale(leaf, r.U(0.9f, 1.2f)));
    }
  }
  for (const glm::vec3& p : Scatter(r, 60, 24, 95, 1.5f, 6)) {
    if (EdgeDistance(p.x, p.z) <= reach) {
      AddTree(b, p, r.U(0.9f, 1.5f), Scale(leaf, r.U(0.85f, 1.25f)));
    } else {
      r.Skip(2);
    }
  }
  // Two farms: stone houses with slate roofs, a fenced yard.
  const Color stone(0.72f, 0.68f, 0.58f), slate(0.30f, 0.30f, 0.34f), wood(0.42f, 0.32f, 0.22f);
  AddHouse(b, {-40, 0, 62}, 90, {4.5f, 3.0f, 8.0f}, stone, slate);
  AddHouse(b, {-47, 0, 68}, 0, {4.0f, 2.6f, 6.0f}, Scale(stone, 0.92f), Color(0.55f, 0.30f, 0.22f));
  AddFence(b, {-36, 0, 56}, {-50, 0, 56}, wood);
  AddHouse(b, {44, 0, -62}, 0, {4.5f, 3.2f, 7.5f}, stone, slate);
  AddFence(b, {40, 0, -55}, {40, 0, -70}, wood);
  AddHouse(b, {62, 0, 30}, 80, {5.0f, 3.0f, 9.0f}, Scale(stone, 1.05f), slate);
  (void)t;
}

void BuildSnowForest(MeshBuilder& b, Placer& r, float reach) {
  for (const glm::vec3& p : Scatter(r, 420, 0, 110, 1.2f, 3.2f)) {
    const float size = r.U(1.0f, 1.7f);
    if (EdgeDistance(p.x, p.z) <= reach) AddPine(b, p, size, true);
  }
  const Color logs(0.36f, 0.25f, 0.17f), snow(0.93f, 0.95f, 0.99f);
  AddHouse(b, {-40, 0, -58}, 20, {4.0f, 2.4f, 6.0f}, logs, snow);
  AddFence(b, {-34, 0, -53}, {-46, 0, -52}, logs);
  for (float x = -60; x <= 60; x += 9) AddPole(b, {x, 0, -51.8f}, logs);
}

void BuildDesert(MeshBuilder& b, const Theatre& t, Placer& r, float reach) {
  for (const glm::vec3& p : Scatter(r, 90, 0, 120, 1.0f, 4)) {
    if (EdgeDistance(p.x, p.z) <= reach) {
      AddRock(b, p, r.U(0.5f, 1.8f), Scale(t.landAlt, r.U(0.8f, 1.1f)));
    } else {
      r.Skip(2);
    }
  }
  // Boulders and camel thorn close round the field, so the desert reads
  // from the battle's own viewpoint too.
  for (const glm::vec3& p : Scatter(r, 40, 0, 22, 1.2f, 5)) AddRock(b, p, r.U(0.9f, 2.2f), Scale(t.landAlt, r.U(0.75f, 1.0f)));
  for (const glm::vec3& p : Scatter(r, 110, 0, 45, 0.6f, 2.5f)) {
    const float s = r.U(0.35f, 0.7f);
    b.SetTransform(p, glm::quat(1, 0, 0, 0), {1.0f, 0.6f, 1.0f});
    b.AddSphere({0, s * 0.5f, 0}, s, 3, 6, Color(0.42f, 0.40f, 0.24f));
    b.ResetTransform();
  }
  // A burnt-out lorry by the road and a few fuel drums.
  b.SetTransform({37.5f, 0, 18}, Yaw(12));
  b.AddBox({0, 0.7f, 0}, {1.8f, 0.5f, 4.2f}, Color(0.22f, 0.20f, 0.17f));
  b.AddBox({0, 1.3f, 1.4f}, {1.7f, 0.9f, 1.2f}, Color(0.18f, 0.16f, 0.14f));
  for (const float z : {-1.4f, 1.4f}) {
    for (const float x : {-0.9f, 0.9f}) b.AddCylinderBetween({x - 0.15f, 0.42f, z}, {x + 0.15f, 0.42f, z}, 0.42f, 8, Color(0.1f, 0.1f, 0.1f));
  }
  b.ResetTransform();
  for (int k = 0; k < 6; ++k) b.AddCylinder({-31.5f - static_cast<float>(k % 3) * 0.7f, 0.45f, -20.0f + static_cast<float>(k / 3) * 0.7f}, 0.3f, 0.9f, 8, Color(0.35f, 0.38f, 0.26f));
  // A village of flat-roofed houses round a few palms.
  const Color wall(0.88f, 0.82f, 0.70f);
  static const float kHouses[][4] = {{-42, 55, 0, 5}, {-49, 60, 90, 4}, {-38, 64, 15, 4.5f}, {-50, 50, 70, 3.5f},
                                     {48, -58, 10, 5}, {55, -64, 80, 4}, {44, -68, 0, 4}};
  for (const auto& h : kHouses) AddFlatHouse(b, {h[0], 0, h[1]}, h[2], {h[3], 2.6f, h[3] * 1.3f}, Scale(wall, r.U(0.92f, 1.04f)));
  for (const glm::vec3& p : {glm::vec3(-44, 0, 48), glm::vec3(-35, 0, 58), glm::vec3(-53, 0, 66), glm::vec3(52, 0, -52),
                             glm::vec3(40, 0, -60)}) {
    AddPalm(b, p, r.U(1.0f, 1.3f), r);
  }
  for (float z = -70; z <= 70; z += 11) AddPole(b, {38.2f, 0, z}, Color(0.40f, 0.32f, 0.22f));
}

void BuildRuins(MeshBuilder& b, const Theatre& t, Placer& r) {
  // Blocks of houses down both long sides and behind both armies, most of
  // them shelled to walls.
  const Color walls[] = {Color(0.66f, 0.60f, 0.52f), Color(0.58f, 0.50f, 0.44f), Color(0.72f, 0.68f, 0.62f)};
  const Color roof(0.45f, 0.24f, 0.18f);
  auto row = [&](glm::vec3 from, glm::vec3 step, int count, float yaw) {
    for (int k = 0; k < count; ++k) {
      const glm::vec3 p = from + step * static_cast<float>(k) + glm::vec3(r.U(-0.5f, 0.5f), 0, r.U(-0.5f, 0.5f));
      const glm::vec3 size(r.U(5, 7), r.U(3.5f, 6.5f), r.U(5, 7));
      const Color& wall = walls[k % 3];
      if (r.U(0, 1) < 0.3f) {
        AddHouse(b, p, yaw, size, wall, roof);
      } else {
        AddRuin(b, p, yaw, size, wall, r);
      }
    }
  };
  row({-42, 0, -40}, {0, 0, 9}, 10, 0);
  row({43, 0, -40}, {0, 0, 9}, 10, 0);
  row({-56, 0, -45}, {0, 0, 10}, 10, 0);
  row({-25, 0, -56}, {9, 0, 0}, 6, 90);
  row({-25, 0, 56}, {9, 0, 0}, 6, 90);
  // A church tower over the roofs, and rubble heaps in the streets.
  b.AddBox({-62, 6, 62}, {4, 12, 4}, walls[2]);
  b.AddCone({-62, 12, 62}, 2.8f, 5, 4, Color(0.30f, 0.32f, 0.30f));
  for (const glm::vec3& p : Scatter(r, 30, 0, 30, 0.8f, 3)) {
    const float s = r.U(0.6f, 1.4f);
    b.AddSphere(p, s, 3, 6, Scale(walls[1], r.U(0.6f, 0.85f)));
  }
  for (float z = -40; z <= 40; z += 10) AddPole(b, {37.5f, 0, z}, Color(0.18f, 0.18f, 0.19f));
  (void)t;
}

}  // namespace

std::vector<std::shared_ptr<const engine::Mesh>> SplitIntoTiles(const engine::Mesh& mesh, float tile) {
  // Tiles keyed by their row and column about the origin (the centre tile
  // is centred on it), in that order, so the split is the same every run.
  std::map<std::pair<int, int>, std::shared_ptr<engine::Mesh>> tiles;
  std::map<std::pair<int, int>, std::vector<uint32_t>> remap;
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    glm::vec3 centre(0);
    for (size_t k = 0; k < 3; ++k) centre += mesh.positions[mesh.indices[t + k]];
    centre /= 3.0f;
    const std::pair<int, int> key{static_cast<int>(std::floor(centre.z / tile + 0.5f)),
                                  static_cast<int>(std::floor(centre.x / tile + 0.5f))};
    auto& part = tiles[key];
    auto& map = remap[key];
    if (!part) {
      part = std::make_shared<engine::Mesh>();
      part->name = mesh.name + " tile";
      map.assign(mesh.positions.size(), UINT32_MAX);
    }
    for (size_t k = 0; k < 3; ++k) {
      const uint32_t v = mesh.indices[t + k];
      if (map[v] == UINT32_MAX) {
        map[v] = static_cast<uint32_t>(part->positions.size());
        part->positions.push_back(mesh.positions[v]);
        part->normals.push_back(v < mesh.normals.size() ? mesh.normals[v] : glm::vec3(0, 1, 0));
        part->colors.push_back(v < mesh.colors.size() ? mesh.colors[v] : Color::White());
      }
      part->indices.push_back(map[v]);
    }
  }
  std::vector<std::shared_ptr<const engine::Mesh>> out;
  for (auto& [key, part] : tiles) {
    part->RecalculateBounds();
    out.push_back(part);
    if (key == std::make_pair(0, 0)) std::rotate(out.begin(), out.end() - 1, out.end());
  }
  return out;
}

std::shared_ptr<const engine::Mesh> BuildSceneryMesh(const Theatre& t, float reach) {
  MeshBuilder b;
  Placer r(1939 + static_cast<uint32_t>(t.scenery));
  switch (t.scenery) {
    case Scenery::Hedgerows: BuildHedgerows(b, t, r, reach); break;
    case Scenery::SnowForest: BuildSnowForest(b, r, reach); break;
    case Scenery::Desert: BuildDesert(b, t, r, reach); break;
    case Scenery::Ruins: BuildRuins(b, t, r); break;
  }
  return b.Build("Scenery");
}

void TheatreSky::Start() {
  if (engine::Camera* camera = engine::Camera::main()) camera->backgroundColor = sky;
}

void CentreLine::Update() {
  if (!battle) return;
  GameManager* manager = GameManager::Instance();
  const GameBase* game = manager ? manager->game() : nullptr;
  if (game && game->IntroFrame() > 0) counting_ = true;
  if (!counting_ || !game || game->IntroFrame() > 0) return;
  alpha = std::max(0.0f, alpha - engine::Time::unscaledDeltaTime() / FADE_TIME);
  if (auto* renderer = gameObject().GetComponent<engine::MeshRenderer>()) {
    Color c = renderer->color();
    c.a = alpha;
    renderer->SetColor(c);
    renderer->SetEnabled(alpha > 0);
  }
}

void TheatreLabel::Update() {
  const int32_t level = GameData::GetCurrentLevel();
  if (level == shown_) return;
  shown_ = level;
  if (auto* text = gameObject().GetComponent<engine::Text>()) text->text = Lang::Get(TheatreOfLevel(level).langKey);
}

engine::GameObject* BuildBattlefield(const Theatre& t, bool battle, bool groundPlane) {
  engine::GameObject* sun = engine::GameObject::Create("Directional Light");
  sun->transform().SetEulerAngles(t.sunEuler);
  auto* light = sun->AddComponent<engine::Light>();
  light->color = t.sun;
  light->intensity = t.sunIntensity;
  sun->AddComponent<TheatreSky>()->sky = t.sky;

  engine::GameObject* ground = engine::GameObject::Create(battle ? "Terrain" : "Ground");
  ground->SetLayer(VIEW_CONSTANT::TERRAIN_LAYER);
  auto* renderer = ground->AddComponent<engine::MeshRenderer>();
  // Built once per theatre, preset and run: the set-up scenes come back
  // often. Low draws the land and the scenery in tiles, so that the renderer
  // passes over those out of view instead of transforming every vertex of
  // the land to the horizon behind the camera.
  using Tiles = std::vector<std::shared_ptr<const engine::Mesh>>;
  static std::map<std::string, Tiles> grounds, sceneries;
  const auto& quality = GameSettings::host().currentQuality;
  const bool coarse = quality && quality() == "low";
  const std::string key = coarse ? t.name + "/coarse" : t.name;
  Tiles& groundTiles = grounds[key];
  if (groundTiles.empty()) {
    const std::shared_ptr<const engine::Mesh> whole = BuildGroundMesh(t, coarse);
    groundTiles = coarse ? SplitIntoTiles(*whole, kGroundTile) : Tiles{whole};
  }
  Tiles& sceneryTiles = sceneries[key];
  if (sceneryTiles.empty()) {
    const std::shared_ptr<const engine::Mesh> whole = BuildSceneryMesh(t, coarse ? kLowSceneryReach : kFullReach);
    sceneryTiles = coarse ? SplitIntoTiles(*whole, kSceneryTile) : Tiles{whole};
  }
  renderer->mesh = groundTiles.front();
  renderer->castShadows = false;
  if (groundPlane) ground->AddComponent<engine::GroundPlane>();
  for (size_t i = 1; i < groundTiles.size(); ++i) {
    engine::GameObject* tile = engine::GameObject::Create("Tile", &ground->transform());
    tile->SetLayer(VIEW_CONSTANT::TERRAIN_LAYER);
    auto* r = tile->AddComponent<engine::MeshRenderer>();
    r->mesh = groundTiles[i];
    r->castShadows = false;
  }

  engine::GameObject* scenery = engine::GameObject::Create("Scenery");
  scenery->AddComponent<engine::MeshRenderer>()->mesh = sceneryTiles.front();
  for (size_t i = 1; i < sceneryTiles.size(); ++i) {
    engine::GameObject* tile = engine::GameObject::Create("Tile", &scenery->transform());
    tile->AddComponent<engine::MeshRenderer>()->mesh = sceneryTiles[i];
  }

  engine::GameObject* line = engine::GameObject::Create("CentreLine");
  MeshBuilder lb;
  lb.AddQuadXZ({0, 0.015f, 0}, 2 * kHalfWidth, 0.16f, Color(0.95f, 0.93f, 0.85f));
  auto* lineRenderer = line->AddComponent<engine::MeshRenderer>();
  lineRenderer->mesh = lb.Build("CentreLine");
  lineRenderer->material.blend = engine::BlendMode::Alpha;
  lineRenderer->castShadows = false;
  line->AddComponent<CentreLine>()->battle = battle;
  return ground;
}

void BuildBattlefield() { BuildBattlefield(TheatreOfLevel(GameData::GetCurrentLevel()), false, true); }

}  // namespace content
