#pragma once
// Rotation helpers for the engine's world frame.
//
// The world is left-handed: x right, y up, z forward. A yaw of 90 degrees
// turns +z into +x (clockwise seen from above), a positive pitch lowers the
// nose, a positive roll turns +x towards +y: exactly what glm's quaternion
// formulas give when coordinates are read this way. Euler angles
// are in degrees and apply roll (z) first, then pitch (x), then yaw (y).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

// Rotation from Euler angles in degrees (x pitch, y yaw, z roll).
glm::quat Euler(const glm::vec3& degrees);
inline glm::quat Euler(float x, float y, float z) { return Euler(glm::vec3(x, y, z)); }
// The Euler angles of a rotation, each in [0, 360).
glm::vec3 EulerAngles(const glm::quat& q);
// Rotation by angle degrees about axis (need not be normalised; a zero axis
// gives the identity).
glm::quat AngleAxis(float degrees, const glm::vec3& axis);
// Rotation whose +z is forward and whose +y is as close to up as possible;
// the identity when forward is zero.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));
// Unsigned angle in degrees between two vectors (0 when either is zero).
float Angle(const glm::vec3& a, const glm::vec3& b);
float Angle(const glm::vec2& a, const glm::vec2& b);

struct Ray {
  glm::vec3 origin{0};
  glm::vec3 direction{0, 0, 1};  // normalised
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Axis-aligned rectangle: x, y is the lower-left corner (screen and canvas
// coordinates have y up).
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(const glm::vec2& p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool operator==(const Rect&) const = default;
};

}  // namespace engine
