/*
 * Builds flat-shaded triangle geometry and keeps a mesh's bounds and version in step with its
 * vertices. The shape methods work out corners in local space, map them through the current
 * transform_ and pass them to Emit, which fixes the winding from an outward direction and appends
 * three fresh vertices. Append instead copies a finished mesh with its shared vertices and shifts
 * the indices. Bounds are not tracked while shapes pile up; Build copies the accumulated mesh and
 * MarkChanged then computes them.
 */
#include "engine/mesh.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace {
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kPi = 3.14159265358979323846f;
}  // namespace

// One counter serves all meshes and starts at 1, so 0 is free to mean that nothing has been
// uploaded yet.
uint64_t Mesh::NextVersion() {
  static uint64_t next = 1;
  return next++;
}

// Bounds are refreshed here as well, so one call after editing positions is enough.
void Mesh::MarkChanged() {
  version_ = NextVersion();
  RecalculateBounds();
}

void Mesh::RecalculateBounds() {
  if (positions.empty()) {
    // No vertices give a zero-sized box at the origin.
    bounds_ = Bounds{};
    return;
  }
  // Seeded from a real vertex, not from zero: points with x from 5 to 7 must give 5..7, not 0..7.
  bounds_.min = bounds_.max = positions[0];
  for (const glm::vec3& p : positions) {
    bounds_.min = glm::min(bounds_.min, p);
    bounds_.max = glm::max(bounds_.max, p);
  }
}

// An empty mesh passes: the sizes agree at 0 and there is no index to be out of range.
bool Mesh::IsValid() const {
  const size_t n = positions.size();
  if (normals.size() != n || colors.size() != n || indices.size() % 3 != 0) return false;
  return std::all_of(indices.begin(), indices.end(), [n](uint32_t i) { return i < n; });
}

// Replaces the previous transform, it does not add to it. Scale acts first, then rotation, then
// offset: with scale 2 and offset (1, 0, 0) the point (1, 0, 0) lands on (3, 0, 0).
MeshBuilder& MeshBuilder::SetTransform(const glm::vec3& offset, const glm::quat& rotation, const glm::vec3& scale) {
  transform_ = glm::scale(glm::translate(glm::mat4(1), offset) * glm::mat4_cast(rotation), scale);
  return *this;
}

MeshBuilder& MeshBuilder::ResetTransform() {
  transform_ = glm::mat4(1);
  return *this;
}

glm::vec3 MeshBuilder::Point(const glm::vec3& p) const { return glm::vec3(transform_ * glm::vec4(p, 1)); }

// The w of 0 leaves out the offset. Scale still applies, so the result need not have unit length.
glm::vec3 MeshBuilder::Direction(const glm::vec3& d) const { return glm::vec3(transform_ * glm::vec4(d, 0)); }

// Emits one flat triangle of already transformed points, wound so that its
// front faces along outward.
static void Emit(Mesh& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, const glm::vec3& outward, const Color& color) {
  // Same operand order as the front-face rule of the mesh. For a = (0,0,0), b = (1,0,0), c =
  // (0,1,0) it gives (0,0,-1), so an outward of +z makes the next lines swap b and c.
  glm::vec3 n = glm::cross(c - a, b - a);
  if (glm::dot(n, outward) < 0) {
    std::swap(b, c);
    n = -n;
  }
  const float len = glm::length(n);
  // Dropping zero-area triangles also keeps the division below from producing NaN normals.
  if (len <= 0) return;  // degenerate
  n /= len;
  // Taken before the pushes, so it is the index of the first new corner.
  const auto base = static_cast<uint32_t>(m.positions.size());
  for (const glm::vec3& p : {a, b, c}) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.colors.push_back(color);
  }
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}

MeshBuilder& MeshBuilder::AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const Color& color) {
  const glm::vec3 pa = Point(a), pb = Point(b), pc = Point(c);
  // The given winding decides the front; under a mirroring transform the
  // same side stays in front, so the order has to flip.
  const float mirror = glm::determinant(glm::mat3(transform_)) < 0 ? -1.0f : 1.0f;
  // Outward is the same cross product that Emit computes, so with mirror at 1 the order stays, and
  // with -1 it flips.
  Emit(mesh_, pa, pb, pc, glm::cross(pc - pa, pb - pa) * mirror, color);
  return *this;
}

// Split along the diagonal from a to c. Each half gets its own normal, so the corners should lie
// in one plane to shade as one face.
MeshBuilder& MeshBuilder::AddQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                                  const Color& color) {
  AddTriangle(a, b, c, color);
  AddTriangle(a, c, d, color);
  return *this;
}

