#include "content/scenes/battlefield.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/mesh.h"
#include "engine/renderers.h"
#include "engine/ui.h"
#include "content/scenes/game_scene.h"
#include "match/game_manager.h"
#include "match/match_info.h"
#include "progress/game_data.h"
#include "progress/initializer.h"
#include "custom_match.h"
#include "scene_harness.h"
#include "setup/level_table.h"
#include "temp_dir.h"

namespace {

using content::Theatres;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct TableCase {
  const char* text;
  size_t entries;
  const char* problem;  // part of the one problem line, or "" for none
};

TEST(LevelTable, ReadsPairsAndNamesTheLevelAndTheatreOfEachProblem) {
  const TableCase cases[] = {
      {"1 normandy\n2 ardennes # snow\n\n# a comment\n3 desert\n4 town\n", 4, ""},
      {"1 normandy\n3 jungle\n", 2, "t.txt:2: level 3: theatre 'jungle' does not exist"},
      {"1 normandy\n1 town\n", 1, "t.txt:2: level 1 is also set on line 1"},
      {"1 normandy extra\n", 0, "t.txt:1: expected LEVEL THEATRE"},
      {"normandy\n", 0, "t.txt:1: expected LEVEL THEATRE"},
      {"0 normandy\n", 0, "t.txt:1: '0' is not a level"},
      {"7x desert\n", 0, "t.txt:1: '7x' is not a level"},
  };
  for (const TableCase& c : cases) {
    std::vector<std::string> problems;
    const stage::LevelTable table = stage::ParseLevelTable("t.txt", c.text, problems);
    EXPECT_EQ(table.theatreOf.size(), c.entries) << c.text;
    if (std::string(c.problem).empty()) {
      EXPECT_TRUE(problems.empty()) << c.text << problems.front();
    } else {
      ASSERT_EQ(problems.size(), 1u) << c.text;
      EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
  }
}

TEST(LevelTable, TheSourcesNameATheatreForEveryLevelAndTheShippedCopyMatches) {
  const std::string source = ReadFile(std::string(BS_SOURCE_DIR) + "/data/stages/levels.table");
  std::vector<std::string> problems;
  const stage::LevelTable table = stage::ParseLevelTable("levels.txt", source, problems);
  EXPECT_TRUE(problems.empty()) << problems.front();
  std::set<std::string> used;
  for (int level = 1; level <= 40; ++level) {
    ASSERT_EQ(table.theatreOf.count(level), 1u) << "level " << level;
    used.insert(table.theatreOf.at(level));
  }
  EXPECT_EQ(used.size(), Theatres().size()) << "every theatre is fought in";
  EXPECT_EQ(ReadFile(std::string(BS_ASSET_DIR) + "/Data/Stage/levels.txt"), source)
      << "pack the stages again: battlesim-cli stage pack-all data/stages assets/Resources/Data/Stage";
  // The game's theatres are the table's, in the same order.
  ASSERT_EQ(stage::TheatreNames().size(), Theatres().size());
  for (size_t i = 0; i < Theatres().size(); ++i) EXPECT_EQ(Theatres()[i].name, stage::TheatreNames()[i]);
}

TEST(Theatre, AnUnknownTheatreFallsBackToTheFirstWithOneLogLine) {
  TempDir assets;
  std::filesystem::create_directories(assets.path() / "Data" / "Stage");
  std::ofstream(assets.path() / "Data" / "Stage" / "levels.txt") << "1 town\n2 jungle\n3 desert\n";
  HarnessOptions options;
  options.assetRoot = assets.path().string();
  SceneHarness h(options);
  EXPECT_EQ(content::TheatreOfLevel(1).name, "town");
  EXPECT_EQ(content::TheatreOfLevel(3).name, "desert");
  EXPECT_EQ(content::TheatreOfLevel(2).name, Theatres().front().name);
  EXPECT_EQ(content::TheatreOfLevel(2).name, Theatres().front().name);
  EXPECT_EQ(content::TheatreOfLevel(9).name, Theatres().front().name) << "a level the table lacks";
  EXPECT_EQ(h.log().Count(engine::LogLevel::Warning), 1u) << h.log().Dump();
  EXPECT_TRUE(h.log().Has(engine::LogLevel::Warning, "level 2: no theatre 'jungle'", true)) << h.log().Dump();
}

TEST(Theatre, NothingOfTheSceneryStandsInsideTheFieldAndTheGroundThereIsFlat) {
  for (const content::Theatre& t : Theatres()) {
    const auto scenery = content::BuildSceneryMesh(t);
    ASSERT_GT(scenery->vertexCount(), 100u) << t.name;
    for (const glm::vec3& p : scenery->positions) {
      ASSERT_TRUE(std::fabs(p.x) > 28.0f || std::fabs(p.z) > 42.0f)
          << t.name << ": scenery at " << p.x << ", " << p.y << ", " << p.z;
    }
    const auto ground = content::BuildGroundMesh(t);
    for (const glm::vec3& p : ground->positions) {
      if (std::fabs(p.x) <= 26.0f && std::fabs(p.z) <= 40.0f) {
        ASSERT_LE(p.y, 0.25f) << t.name << ": detail on the field at " << p.x << ", " << p.z;
        ASSERT_GE(p.y, -0.7f) << t.name;
      }
    }
  }
}

float Distance(const engine::Color& a, const engine::Color& b) {
  return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

// Low's ground: the same land and field with under half the triangles, its
// field flat at the simulation's height and coloured as the fine one is at
// the points both share.
TEST(Theatre, TheCoarseGroundCoversTheSameLandWithFewerTriangles) {
  for (const content::Theatre& t : Theatres()) {
    const auto fine = content::BuildGroundMesh(t);
    const auto coarse = content::BuildGroundMesh(t, true);
    EXPECT_LT(coarse->triangleCount() * 2, fine->triangleCount()) << t.name;
    EXPECT_EQ(coarse->bounds().min, fine->bounds().min) << t.name;
    EXPECT_EQ(coarse->bounds().max, fine->bounds().max) << t.name;
    int onField = 0;
    for (size_t i = 0; i < coarse->positions.size(); ++i) {
      const glm::vec3& p = coarse->positions[i];
      // (The land's coarse grid runs on beneath the field, sunk out of sight.)
      if (std::fabs(p.x) > 37.0f || std::fabs(p.z) > 51.0f || p.y < -0.5f) continue;
      ++onField;
      ASSERT_FLOAT_EQ(p.y, 0.0f) << t.name << " at " << p.x << ", " << p.z;
      ASSERT_LT(Distance(coarse->colors[i], content::GroundColor(t, p.x, p.z)), 1e-4f) << t.name;
    }
    EXPECT_GT(onField, 70 * 100) << t.name;
  }
}

TEST(Theatre, TheFieldsEdgeBlendsIntoTheLandAndTheatresLookApart) {
  for (const content::Theatre& t : Theatres()) {
    // Across the field's edge the colour changes no faster than the
    // ground's own grain does inside the field: no drawn border.
    auto maxStep = [&t](float x0, float x1) {
      float most = 0;
      for (float z = -30; z <= 30; z += 1.3f) {
        for (float x = x0; x < x1; x += 0.2f) {
          most = std::max(most, Distance(content::GroundColor(t, x, z), content::GroundColor(t, x + 0.2f, z)));
        }
      }
      return most;
    };
    const float grain = maxStep(0, 6);
    EXPECT_LE(maxStep(24, 30), grain * 1.25f) << t.name;
  }
  // Every pair of theatres differs in the field's own colour.
  for (size_t i = 0; i < Theatres().size(); ++i) {
    for (size_t j = i + 1; j < Theatres().size(); ++j) {
      EXPECT_GT(Distance(Theatres()[i].field, Theatres()[j].field), 0.15f) << Theatres()[i].name << Theatres()[j].name;
    }
  }
}

TEST(Theatre, TheBattlefieldIsThreeMeshes) {
  SceneHarness h;
  engine::GameObject* ground = content::BuildBattlefield(Theatres()[1], true, false);
  ASSERT_NE(ground, nullptr);
  int meshes = 0;
  for (const char* name : {"Terrain", "Scenery", "CentreLine"}) {
    engine::GameObject* o = h.Find(name);
    ASSERT_NE(o, nullptr) << name;
    meshes += o->GetComponent<engine::MeshRenderer>() != nullptr;
  }
  EXPECT_EQ(meshes, 3);
}

}  // namespace

namespace {

TEST(HomeScreen, StandsOverATheatreWithFramedPanelsAndIconsOnTheMainButtons) {
  SceneHarness h;
  h.Load("Home");
  h.Frames(3);
  EXPECT_NE(h.Find("Ground"), nullptr) << "the theatre's ground";
  EXPECT_NE(h.Find("Scenery"), nullptr);
  for (const char* button : {"Canvas/Menu/Level", "Canvas/Menu/Custom", "Canvas/Menu/Stat", "Canvas/Menu/Settings"}) {
    engine::GameObject* icon = h.Find(std::string(button) + "/Icon");
    ASSERT_NE(icon, nullptr) << button;
    ASSERT_NE(icon->GetComponent<engine::Image>(), nullptr);
    EXPECT_NE(icon->GetComponent<engine::Image>()->sprite, nullptr) << button;
    EXPECT_NE(h.Find(std::string(button) + "/EdgeTop"), nullptr) << button;
  }
  EXPECT_NE(h.Find("Canvas/MenuPanel/Shade"), nullptr);
  EXPECT_EQ(h.Text("Canvas/Menu/Level"), "Campaign");
}

}  // namespace

namespace {

TEST(Battlefield, TheCentreLineShowsThroughTheCountdownAndFadesOnceTheBattleStarts) {
  HarnessOptions options;
  options.frameSeconds = 0.1;
  SceneHarness h(options);
  ASSERT_TRUE(Initializer::TryInit());
  GameData::SetCurrentLevel(13);
  content::NextGameLaunch() = {};
  SetCustomMatch(Units(game::UID::U_Rifle, 3, -1500), Units(game::UID::G_Rifle, 3, -1500));
  h.Load("Game");
  engine::GameObject* line = h.Find("CentreLine");
  ASSERT_NE(line, nullptr);
  auto* renderer = line->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  // The level's theatre: the Ardennes' sky.
  h.Frames(1);
  ASSERT_NE(engine::Camera::main(), nullptr);
  EXPECT_FLOAT_EQ(engine::Camera::main()->backgroundColor.b, Theatres()[1].sky.b);
  EXPECT_FLOAT_EQ(engine::Camera::main()->backgroundColor.r, Theatres()[1].sky.r);
  h.Frames(19);  // 2 s of the 3 s countdown
  ASSERT_GT(GameManager::Instance()->game()->IntroFrame(), 0);
  EXPECT_TRUE(renderer->enabled());
  EXPECT_FLOAT_EQ(renderer->color().a, 1.0f);
  h.Frames(20);  // the battle has run a second
  ASSERT_EQ(GameManager::Instance()->game()->IntroFrame(), 0);
  EXPECT_LT(renderer->color().a, 1.0f);
  h.Frames(20);
  EXPECT_FALSE(renderer->enabled()) << "gone after its fade";
}

}  // namespace
