#include "view/die_pos.h"

const std::array<d2::Vector, 8> DiePos::_diePos{d2::Vector(10, 0),  d2::Vector(0, 10),  d2::Vector(7, 7),
                                                d2::Vector(7, -7),  d2::Vector(-7, 7),  d2::Vector(-7, -7),
                                                d2::Vector(0, -10), d2::Vector(-10, 0)};

glm::vec3 DiePos::Get(const glm::vec3& position, int32_t unitId) {
  // Unit ids are positive; the wide product and the non-negative remainder
  // keep any other value inside the table too.
  const int64_t index = ((static_cast<int64_t>(unitId) * 137) % 8 + 8) % 8;
  const d2::Vector& offset = _diePos[static_cast<size_t>(index)];
  return position + glm::vec3(static_cast<float>(offset._x), 0.0f, static_cast<float>(offset._y));
}
