/*
 * Checks the conversions, the angle convention and the grid drawing of Util. The conversion tests
 * call it directly, while the grid tests first build an engine, because the lines are scene
 * objects that GridLines finds again below the object named "Grid".
 */
#include "view/util.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/renderers.h"
#include "view/view_constant.h"

namespace {

glm::vec3 Facing(const glm::quat& q) { return q * glm::vec3(0, 0, 1); }

TEST(Util, ConversionsBetweenSimulationAndEngineUnits) {
  EXPECT_EQ(Util::ToFloat(-2600), -26.0f);
  EXPECT_EQ(Util::ToVector3(d2::Vector(-2600, 4000), 150), glm::vec3(-26.0f, 1.5f, 40.0f));
  // Scaled by 100 these are 12.5 and -37.5. Expecting 12 and -38 rules out cutting toward zero
  // (-37) as well as rounding halves away from zero (13). The height, 7.0, is dropped.
  const d2::Vector v = Util::ToD2Vector({0.125f, 7.0f, -0.375f});
  EXPECT_EQ(v._x, 12);
  EXPECT_EQ(v._y, -38);
  // 3.0e7 times 100 is 3.0e9, above the int32_t maximum of 2147483647.
  EXPECT_THROW(Util::ToD2Vector({3.0e7f, 0, 0}), std::overflow_error);
}

TEST(Util, QuaternionsFaceAsTheSimulationAngleSays) {
  struct Row {
    int32_t rotation;
    glm::vec3 facing;
  };
  // Angles are hundredths of a degree: 0 looks along +X, and 9000, a quarter turn, along +Z.
  const Row rows[] = {{0, {1, 0, 0}}, {9000, {0, 0, 1}}, {18000, {-1, 0, 0}}, {27000, {0, 0, -1}}};
  for (const Row& r : rows) {
    const glm::vec3 f = Facing(Util::ToQuaternion(r.rotation));
    EXPECT_NEAR(f.x, r.facing.x, 1e-5f) << r.rotation;
    EXPECT_NEAR(f.y, r.facing.y, 1e-5f) << r.rotation;
    EXPECT_NEAR(f.z, r.facing.z, 1e-5f) << r.rotation;
  }
}

std::vector<engine::LineRenderer*> GridLines() {
  std::vector<engine::LineRenderer*> lines;
  engine::GameObject* grid = engine::GameObject::Find("Grid");
  if (grid != nullptr) grid->GetComponentsInChildren(lines);
  return lines;
}

TEST(Util, DownGridLinesCoverThePlayersHalf) {
  engine::Engine engine(engine::EngineConfig{BS_ASSET_DIR, ":memory:"});
  Util::DrawDownGrid(2, 4);
  const std::vector<engine::LineRenderer*> lines = GridLines();
  // x runs from -26 to 26 in steps of 2, giving 27 lines; z runs from -40 to 0 in steps of 4,
  // giving 11.
  ASSERT_EQ(lines.size(), 27u + 11u);
  int alongZ = 0;
  for (const engine::LineRenderer* line : lines) {
    ASSERT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->gameObject().name(), "DrawLine");
    EXPECT_EQ(line->startColor, VIEW_CONSTANT::DOWN_LINE_COLOR);
    EXPECT_FLOAT_EQ(line->startWidth, 0.05f);
    EXPECT_GE(line->positions[0].z, -40.0f);
    EXPECT_LE(line->positions[1].z, 0.0f);
    if (line->positions[0].x == line->positions[1].x) ++alongZ;
  }
  EXPECT_EQ(alongZ, 27);
  EXPECT_EQ(lines.front()->positions[0], glm::vec3(-26, 0.1f, -40));
  EXPECT_EQ(lines.back()->positions[1], glm::vec3(26, 0.1f, 0));
}

TEST(Util, UpGridAndBadSteps) {
  engine::Engine engine(engine::EngineConfig{BS_ASSET_DIR, ":memory:"});
  Util::DrawDownGrid(0, 2);
  Util::DrawUpGrid(2, -1);
  EXPECT_TRUE(GridLines().empty());
  Util::DrawUpGrid(2, 2);
  const std::vector<engine::LineRenderer*> lines = GridLines();
  // Here z covers 0 to 40 in steps of 2, so 21 lines cross the 27.
  ASSERT_EQ(lines.size(), 27u + 21u);
  EXPECT_EQ(lines.front()->startColor, VIEW_CONSTANT::UP_LINE_COLOR);
  EXPECT_EQ(lines.back()->positions[0], glm::vec3(-26, 0.1f, 40));
}

}  // namespace
