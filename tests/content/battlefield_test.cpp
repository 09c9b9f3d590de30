#include "content/scenes/battlefield.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "content/game_settings.h"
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
    // Two-unit detail over the field's 74 by 102.
    EXPECT_GT(onField, 35 * 50) << t.name;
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

// A triangle as its three corners, for comparing meshes whatever their
// vertex order.
using Corners = std::array<float, 9>;
std::multiset<Corners> TrianglesOf(const engine::Mesh& m) {
  std::multiset<Corners> out;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    Corners c{};
    for (size_t k = 0; k < 3; ++k) {
      const glm::vec3& p = m.positions[m.indices[t + k]];
      c[3 * k] = p.x;
      c[3 * k + 1] = p.y;
      c[3 * k + 2] = p.z;
    }
    out.insert(c);
  }
  return out;
}

// Tiles hold every triangle once, each where its centre lies, the centre
// tile first; colours and normals go with their corners.
TEST(Theatre, TilesHoldEveryTriangleOnceWhereItsCentreLies) {
  struct Row {
    const char* what;
    std::shared_ptr<const engine::Mesh> mesh;
    float tile;
    size_t tiles;
  };
  const Row rows[] = {
      {"low's ground", content::BuildGroundMesh(Theatres()[0], true), 160, 9},
      {"the ground", content::BuildGroundMesh(Theatres()[2], false), 160, 9},
      {"scenery", content::BuildSceneryMesh(Theatres()[1]), 110, 9},
      {"one tile", content::BuildSceneryMesh(Theatres()[1]), 10000, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const auto tiles = content::SplitIntoTiles(*r.mesh, r.tile);
    ASSERT_EQ(tiles.size(), r.tiles);
    std::multiset<Corners> all;
    for (size_t i = 0; i < tiles.size(); ++i) {
      const engine::Mesh& m = *tiles[i];
      ASSERT_TRUE(m.IsValid());
      ASSERT_EQ(m.colors.size(), m.positions.size());
      for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        glm::vec3 c(0);
        for (size_t k = 0; k < 3; ++k) c += m.positions[m.indices[t + k]];
        c /= 3.0f;
        const int row = static_cast<int>(std::floor(c.z / r.tile + 0.5f));
        const int col = static_cast<int>(std::floor(c.x / r.tile + 0.5f));
        if (i == 0) {
          EXPECT_EQ(row, 0);
          EXPECT_EQ(col, 0);
        } else {
          EXPECT_FALSE(row == 0 && col == 0) << "tile " << i;
        }
      }
      const auto part = TrianglesOf(m);
      all.insert(part.begin(), part.end());
    }
    EXPECT_TRUE(all == TrianglesOf(*r.mesh));
  }
  // A corner keeps its colour: the ground's colour at the corner's place.
  const auto tiles = content::SplitIntoTiles(*content::BuildGroundMesh(Theatres()[0], true), 160);
  const engine::Mesh& far = *tiles.back();
  ASSERT_FALSE(far.positions.empty());
  for (size_t v = 0; v < far.positions.size(); v += 97) {
    const engine::Color want = content::GroundColor(Theatres()[0], far.positions[v].x, far.positions[v].z);
    EXPECT_EQ(far.colors[v], want) << v;
  }
}

// Scenery kept within a reach of the field: the far trees, pines and rocks
// go and everything nearer stands exactly where it stood (the placement of
// what follows a dropped tree does not move).
TEST(Theatre, SceneryWithinAReachKeepsTheNearerPiecesWhereTheyStand) {
  for (const content::Theatre& t : Theatres()) {
    SCOPED_TRACE(t.name);
    const auto full = TrianglesOf(*content::BuildSceneryMesh(t));
    const auto near = TrianglesOf(*content::BuildSceneryMesh(t, 45));
    EXPECT_LE(near.size(), full.size());
    EXPECT_GT(near.size(), full.size() / 4) << "the hedges, houses and near woods stay";
    EXPECT_TRUE(std::includes(full.begin(), full.end(), near.begin(), near.end()));
  }
  // The snow forest reaches 110 beyond the field: its far pines go.
  const content::Theatre& snow = *content::FindTheatre("ardennes");
  EXPECT_LT(content::BuildSceneryMesh(snow, 45)->triangleCount(),
            content::BuildSceneryMesh(snow)->triangleCount() * 3 / 4);
}

// At low the land and the scenery come in tiles, on the ground's layer,
// holding what the whole meshes would.
TEST(Theatre, LowsBattlefieldComesInTilesOfTheSameGround) {
  SceneHarness h;
  content::GameSettings::host().currentQuality = [] { return std::string("low"); };
  engine::GameObject* ground = content::BuildBattlefield(Theatres()[0], true, false);
  content::GameSettings::host() = {};
  ASSERT_NE(ground, nullptr);
  const auto wanted = TrianglesOf(*content::BuildGroundMesh(Theatres()[0], true));
  std::multiset<Corners> drawn;
  size_t renderers = 0;
  const auto add = [&](engine::GameObject& o) {
    const auto* r = o.GetComponent<engine::MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(o.layer(), ground->layer());
    const auto part = TrianglesOf(*r->mesh);
    drawn.insert(part.begin(), part.end());
    ++renderers;
  };
  add(*ground);
  for (engine::Transform* child : ground->transform().children()) add(child->gameObject());
  EXPECT_GT(renderers, 1u);
  EXPECT_TRUE(drawn == wanted);
  engine::GameObject* scenery = h.Find("Scenery");
  ASSERT_NE(scenery, nullptr);
  EXPECT_GT(scenery->transform().children().size(), 0u);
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