MeshBuilder& MeshBuilder::AddBox(const glm::vec3& center, const glm::vec3& size, const Color& color) {
  const glm::vec3 h = size * 0.5f;
  const glm::vec3 pc = Point(center);
  const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Three axes times two signs give six faces of two triangles, 36 vertices in all.
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {1.0f, -1.0f}) {
      const glm::vec3 n = axes[axis] * sign;
      // The other two axes in cyclic order span the face. Their order is not adjusted for the
      // negative side, since Emit corrects the winding.
      const glm::vec3 u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
      const glm::vec3 fc = center + n * h;
      const glm::vec3 du = u * h, dv = v * h;
      const glm::vec3 q[4] = {Point(fc - du - dv), Point(fc + du - dv), Point(fc + du + dv), Point(fc - du + dv)};
      // Measured between transformed points, so it still leads out of the box under rotation or
      // mirroring.
      const glm::vec3 outward = Point(fc) - pc;
      Emit(mesh_, q[0], q[1], q[2], outward, color);
      Emit(mesh_, q[0], q[2], q[3], outward, color);
    }
  }
  return *this;
}

MeshBuilder& MeshBuilder::AddCylinder(const glm::vec3& center, float radius, float height, int segments,
                                      const Color& color) {
  segments = std::max(segments, 3);
  const float h = height * 0.5f;
  const glm::vec3 top = center + glm::vec3(0, h, 0), bottom = center - glm::vec3(0, h, 0);
  const glm::vec3 pTop = Point(top), pBottom = Point(bottom), pc = Point(center);
  // Each slice emits two side triangles and one for each cap, so 8 segments give 32 triangles.
  for (int i = 0; i < segments; ++i) {
    const float a0 = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
    const float a1 = kTwoPi * static_cast<float>(i + 1) / static_cast<float>(segments);
    const glm::vec3 r0(std::cos(a0) * radius, 0, std::sin(a0) * radius);
    const glm::vec3 r1(std::cos(a1) * radius, 0, std::sin(a1) * radius);
    const glm::vec3 t0 = Point(top + r0), t1 = Point(top + r1), b0 = Point(bottom + r0), b1 = Point(bottom + r1);
    // From the centre to the middle of the slice's chord, which is the way the flat side faces.
    const glm::vec3 side = Point(center + (r0 + r1) * 0.5f) - pc;
    Emit(mesh_, b0, b1, t1, side, color);
    Emit(mesh_, b0, t1, t0, side, color);
    Emit(mesh_, pTop, t0, t1, pTop - pc, color);
    Emit(mesh_, pBottom, b0, b1, pBottom - pc, color);
  }
  return *this;
}

MeshBuilder& MeshBuilder::AddCylinderBetween(const glm::vec3& a, const glm::vec3& b, float radius, int segments,
                                             const Color& color) {
  const glm::vec3 axis = b - a;
  const float length = glm::length(axis);
  if (length <= 0) return *this;
  const glm::vec3 dir = axis / length;
  const glm::vec3 up(0, 1, 0);
  glm::quat q(1, 0, 0, 0);
  // Cosine of the angle between +y and the wanted axis. Near 1 or -1 the cross product below
  // shrinks to nothing and cannot be normalised, so tilts within about 0.8 degrees of vertical use
  // no turn or a half turn about x.
  const float c = glm::dot(up, dir);
  if (c < -0.9999f) {
    q = glm::angleAxis(kPi, glm::vec3(1, 0, 0));
  } else if (c < 0.9999f) {
    // For an axis along +x, c is 0 and the turn is 90 degrees about -z, which carries +y onto +x.
    q = glm::angleAxis(std::acos(c), glm::normalize(glm::cross(up, dir)));
  }
  const glm::mat4 saved = transform_;
  // Multiplied on the right, so the cylinder is first placed between a and b and then goes through
  // the caller's transform, which is restored afterwards for later shapes.
  transform_ = saved * glm::translate(glm::mat4(1), (a + b) * 0.5f) * glm::mat4_cast(q);
  AddCylinder(glm::vec3(0), radius, length, segments, color);
  transform_ = saved;
  return *this;
}

