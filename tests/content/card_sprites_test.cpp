#include "content/models/card_sprites.h"

#include <gtest/gtest.h>

#include <string>

#include "content/models/unit_models.h"
#include "engine/assets.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "game/enums.h"
#include "platform/headless/headless.h"
#include "scene_harness.h"
#include "view/res.h"
#include "view/uid_extensions.h"

namespace {

// The colour of one pixel of a texture (x from the left, y from the top).
glm::ivec3 Pixel(const engine::Texture& t, int x, int y) {
  const uint8_t* p = &t.rgba[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4];
  return {p[0], p[1], p[2]};
}

TEST(CardSprites, EveryDeployableKindAndOnlyThoseHasACard) {
  SceneHarness harness;
  content::RegisterCardSprites();
  for (int v = 0; v < game::UID_COUNT; ++v) {
    const auto uid = static_cast<game::UID>(v);
    EXPECT_EQ(engine::Resources::HasSpriteBuilder("Textures/Units/" + game::ToString(uid)), UIDExtensions::Check(uid))
        << game::ToString(uid);
  }
}

TEST(CardSprites, CardIsDrawnFromTheKindsTemplate) {
  // A bare engine: the scenes' registration would bring every unit template.
  engine::LogCapture log;
  platform::HeadlessPlatform headless;
  engine::Engine e(engine::EngineConfig{BS_ASSET_DIR, ":memory:"});
  headless.Attach(e);
  content::RegisterCardSprites();
  engine::SceneManager::AddScene("Cards", [](engine::Scene&) {});
  engine::SceneManager::LoadScene("Cards");
  headless.Frame();
  // Without its template a card cannot be drawn, and is not remembered as
  // missing.
  EXPECT_EQ(engine::Resources::LoadSprite("Textures/Units/U_Sherman"), nullptr);
  engine::Templates::AddBuilder("Prefabs/U_Sherman",
                                [](engine::GameObject& root) { content::BuildUnitModel(root, game::UID::U_Sherman); });
  const auto sprite = engine::Resources::LoadSprite("Textures/Units/U_Sherman");
  ASSERT_NE(sprite, nullptr);
  EXPECT_NE(sprite->renderTexture, nullptr);
  EXPECT_EQ(engine::Resources::LoadSprite("Textures/Units/U_Sherman"), sprite);
  headless.Frames(2);
}

TEST(CardSprites, FlagsShowTheNationFramedBySide) {
  SceneHarness harness;
  content::RegisterCardSprites();
  Res::_etcSprites.clear();
  for (const char* name : {"USA_DOWN", "USA_UP", "GER_DOWN", "GER_UP", "NONE_DOWN", "NONE_UP"}) {
    Res::LoadSprite(name, "");
    const auto sprite = Res::GetSprite(std::string(name));
    ASSERT_NE(sprite, nullptr) << name;
    ASSERT_NE(sprite->texture, nullptr) << name;
  }
  const auto usa = content::MakeFlagTexture("USA", "DOWN");
  const auto ger = content::MakeFlagTexture("GER", "UP");
  // Frames: blue for the player's side, red for the opponent's.
  const glm::ivec3 down = Pixel(*usa, 1, 1), up = Pixel(*ger, 1, 1);
  EXPECT_GT(down.b, down.r + 100);
  EXPECT_GT(up.r, up.b + 100);
  // The US field has red and white stripes at the bottom right; the German
  // one a black cross at its middle on grey.
  const glm::ivec3 stripeA = Pixel(*usa, usa->width - 10, usa->height - 8);
  EXPECT_GT(stripeA.r, 150);
  const glm::ivec3 middle = Pixel(*ger, ger->width / 2, ger->height / 2);
  EXPECT_LT(middle.r + middle.g + middle.b, 60);
  const glm::ivec3 field = Pixel(*ger, 10, 10);
  EXPECT_NEAR(field.r, field.b, 20);
  EXPECT_GT(field.r, 80);
}

}  // namespace
