#pragma once
// Where the explosion that throws a body or a wreck seems to come from: one
// of eight points around it, 10 engine units away (7, 7 on the diagonals),
// always the same one for the same unit id.

#include <array>
#include <cstdint>
#include <glm/glm.hpp>

#include "core/vector.h"

class DiePos {
 public:
  // (engine x, engine z) offsets in whole engine units.
  static const std::array<d2::Vector, 8> _diePos;

  // position + the offset number (unitId * 137) mod 8.
  static glm::vec3 Get(const glm::vec3& position, int32_t unitId);
};
