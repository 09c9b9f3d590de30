/*
 * Turns simulation positions and angles into engine ones and back, and draws the deployment grids
 * as line objects that destroy themselves. Scaling is by 100 in both directions, but only the way
 * back rounds and can throw. Both grid methods go through DrawGrid, which calls DrawLine once per
 * line. The random generator is static state shared by all callers.
 */
#include "view/util.h"

#include <cmath>
#include <random>
#include <stdexcept>

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/renderers.h"
#include "game/base_unit.h"
#include "match/match_info.h"
#include "view/view_constant.h"

namespace {

// The test is written negated so that NaN, for which both comparisons are false, also throws.
// 2147483648 is excluded because it is one past the largest int32_t.
int32_t RoundToInt32(float value) {
  const float rounded = std::nearbyint(value);
  if (!(rounded >= -2147483648.0f && rounded < 2147483648.0f)) {
    throw std::overflow_error("Value was either too large or too small for an Int32.");
  }
  return static_cast<int32_t>(rounded);
}

constexpr float kGridHeight = 0.1f;
constexpr float kGridSeconds = 86400.0f;

void DrawGrid(int xStep, int yStep, float zMin, float zMax, const engine::Color& color) {
  // A step of 0 would never reach the end of the loops below. With xStep 13 the lines stand at x =
  // -26, -13, 0, 13 and 26.
  if (xStep <= 0 || yStep <= 0) return;
  for (int x = -26; x < 27; x += xStep) {
    const float fx = static_cast<float>(x);
    Util::DrawLine({fx, kGridHeight, zMin}, {fx, kGridHeight, zMax}, color, kGridSeconds);
  }
  for (int z = static_cast<int>(zMin); z <= static_cast<int>(zMax); z += yStep) {
    const float fz = static_cast<float>(z);
    Util::DrawLine({-26.0f, kGridHeight, fz}, {26.0f, kGridHeight, fz}, color, kGridSeconds);
  }
}

}  // namespace

float Util::ToFloat(int32_t v) { return static_cast<float>(v) / 100.0f; }

glm::vec3 Util::ToVector3(const d2::Vector& v, int32_t height) {
  return {ToFloat(v._x), ToFloat(height), ToFloat(v._y)};
}

d2::Vector Util::ToD2Vector(const glm::vec3& p) {
  const float x = p.x * 100.0f;
  const float z = p.z * 100.0f;
  return d2::Vector(RoundToInt32(x), RoundToInt32(z));
}

glm::quat Util::ToQuaternion(int32_t rotation) {
  // Rotation 0 gives 450, a full turn plus 90, which faces engine +x; rotation 9000 gives 360,
  // which faces +z.
  const float yaw = static_cast<float>(D450 - rotation) / 100.0f;
  return engine::Euler(0.0f, yaw, 0.0f);
}

engine::GameObject* Util::DrawLine(const glm::vec3& start, const glm::vec3& end, const engine::Color& color,
                                   float duration) {
  engine::GameObject* grid = engine::GameObject::Find("Grid");
  if (grid == nullptr) grid = engine::GameObject::Create("Grid");
  engine::GameObject* line = engine::GameObject::Create("DrawLine", &grid->transform());
  line->transform().SetPosition(start);
  auto* renderer = line->AddComponent<engine::LineRenderer>();
  renderer->material = engine::Material::ForShader("Particles/Alpha Blended Premultiply");
  renderer->startColor = color;
  renderer->endColor = color;
  renderer->startWidth = 0.05f;
  renderer->endWidth = 0.05f;
  renderer->SetPositions({start, end});
  engine::GameObject::Destroy(line, duration);
  return line;
}

void Util::DrawDownGrid(int xStep, int yStep) { DrawGrid(xStep, yStep, -40.0f, 0.0f, VIEW_CONSTANT::DOWN_LINE_COLOR); }

void Util::DrawUpGrid(int xStep, int yStep) { DrawGrid(xStep, yStep, 0.0f, 40.0f, VIEW_CONSTANT::UP_LINE_COLOR); }

glm::quat Util::GetFlagRotation() { return ToQuaternion(game::BaseUnit::GetRotationBySide(MatchInfo::_mySide)); }

int32_t Util::SysRandNext(int32_t min, int32_t max) {
  static std::mt19937 generator{std::random_device{}()};
  if (max <= min) return min;
  // The distribution includes both ends, hence max - 1: a call with 0 and 3 yields 0, 1 or 2.
  std::uniform_int_distribution<int64_t> pick(min, static_cast<int64_t>(max) - 1);
  return static_cast<int32_t>(pick(generator));
}
