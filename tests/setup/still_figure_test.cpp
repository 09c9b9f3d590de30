#include "setup/still_figure.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "game/stat.h"
#include "setup/unit_info_obj.h"
#include "view/res.h"
#include "view/unit_controller.h"
#include "view/util.h"
#include "view/view_constant.h"

namespace {

class StillFigureTest : public ::testing::Test {
 protected:
  StillFigureTest() : engine_(engine::EngineConfig{BS_ASSET_DIR, ":memory:"}) {
    std::ifstream in(std::string(BS_ASSET_DIR) + "/Data/balance.bytes", std::ios::binary);
    // The extra parentheses around the first iterator keep this line from being parsed as a
    // function declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    game::Stat::LoadData(bytes);
  }
  // This body runs before engine_ is destroyed, so the entry is cleared while the engine still
  // exists, and the next test starts without this template.
  ~StillFigureTest() override { Res::_unitTemplates[static_cast<size_t>(game::UID::U_Rifle)] = {}; }

  engine::Engine engine_;
};

TEST_F(StillFigureTest, CopyOfTheTemplateWithItsViewControllerDisabled) {
  engine::GameObject* original = engine::Templates::Create("Prefabs/U_Rifle");
  original->AddComponent<UnitController>();
  // A controller on a child as well: disabling only the one at the root would fail the check
  // below.
  engine::GameObject* body = engine::GameObject::Create("Body", &original->transform());
  body->AddComponent<UnitController>();
  Res::_unitTemplates[static_cast<size_t>(game::UID::U_Rifle)] = original;

  const glm::quat up = Util::ToQuaternion(27000);
  engine::GameObject* figure = setup::MakeStillFigure(game::UID::U_Rifle, {1.5f, 0, 9.5f}, up);
  ASSERT_NE(figure, nullptr);
  EXPECT_NE(figure, original);
  EXPECT_TRUE(figure->activeInHierarchy());
  EXPECT_EQ(figure->transform().position(), glm::vec3(1.5f, 0, 9.5f));
  // The angle 27000 turns the forward vector (0, 0, 1) to (0, 0, -1), up to the rounding of the
  // quaternion.
  const glm::vec3 facing = figure->transform().rotation() * glm::vec3(0, 0, 1);
  EXPECT_NEAR(facing.z, -1.0f, 1e-5f);  // side UP faces down the field
  std::vector<UnitController*> controllers;
  figure->GetComponentsInChildren(controllers, true);
  ASSERT_EQ(controllers.size(), 2u);
  for (const UnitController* controller : controllers) EXPECT_FALSE(controller->enabled());
  // The template itself is untouched.
  EXPECT_TRUE(original->GetComponent<UnitController>()->enabled());
}

TEST_F(StillFigureTest, KindWithoutTemplateStandsInAsABlock) {
  // The fixture sets no template for this kind, so the figure comes from the fallback, which must
  // be visible and stand at the given place.
  engine::GameObject* figure = setup::MakeStillFigure(game::UID::G_Tiger, {0, 0, -3}, Util::ToQuaternion(9000));
  ASSERT_NE(figure, nullptr);
  EXPECT_NE(figure->GetComponent<engine::MeshRenderer>(), nullptr);
  EXPECT_EQ(figure->transform().position(), glm::vec3(0, 0, -3));
}

TEST_F(StillFigureTest, PickBoxesByArmourClass) {
  struct Row {
    game::UNIT_TYPE type;
    glm::vec3 center;
    glm::vec3 size;
  };
  // For H, L and M the center lies at half the height, so the box stands on the ground: 1.6 / 2 =
  // 0.8 for M. B and E get a cube of side 1 around the origin.
  const Row rows[] = {
      {game::UNIT_TYPE::H, {0, 0.5f, 0}, {0.5f, 1.0f, 0.5f}},
      {game::UNIT_TYPE::L, {0, 0.7f, 0}, {1.4f, 1.4f, 1.4f}},
      {game::UNIT_TYPE::M, {0, 0.8f, 0}, {2.0f, 1.6f, 2.0f}},
      {game::UNIT_TYPE::B, {0, 0, 0}, {1, 1, 1}},
      {game::UNIT_TYPE::E, {0, 0, 0}, {1, 1, 1}},
  };
  for (const Row& r : rows) {
    engine::GameObject* figure = engine::GameObject::Create("Figure");
    setup::AddPickBox(*figure, r.type);
    EXPECT_EQ(figure->layer(), VIEW_CONSTANT::UNIT_LAYER);
    const auto* box = figure->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->center, r.center) << static_cast<int>(r.type);
    EXPECT_EQ(box->size, r.size) << static_cast<int>(r.type);
  }
}

TEST_F(StillFigureTest, SquareOfAPlacedUnitIncludesItsEdges) {
  // A machine gunner is 60 wide: the square reaches 0.3 each way.
  const UnitInfoObj entry(game::UID::U_MG, d2::Vector(300, -1000), nullptr);
  EXPECT_TRUE(entry.CheckInRect({3.0f, 0, -10.0f}));
  // A corner is 0.3 off on both axes, about 0.42 away, and still hits: each axis is tested by
  // itself, not the distance.
  EXPECT_TRUE(entry.CheckInRect({3.3f, 0, -9.7f}));
  EXPECT_TRUE(entry.CheckInRect({2.7f, 0, -10.3f}));
  EXPECT_FALSE(entry.CheckInRect({3.31f, 0, -10.0f}));
  EXPECT_FALSE(entry.CheckInRect({3.0f, 0, -9.69f}));
  // None misses even at its own position, where a square of width 0 with its edges included would
  // still hit.
  EXPECT_FALSE(UnitInfoObj(game::UID::None, d2::Vector(0, 0), nullptr).CheckInRect({0, 0, 0}));
}

}  // namespace
