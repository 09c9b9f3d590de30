// Drawing allocates nothing: every operator new of this program is counted,
// and drawing the demo's frame again after it has settled, or running and
// drawing a battle's frames once it has warmed up, must not add to the count.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "counting_new.h"
#include "content/scenes/scenes.h"
#include "demo_scene.h"
#include "e2e_env.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "platform/sdl/engine_window.h"
#include "platform/sdl/font_finder.h"
#include "engine/time.h"
#include "match/game_manager.h"
#include "match/match_info.h"
#include "platform/gl/gl_render_backend.h"
#include "progress/initializer.h"

namespace platform::e2e {
namespace {

class NoAllocationTest : public WindowTest {};

TEST_F(NoAllocationTest, DrawingASettledFrameAllocatesNothing) {
  for (const std::string& f : FindSystemFonts()) {
    std::string error;
    renderer_->Fonts().AddFontFile(f, error);
  }
  engine::EngineConfig config;
  config.settingsPath = ":memory:";
  auto engine = std::make_unique<engine::Engine>(config);
  SdlEngineWindow engineWindow(*window_);
  GlRenderBackend backend(*renderer_, nullptr);
  engine->SetPlatform({&engineWindow, &backend, nullptr, nullptr});
  app::DemoOptions demo;
  demo.meshes = 60;
  demo.particles = 300;
  app::RegisterDemoScene(demo);
  engine::SceneManager::LoadScene(app::kDemoScene);
  for (int i = 0; i < 120; ++i) engine->Frame(1.0 / 60.0);
  const engine::RenderFrame& frame = engine->renderFrame();
  ASSERT_GT(frame.meshes.size(), 50u);
  ASSERT_GT(frame.particlePoints.size(), 100u);
  ASSERT_FALSE(frame.ui.empty());
  backend.Draw(frame, kWidth, kHeight);
  const long before = bs_test::CountedAllocations();
  for (int i = 0; i < 20; ++i) backend.Draw(frame, kWidth, kHeight);
  EXPECT_EQ(bs_test::CountedAllocations() - before, 0);
  // The counter does count.
  auto probe = std::make_unique<std::string>(100, 'x');
  EXPECT_GT(bs_test::CountedAllocations() - before, 0);
  engine.reset();
}

// Two rows of riflemen far apart, marching: the frames counted come before
// the first shot (the first shell or crater of a kind is a new pooled copy,
// made once).
std::vector<UnitInfo> Row(game::UID uid) {
  std::vector<UnitInfo> out;
  for (int i = 0; i < 8; ++i) out.emplace_back(uid, d2::Vector(-1400 + 400 * i, -3000));
  return out;
}

TEST_F(NoAllocationTest, RunningAndDrawingAMarchingBattleAllocatesNothing) {
  for (const std::string& f : FindSystemFonts()) {
    std::string error;
    renderer_->Fonts().AddFontFile(f, error);
  }
  engine::EngineConfig config;
  config.assetRoot = BS_ASSET_DIR;
  config.settingsPath = ":memory:";
  auto engine = std::make_unique<engine::Engine>(config);
  SdlEngineWindow engineWindow(*window_);
  GlRenderBackend backend(*renderer_, window_.get());
  engine->SetPlatform({&engineWindow, &backend, nullptr, nullptr});
  content::RegisterScenes();
  ASSERT_TRUE(Initializer::TryInit());
  MatchInfo::Down().Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "DOWN", PlayerInfo::DUMMY_ELO, game::NATION::USA,
                         Row(game::UID::U_Rifle));
  MatchInfo::Up().Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "UP", PlayerInfo::DUMMY_ELO, game::NATION::GER,
                       Row(game::UID::G_Rifle));
  MatchInfo::Setting(GAME_MODE::CUSTOM, game::SIDE::DOWN);
  engine::Time::SetTimeScale(1);
  engine::SceneManager::LoadScene("Game");
  // The countdown (3 s) and a second of the march.
  for (int i = 0; i < 240; ++i) engine->Frame(1.0 / 60.0);
  GameManager* manager = GameManager::Instance();
  ASSERT_NE(manager, nullptr);
  const int64_t steps = manager->stepCount();
  ASSERT_GT(steps, 0);
  const long before = bs_test::CountedAllocations();
  for (int i = 0; i < 60; ++i) engine->Frame(1.0 / 60.0);
  EXPECT_EQ(bs_test::CountedAllocations() - before, 0);
  // The battle ran and was drawn while counted.
  EXPECT_GT(manager->stepCount(), steps);
  EXPECT_GT(backend.LastStats().meshInstances, 0);
  EXPECT_GT(backend.LastStats().drawCalls, 0);
  engine.reset();
}

}  // namespace
}  // namespace platform::e2e