MeshBuilder& MeshBuilder::AddCone(const glm::vec3& baseCenter, float radius, float height, int segments,
                                  const Color& color) {
  segments = std::max(segments, 3);
  const glm::vec3 apex = Point(baseCenter + glm::vec3(0, height, 0));
  const glm::vec3 base = Point(baseCenter);
  // A point inside the cone, halfway up; the side and base faces are both turned away from it.
  const glm::vec3 mid = Point(baseCenter + glm::vec3(0, height * 0.5f, 0));
  for (int i = 0; i < segments; ++i) {
    const float a0 = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
    const float a1 = kTwoPi * static_cast<float>(i + 1) / static_cast<float>(segments);
    const glm::vec3 r0(std::cos(a0) * radius, 0, std::sin(a0) * radius);
    const glm::vec3 r1(std::cos(a1) * radius, 0, std::sin(a1) * radius);
    const glm::vec3 p0 = Point(baseCenter + r0), p1 = Point(baseCenter + r1);
    const glm::vec3 sideCentroid = (apex + p0 + p1) / 3.0f;
    Emit(mesh_, p0, p1, apex, sideCentroid - mid, color);
    Emit(mesh_, base, p0, p1, base - mid, color);
  }
  return *this;
}

MeshBuilder& MeshBuilder::AddSphere(const glm::vec3& center, float radius, int rings, int segments,
                                    const Color& color) {
  rings = std::max(rings, 2);
  segments = std::max(segments, 3);
  const glm::vec3 pc = Point(center);
  // Ring 0 is the pole at +y and the last ring the pole at -y.
  auto at = [&](int ring, int seg) {
    const float theta = kPi * static_cast<float>(ring) / static_cast<float>(rings);
    const float phi = kTwoPi * static_cast<float>(seg) / static_cast<float>(segments);
    return Point(center + radius * glm::vec3(std::sin(theta) * std::cos(phi), std::cos(theta),
                                             std::sin(theta) * std::sin(phi)));
  };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const glm::vec3 a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
      const glm::vec3 outward = (a + b + c + d) * 0.25f - pc;
      // At the first ring a and b meet in the pole, at the last one c and d do, so one half of the
      // quad is skipped there. Rounding could otherwise leave slivers that pass Emit's zero-area
      // test. 8 rings and 12 segments give 168 triangles.
      if (r > 0) Emit(mesh_, a, b, c, outward, color);
      if (r < rings - 1) Emit(mesh_, a, c, d, outward, color);
    }
  }
  return *this;
}

MeshBuilder& MeshBuilder::AddQuadXZ(const glm::vec3& center, float width, float depth, const Color& color) {
  const float w = width * 0.5f, d = depth * 0.5f;
  const glm::vec3 q[4] = {Point(center + glm::vec3(-w, 0, -d)), Point(center + glm::vec3(w, 0, -d)),
                          Point(center + glm::vec3(w, 0, d)), Point(center + glm::vec3(-w, 0, d))};
  // A flat quad has no inside to point away from, so the transformed y axis decides its front.
  glm::vec3 up = Direction(glm::vec3(0, 1, 0));
  Emit(mesh_, q[0], q[1], q[2], up, color);
  Emit(mesh_, q[0], q[2], q[3], up, color);
  return *this;
}

MeshBuilder& MeshBuilder::Append(const Mesh& mesh) {
  const auto base = static_cast<uint32_t>(mesh_.positions.size());
  for (size_t i = 0; i < mesh.positions.size(); ++i) {
    mesh_.positions.push_back(Point(mesh.positions[i]));
    // Missing normals and colours get defaults, so the three vertex arrays stay equally long.
    glm::vec3 n = i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0, 1, 0);
    // The inverse transpose keeps normals perpendicular under uneven scale: with scale (2, 1, 1)
    // the direction (1, 1, 0) becomes (0.5, 1, 0) before normalising. The transform must be
    // invertible, so no scale component may be 0.
    n = glm::normalize(glm::transpose(glm::inverse(glm::mat3(transform_))) * n);
    mesh_.normals.push_back(n);
    mesh_.colors.push_back(i < mesh.colors.size() ? mesh.colors[i] : Color::White());
  }
  const bool mirrored = glm::determinant(glm::mat3(transform_)) < 0;
  // An incomplete triple at the end is ignored.
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    if (mirrored) {
      // Mirroring reverses the winding, so two corners trade places to keep the front outside.
      mesh_.indices.insert(mesh_.indices.end(), {base + a, base + c, base + b});
    } else {
      mesh_.indices.insert(mesh_.indices.end(), {base + a, base + b, base + c});
    }
  }
  return *this;
}

std::shared_ptr<Mesh> MeshBuilder::Build(std::string name) const {
  auto mesh = std::make_shared<Mesh>(mesh_);
  mesh->name = std::move(name);
  // The copy starts with the builder's version; a new one keeps two builds from the same builder
  // apart.
  mesh->MarkChanged();
  return mesh;
}

}  // namespace engine
