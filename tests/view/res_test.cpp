/*
 * Checks the catalogue of templates and sprites that Res::Load fills once and the getters then
 * read. Lookups by kind go to a table with a slot per UID, where an empty slot is silent and an
 * index outside throws; lookups by name log an error when nothing is there. The catalogue is
 * static while the templates belong to an engine, so the tests reset it by hand and also check
 * what happens when one engine follows another.
 */
#include "view/res.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "temp_dir.h"
#include "view/str.h"
#include "view/uid_extensions.h"

namespace {

using game::UID;

class ResTest : public ::testing::Test {
 protected:
  // The catalogue is process state; each test starts from a catalogue that
  // was never loaded.
  ResTest() : engine_(engine::EngineConfig{assets_.str(), ":memory:"}) {
    Res::_loaded = false;
    Res::_etcTemplates.clear();
    Res::_etcSprites.clear();
  }

  // Declared before engine_ because the engine's configuration takes its path; members are built
  // in this order and destroyed in reverse, so the directory also outlasts the engine.
  TempDir assets_;
  engine::Engine engine_;
};

// Every catalogue path in the order Load asks for it.
std::vector<std::string> ExpectedTemplateOrder() {
  // Three groups follow one another: the kinds that have a template in numeric order, the effects,
  // and last the ragdolls with the crater.
  std::vector<std::string> paths;
  for (int value = 0; value < game::UID_COUNT; ++value) {
    if (UIDExtensions::CheckTemplate(static_cast<UID>(value))) {
      paths.push_back("Prefabs/" + game::ToString(static_cast<UID>(value)));
    }
  }
  for (const char* name :
       {"GunHit", Str::GunDebris, "PistolMuzzleFire", "SMGAutoMuzzleFire", "MyExplosion_08",
        "MyExplosion_04_2", "CannonMuzzleFire", "CannonHeavyFire", "MyExplosion_06_1", "RocketMuzzleFire",
        "MyExplosion_08_Big", "VehicleFire", "MyExplosion_02", "BrownSmoke"}) {
    paths.push_back(std::string("Prefabs/Effects/") + name);
  }
  for (const char* name : {"G_RagdollA", "G_RagdollB", "U_RagdollA", "U_RagdollB", "BombCrater"}) {
    paths.push_back(std::string("Prefabs/") + name);
  }
  return paths;
}

TEST_F(ResTest, LoadsTemplatesInOrderAndOnlyOnce) {
  std::vector<std::string> loaded;
  for (const std::string& path : ExpectedTemplateOrder()) {
    // The builder runs when its path is asked for, so the list records the order of the requests.
    // The path is captured by value because the loop variable is gone by then.
    engine::Templates::AddBuilder(path, [&loaded, path](engine::GameObject&) { loaded.push_back(path); });
  }
  Res::Load();
  EXPECT_EQ(loaded, ExpectedTemplateOrder());
  // Kinds 1 to 43 have a template; with 14 effects and 5 others that makes 62.
  EXPECT_EQ(loaded.size(), 43u + 14u + 5u);
  EXPECT_TRUE(Res::_loaded);
  ASSERT_NE(Res::GetTemplate(UID::U_Sherman), nullptr);
  EXPECT_EQ(Res::GetTemplate(UID::U_Sherman)->name(), "U_Sherman");
  EXPECT_EQ(Res::GetTemplate(UID::None), nullptr);
  EXPECT_EQ(Res::GetTemplate(UID::Obstacle), nullptr);

  // A template that appears later is not picked up: the catalogue is loaded.
  engine::GameObject* before = Res::GetTemplate(UID::U_Rifle);
  engine::Templates::Create("Prefabs/U_Rifle");
  Res::Load();
  EXPECT_EQ(Res::GetTemplate(UID::U_Rifle), before);
}

TEST_F(ResTest, EffectTemplatesByName) {
  engine::Templates::Create("Prefabs/Effects/GunHit");
  // The two lie in different folders, yet both are found by their bare names.
  engine::Templates::Create("Prefabs/BombCrater");
  Res::Load();
  engine::LogCapture log;
  ASSERT_NE(Res::GetTemplate(std::string(Str::GunHit)), nullptr);
  ASSERT_NE(Res::GetTemplate(std::string(Str::BombCrater)), nullptr);
  EXPECT_TRUE(log.lines().empty()) << log.Dump();
}

TEST_F(ResTest, MissingResourceIsEmptyWithItsLogText) {
  Res::Load();
  struct Row {
    std::string name;
    bool sprite;
    std::string text;
  };
  const Row rows[] = {
      {"VehicleFire", false, ">>>>> error _etcPrefabs.TryGetValue VehicleFire"},  // loaded, file missing
      {"Foo", false, ">>>>> error _etcPrefabs.TryGetValue Foo"},                  // never a catalogue name
      {"GER_UP", true, ">>>>> error _etcSprites.TryGetValue GER_UP"},
      {"Bar", true, ">>>>> error _etcSprites.TryGetValue Bar"},
  };
  for (const Row& r : rows) {
    // A new capture for each row, so that exactly one line can be expected from each lookup.
    engine::LogCapture log;
    if (r.sprite) {
      EXPECT_EQ(Res::GetSprite(r.name), nullptr) << r.name;
    } else {
      EXPECT_EQ(Res::GetTemplate(r.name), nullptr) << r.name;
    }
    ASSERT_EQ(log.lines().size(), 1u) << log.Dump();
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(log.lines()[0].text, r.text);
  }
  // By kind nothing is logged: the slot is simply empty.
  engine::LogCapture log;
  EXPECT_EQ(Res::GetTemplate(UID::U_Rifle), nullptr);
  EXPECT_EQ(Res::GetSprite(UID::U_Rifle), nullptr);
  EXPECT_TRUE(log.lines().empty()) << log.Dump();
}

TEST_F(ResTest, SpritesFromTheirFolders) {
  // Sprites of kinds come from the Units folder under the kind's name, while named ones lie
  // directly in Textures.
  assets_.Write("Textures/Units/U_Rifle.png", TinyPng());
  assets_.Write("Textures/Units/U_Grenade.png", TinyPng());  // no card: never loaded
  assets_.Write("Textures/USA_DOWN.png", TinyPng());
  Res::Load();
  EXPECT_NE(Res::GetSprite(UID::U_Rifle), nullptr);
  EXPECT_EQ(Res::GetSprite(UID::U_Grenade), nullptr);
  // A kind that may have a sprite but has no file simply gives null.
  EXPECT_EQ(Res::GetSprite(UID::U_SMG), nullptr);
  EXPECT_NE(Res::GetSprite(std::string("USA_DOWN")), nullptr);
}

// The catalogue outlives the engine whose templates it holds; the next engine
// of the process gets its own templates, never the freed ones of the last.
TEST(ResAcrossEngines, NextEngineGetsItsOwnTemplates) {
  // This test does not use the fixture, since it has to end one engine and start another itself,
  // and so it resets the catalogue on its own.
  Res::_loaded = false;
  Res::_etcTemplates.clear();
  TempDir assets;
  std::string firstName;
  {
    engine::Engine first(engine::EngineConfig{assets.str(), ":memory:"});
    // The changed names tell the first engine's templates from those the second makes under the
    // same paths.
    engine::Templates::Create("Prefabs/U_Rifle")->SetName("first rifle");
    engine::Templates::Create("Prefabs/Effects/GunHit")->SetName("first hit");
    Res::Load();
    ASSERT_NE(Res::GetTemplate(UID::U_Rifle), nullptr);
    // Copied as a string, because the template is destroyed with its engine at the end of the
    // block.
    firstName = Res::GetTemplate(UID::U_Rifle)->name();
  }
  EXPECT_EQ(firstName, "first rifle");

  engine::Engine second(engine::EngineConfig{assets.str(), ":memory:"});
  EXPECT_EQ(Res::GetTemplate(UID::U_Rifle), nullptr);  // gone with its engine
  engine::GameObject* rifle = engine::Templates::Create("Prefabs/U_Rifle");
  engine::GameObject* hit = engine::Templates::Create("Prefabs/Effects/GunHit");
  // The catalogue was already loaded once for the first engine; this call still has to fill it
  // from the second.
  Res::Load();
  EXPECT_EQ(Res::GetTemplate(UID::U_Rifle), rifle);
  EXPECT_EQ(Res::GetTemplate(std::string(Str::GunHit)), hit);
  ASSERT_NE(Res::GetTemplate(UID::U_Rifle), nullptr);
  EXPECT_EQ(Res::GetTemplate(UID::U_Rifle)->name(), "U_Rifle");
}

TEST_F(ResTest, KindOutsideTheTableIsAnIndexError) {
  Res::Load();
  // Size lies just past the last slot. Obstacle still has one, which is empty, and therefore gives
  // null instead of throwing.
  EXPECT_THROW(Res::GetTemplate(UID::Size), std::out_of_range);
  EXPECT_THROW(Res::GetSprite(static_cast<UID>(46)), std::out_of_range);
  // A negative kind must be refused as well and not reach memory before the table.
  EXPECT_THROW(Res::GetTemplate(static_cast<UID>(-1)), std::out_of_range);
}

}  // namespace
