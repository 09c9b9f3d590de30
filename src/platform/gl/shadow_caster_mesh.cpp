#include "platform/gl/shadow_caster_mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace platform {
namespace {

struct CellKey {
  std::int32_t x, y, z;
  bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct CellHash {
  std::size_t operator()(const CellKey& k) const {
    std::uint64_t h = 14695981039346656037ull;
    for (std::int32_t v : {k.x, k.y, k.z}) h = (h ^ static_cast<std::uint32_t>(v)) * 1099511628211ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
};

struct TriangleHash {
  std::size_t operator()(const std::array<std::uint32_t, 3>& t) const {
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint32_t v : t) h = (h ^ v) * 1099511628211ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
};

// As it is, then 6 cm and 20 cm. The shadow map is fitted around every
// caster, so its texels grow with the battle: a 400-unit battle's field
// (about 76 units across, 7 cm a texel of a 1024 map) casts its 20 cm
// shapes, a squad on the field the 6 cm ones, a small scene up close the
// meshes themselves. Three texels of grid move an outline by about the
// width of its filtered edge.
constexpr float kCells[kShadowCasterLevels] = {0.0f, 0.06f, 0.2f};
constexpr float kCellTexels = 3.0f;

}  // namespace

float ShadowCasterCell(int level) { return kCells[std::clamp(level, 0, kShadowCasterLevels - 1)]; }

int ShadowCasterLevel(float texel) {
  int level = 0;
  for (int i = 1; i < kShadowCasterLevels; ++i) {
    if (kCells[i] <= texel * kCellTexels) level = i;
  }
  return level;
}

void ShadowCasterIndices(std::span<const MeshVertex> vertices, std::span<const std::uint32_t> indices, float cell,
                         std::vector<std::uint32_t>& out) {
  out.clear();
  if (vertices.empty()) return;
  if (!(cell > 0) || !std::isfinite(cell)) {
    for (std::uint32_t i : indices) {
      if (i < vertices.size()) out.push_back(i);
    }
    out.resize(out.size() / 3 * 3);
    return;
  }
  glm::vec3 lo = vertices[0].position;
  for (const MeshVertex& v : vertices) lo = glm::min(lo, v.position);
  // A mesh too large for the grid's integer cells (none of the game's) is
  // cast as it is.
  constexpr float kMaxCells = 1 << 20;
  for (const MeshVertex& v : vertices) {
    const glm::vec3 span = (v.position - lo) / cell;
    if (!(span.x < kMaxCells && span.y < kMaxCells && span.z < kMaxCells)) {
      ShadowCasterIndices(vertices, indices, 0, out);
      return;
    }
  }
  const auto keyOf = [&](const glm::vec3& p) {
    const glm::vec3 c = glm::floor((p - lo) / cell);
    return CellKey{static_cast<std::int32_t>(c.x), static_cast<std::int32_t>(c.y), static_cast<std::int32_t>(c.z)};
  };
  // Each cell's vertex nearest to its middle stands for all of the cell's.
  struct Best {
    std::uint32_t vertex;
    float distance;
  };
  std::unordered_map<CellKey, Best, CellHash> cells;
  cells.reserve(vertices.size());
  for (std::uint32_t i = 0; i < vertices.size(); ++i) {
    const CellKey k = keyOf(vertices[i].position);
    const glm::vec3 middle = lo + (glm::vec3(k.x, k.y, k.z) + 0.5f) * cell;
    const glm::vec3 d = vertices[i].position - middle;
    const float dist = glm::dot(d, d);
    const auto [it, added] = cells.try_emplace(k, Best{i, dist});
    if (!added && dist < it->second.distance) it->second = Best{i, dist};
  }
  std::vector<std::uint32_t> stand(vertices.size());
  for (std::uint32_t i = 0; i < vertices.size(); ++i) stand[i] = cells.at(keyOf(vertices[i].position)).vertex;
  std::unordered_set<std::array<std::uint32_t, 3>, TriangleHash> seen;
  seen.reserve(indices.size() / 3);
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    if (indices[t] >= vertices.size() || indices[t + 1] >= vertices.size() || indices[t + 2] >= vertices.size()) {
      continue;
    }
    const std::uint32_t a = stand[indices[t]], b = stand[indices[t + 1]], c = stand[indices[t + 2]];
    if (a == b || b == c || a == c) continue;
    // The same triangle met again, from whichever corner: once is enough.
    std::array<std::uint32_t, 3> key{a, b, c};
    std::rotate(key.begin(), std::min_element(key.begin(), key.end()), key.end());
    if (!seen.insert(key).second) continue;
    out.insert(out.end(), {a, b, c});
  }
}

}  // namespace platform
