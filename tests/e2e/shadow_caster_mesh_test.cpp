#include "platform/gl/shadow_caster_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <set>
#include <vector>

namespace platform {
namespace {

struct Mesh {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
};

MeshVertex At(float x, float y, float z) { return {{x, y, z}, {0, 1, 0}, {1, 1, 1, 1}}; }

// A square of side size on the y = 0 plane cut into n x n quads, each two
// triangles wound counter-clockwise seen from above (+y).
Mesh Grid(int n, float size) {
  Mesh m;
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) m.vertices.push_back(At(size * i / n, 0, size * j / n));
  }
  const auto v = [&](int i, int j) { return static_cast<std::uint32_t>(j * (n + 1) + i); };
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      m.indices.insert(m.indices.end(), {v(i, j), v(i, j + 1), v(i + 1, j + 1), v(i, j), v(i + 1, j + 1), v(i + 1, j)});
    }
  }
  return m;
}

// A unit box: eight corners, twelve triangles.
Mesh Box() {
  Mesh m;
  for (int k = 0; k < 8; ++k) m.vertices.push_back(At(k & 1 ? 1.f : 0.f, k & 2 ? 1.f : 0.f, k & 4 ? 1.f : 0.f));
  m.indices = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4, 2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
  return m;
}

glm::vec3 Normal(const Mesh& m, const std::uint32_t* t) {
  const glm::vec3 a = m.vertices[t[0]].position, b = m.vertices[t[1]].position, c = m.vertices[t[2]].position;
  return glm::cross(b - a, c - a);
}

std::multiset<std::array<std::uint32_t, 3>> Triangles(const std::vector<std::uint32_t>& indices) {
  std::multiset<std::array<std::uint32_t, 3>> out;
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    std::array<std::uint32_t, 3> k{indices[t], indices[t + 1], indices[t + 2]};
    std::rotate(k.begin(), std::min_element(k.begin(), k.end()), k.end());
    out.insert(k);
  }
  return out;
}

TEST(ShadowCasterMesh, AMeshCoarserThanTheGridKeepsEveryTriangle) {
  const Mesh box = Box();
  for (float cell : {0.0f, 0.05f, 0.2f}) {
    std::vector<std::uint32_t> out;
    ShadowCasterIndices(box.vertices, box.indices, cell, out);
    EXPECT_EQ(Triangles(out), Triangles(box.indices)) << "cell " << cell;
  }
}

// A fine mesh loses what is finer than the grid, and what is left is a
// proper shape: its corners are the mesh's own vertices, no triangle is
// collapsed or repeated, every one still faces the way the surface did,
// and the outline is where it was to within a cell.
TEST(ShadowCasterMesh, DetailFinerThanTheGridGoesAndTheShapeStays) {
  const Mesh grid = Grid(40, 2.0f);  // 5 cm quads
  for (float cell : {0.06f, 0.2f, 0.5f}) {
    std::vector<std::uint32_t> out;
    ShadowCasterIndices(grid.vertices, grid.indices, cell, out);
    ASSERT_EQ(out.size() % 3, 0u);
    ASSERT_FALSE(out.empty()) << "cell " << cell;
    const std::size_t cellsAcross = static_cast<std::size_t>(2.0f / cell) + 1;
    EXPECT_LE(out.size() / 3, 2 * cellsAcross * cellsAcross) << "cell " << cell;
    EXPECT_LT(out.size(), grid.indices.size()) << "cell " << cell;
    glm::vec3 lo(1e9f), hi(-1e9f);
    std::set<std::array<std::uint32_t, 3>> seen;
    for (std::size_t t = 0; t < out.size(); t += 3) {
      for (int k = 0; k < 3; ++k) {
        ASSERT_LT(out[t + k], grid.vertices.size());
        lo = glm::min(lo, grid.vertices[out[t + k]].position);
        hi = glm::max(hi, grid.vertices[out[t + k]].position);
      }
      EXPECT_TRUE(out[t] != out[t + 1] && out[t + 1] != out[t + 2] && out[t] != out[t + 2]);
      EXPECT_GT(Normal(grid, &out[t]).y, 0.0f) << "triangle " << t / 3 << " turned over at cell " << cell;
      std::array<std::uint32_t, 3> k{out[t], out[t + 1], out[t + 2]};
      std::rotate(k.begin(), std::min_element(k.begin(), k.end()), k.end());
      EXPECT_TRUE(seen.insert(k).second) << "triangle repeated at cell " << cell;
    }
    EXPECT_LE(lo.x, cell);
    EXPECT_LE(lo.z, cell);
    EXPECT_GE(hi.x, 2.0f - cell);
    EXPECT_GE(hi.z, 2.0f - cell);
  }
}

TEST(ShadowCasterMesh, BadIndicesAndABadGridNeverReachTheResult) {
  Mesh box = Box();
  box.indices.insert(box.indices.end(), {0, 1, 99});  // past the vertices
  for (float cell : {0.0f, -1.0f, 0.05f, std::numeric_limits<float>::quiet_NaN(),
                     std::numeric_limits<float>::infinity(), 1e-30f}) {
    std::vector<std::uint32_t> out{7, 7, 7};
    ShadowCasterIndices(box.vertices, box.indices, cell, out);
    EXPECT_EQ(Triangles(out), Triangles(Box().indices)) << "cell " << cell;
  }
  std::vector<std::uint32_t> out{1, 2, 3};
  ShadowCasterIndices({}, box.indices, 0.1f, out);
  EXPECT_TRUE(out.empty());
}

// The map's texel picks the level: finer texels, finer casters; the grid
// of the level taken is never more than a few texels.
TEST(ShadowCasterMesh, TheLevelFollowsTheShadowMapsTexel) {
  EXPECT_EQ(ShadowCasterLevel(0.001f), 0);
  EXPECT_EQ(ShadowCasterCell(0), 0.0f);
  int last = 0;
  for (float texel = 0.001f; texel < 1.0f; texel *= 1.25f) {
    const int level = ShadowCasterLevel(texel);
    EXPECT_GE(level, last) << "texel " << texel;
    EXPECT_LE(ShadowCasterCell(level), texel * 3.0f) << "texel " << texel;
    last = level;
  }
  EXPECT_EQ(last, kShadowCasterLevels - 1);
  for (int i = 1; i < kShadowCasterLevels; ++i) EXPECT_GT(ShadowCasterCell(i), ShadowCasterCell(i - 1));
}

}  // namespace
}  // namespace platform
