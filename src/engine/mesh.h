#pragma once
// Triangle meshes as plain data, and builders for low-poly models.
//
// A mesh is positions, normals and colours per vertex plus triangle indices
// (three per triangle). Front faces wind counter-clockwise as seen from
// outside on screen, which is OpenGL's default; with the engine's
// left-handed frame that means the outward normal of triangle (a, b, c) is
// along cross(c - a, b - a). The builders make flat-shaded shapes (every face
// has its own vertices), which is the look of the game's models and keeps
// normals exact.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/color.h"

namespace engine {

struct Bounds {
  glm::vec3 min{0};
  glm::vec3 max{0};
  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 size() const { return max - min; }
};

class Mesh {
 public:
  std::string name;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<Color> colors;
  std::vector<uint32_t> indices;

  size_t vertexCount() const { return positions.size(); }
  size_t triangleCount() const { return indices.size() / 3; }
  const Bounds& bounds() const { return bounds_; }
  void RecalculateBounds();
  // Unique per mesh content: call MarkChanged after editing a mesh that a
  // backend may already have uploaded.
  uint64_t version() const { return version_; }
  void MarkChanged();
  // Whether every array has one entry per vertex and every index is in range.
  bool IsValid() const;

 private:
  Bounds bounds_;
  uint64_t version_ = NextVersion();
  static uint64_t NextVersion();
};

// Accumulates shapes, each placed by an optional local transform, and
// produces one mesh. Sizes are full extents; segments are clamped to >= 3.
class MeshBuilder {
 public:
  // Where the next shapes go, relative to the mesh origin.
  MeshBuilder& SetTransform(const glm::vec3& offset, const glm::quat& rotation = glm::quat(1, 0, 0, 0),
                            const glm::vec3& scale = glm::vec3(1));
  MeshBuilder& ResetTransform();

  // Box centred on center.
  MeshBuilder& AddBox(const glm::vec3& center, const glm::vec3& size, const Color& color);
  // Upright cylinder (axis along y) centred on center.
  MeshBuilder& AddCylinder(const glm::vec3& center, float radius, float height, int segments, const Color& color);
  // Cylinder between two points (a gun barrel, an axle).
  MeshBuilder& AddCylinderBetween(const glm::vec3& a, const glm::vec3& b, float radius, int segments,
                                  const Color& color);
  // Upright cone: base centred on baseCenter, apex height above it.
  MeshBuilder& AddCone(const glm::vec3& baseCenter, float radius, float height, int segments, const Color& color);
  // UV sphere with rings latitude bands (>= 2) and segments longitude slices.
  MeshBuilder& AddSphere(const glm::vec3& center, float radius, int rings, int segments, const Color& color);
  // Flat quad in the xz plane facing up, centred on center (a shadow, a decal).
  MeshBuilder& AddQuadXZ(const glm::vec3& center, float width, float depth, const Color& color);
  // One triangle, front face as given (a, b, c counter-clockwise from the
  // viewer's side).
  MeshBuilder& AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const Color& color);
  MeshBuilder& AddQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                       const Color& color);  // a b c d counter-clockwise
  MeshBuilder& Append(const Mesh& mesh);

  std::shared_ptr<Mesh> Build(std::string name = {}) const;
  const Mesh& mesh() const { return mesh_; }

 private:
  glm::vec3 Point(const glm::vec3& p) const;
  glm::vec3 Direction(const glm::vec3& d) const;

  Mesh mesh_;
  glm::mat4 transform_{1};
};

}  // namespace engine
