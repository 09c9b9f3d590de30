#pragma once
// Conversions between simulation units and engine units, and the deployment
// grid lines of the set-up screens.
//
// Simulation x is engine x, simulation y is engine z, heights are engine y,
// all in hundredths. Angles are hundredths of a degree from simulation +x
// toward +y; the engine's yaw turns clockwise seen from above from +z, so
// yaw = (45000 - angle) / 100. The conversions are exact, so that the same
// deployment puts every model at the same spot and facing.
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/vector.h"
#include "engine/color.h"

namespace engine {
class GameObject;
}

class Util {
 public:
  static constexpr int32_t D450 = 45000;

  // v in single precision divided by 100: -2600 gives -26.0.
  static float ToFloat(int32_t v);
  static glm::vec3 ToVector3(const d2::Vector& v, int32_t height = 0);
  // (x * 100, z * 100), each rounded to nearest with halves to even; y is
  // dropped. A product outside the 32-bit range throws std::overflow_error.
  static d2::Vector ToD2Vector(const glm::vec3& p);
  // Yaw only: (D450 - rotation) / 100 degrees.
  static glm::quat ToQuaternion(int32_t rotation);
  // The deployment facing of the player's side (MatchInfo::_mySide).
  static glm::quat GetFlagRotation();

  // A line object "DrawLine" under the object "Grid" (made when missing),
  // two points, width 0.05, destroyed duration seconds later.
  static engine::GameObject* DrawLine(const glm::vec3& start, const glm::vec3& end, const engine::Color& color,
                                      float duration);
  // The player's half: lines along z at x = -26, -26 + xStep, ... (< 27) and
  // along x at z = -40, -40 + yStep, ... (<= 0). Both steps must be positive;
  // others draw nothing.
  static void DrawDownGrid(int xStep, int yStep);
  // The opponent's half, z from 0 to 40.
  static void DrawUpGrid(int xStep, int yStep);

  // Uniform in [min, max) from a system generator made once per run (min
  // when max <= min). Presentation only, never the battle's sequence.
  static int32_t SysRandNext(int32_t min, int32_t max);
};
