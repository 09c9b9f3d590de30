// The home screen and the scene flow, run headless: the gem video, the
// screens' buttons and the start-up of the set-up scenes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/settings.h"
#include "engine/ui.h"
#include "game/stat.h"
#include "messaging/desktop_host.h"
#include "simulated_ads.h"
#include "progress/game_data.h"
#include "progress/lang.h"
#include "scene_harness.h"
#include "setup/custom_manager.h"

namespace {

// Widget paths inside a host panel are built from this name, and a null Find on it is how the
// tests tell that no panel is up.
constexpr const char* kOverlay = "DesktopHostOverlay";

TEST(HomeScene, ShowsTheStoredProgress) {
  SceneHarness h;
  // Both values are stored before the scene loads, since no frame runs between the load and the
  // reading of the texts.
  engine::Settings::SetInt(GameData::Gem, 1234567);
  engine::Settings::SetInt(GameData::CurrentLevel, 12);
  h.Load("Home");
  EXPECT_EQ(h.Text("Canvas/Gem/Text"), "1,234,567");
  EXPECT_EQ(h.Text("Canvas/Menu/LevelText"), "Level: 12");
  EXPECT_EQ(h.Text("Canvas/Menu/Level"), "Campaign");
}

TEST(HomeScene, FreshProgress) {
  SceneHarness h;
  // Nothing is stored here, so the gems fall back to 0 but the level to 1.
  h.Load("Home");
  EXPECT_EQ(h.Text("Canvas/Gem/Text"), "0");
  EXPECT_EQ(h.Text("Canvas/Menu/LevelText"), "Level: 1");
}

TEST(HomeScene, ButtonsOpenTheScreens) {
  struct Row {
    const char* button;
    const char* scene;
    const char* mode;
  };
  const Row rows[] = {
      {"Canvas/Menu/Level", "Lobby", "Level"},
      {"Canvas/Menu/Custom", "Custom", "Custom"},
      {"Canvas/Menu/Stat", "Stat", ""},
  };
  for (const Row& r : rows) {
    SceneHarness h;
    h.Load("Home");
    // The home screen loads the texts too; start each screen from none.
    ASSERT_TRUE(Lang::Init("English", "Key\tEnglish\n"));
    h.TapWidget(r.button);
    h.Frame();
    EXPECT_EQ(h.activeScene(), r.scene) << r.button;
    EXPECT_EQ(h.SettingString("Mode"), r.mode) << r.button;
    // Each set-up screen loaded the tables when it was created.
    EXPECT_FALSE(Lang::Get("HP").empty()) << r.scene;
    h.RunFor(SimulatedAdsHost::kInterstitialSeconds + 0.1);  // the catalogue's interstitial
    h.TapWidget("Canvas/Home");
    h.Frame();
    EXPECT_EQ(h.activeScene(), "Home");
  }
}

TEST(HomeScene, WithoutAnAdProviderNoVideoIsOfferedAndNoAdShows) {
  SceneHarness h;
  h.Load("Home");
  EXPECT_EQ(h.Find("Canvas/Gem/Add"), nullptr) << "no gem video to offer";
  EXPECT_EQ(h.Text("Canvas/Gem/Text"), "0");
  // The bridge still asks the host for its interstitial; the host shows nothing.
  h.TapWidget("Canvas/Menu/Stat");
  EXPECT_TRUE(h.log().Has("插屏广告")) << h.log().Dump();
  EXPECT_EQ(h.Find(kOverlay), nullptr);
  h.Frame();
  EXPECT_EQ(h.activeScene(), "Stat");
  EXPECT_EQ(h.Find(kOverlay), nullptr);
}

TEST(HomeScene, CatalogueButtonShowsAnInterstitialFirst) {
  SimulatedAds ads;
  SceneHarness h;
  h.Load("Home");
  h.TapWidget("Canvas/Menu/Stat");
  EXPECT_TRUE(h.log().Has("插屏广告")) << h.log().Dump();
  ASSERT_NE(h.Find(kOverlay), nullptr);
  h.Frame();
  EXPECT_EQ(h.activeScene(), "Stat");
  ASSERT_NE(h.Find(kOverlay), nullptr);  // it stays over the next screen
  h.RunFor(SimulatedAdsHost::kInterstitialSeconds + 0.1);
  EXPECT_EQ(h.Find(kOverlay), nullptr);
}

TEST(HomeScene, GemVideoPaysOncePerVideoWatchedToTheEnd) {
  SimulatedAds ads;
  SceneHarness h;
  h.Load("Home");
  h.TapWidget("Canvas/Gem/Add");
  ASSERT_NE(h.Find(kOverlay), nullptr);
  EXPECT_TRUE(h.log().Has("视频广告diamond")) << h.log().Dump();
  h.Frame();
  EXPECT_EQ(h.Text(std::string(kOverlay) + "/Panel/Countdown"), "Reward in 5 s");

  h.RunFor(SimulatedAdsHost::kVideoSeconds - 1.0);
  EXPECT_EQ(h.SettingInt(GameData::Gem), 0);
  EXPECT_EQ(h.Text(std::string(kOverlay) + "/Panel/Countdown"), "Reward in 1 s");
  h.RunFor(1.1);
  EXPECT_EQ(h.Find(kOverlay), nullptr);
  EXPECT_EQ(h.SettingInt(GameData::Gem), 3000);
  EXPECT_EQ(h.Text("Canvas/Gem/Text"), "3,000");

  // Closed early: nothing.
  h.TapWidget("Canvas/Gem/Add");
  h.RunFor(2.0);
  h.TapWidget(std::string(kOverlay) + "/Panel/Close");
  h.RunFor(SimulatedAdsHost::kVideoSeconds + 1.0);
  EXPECT_EQ(h.Find(kOverlay), nullptr);
  EXPECT_EQ(h.SettingInt(GameData::Gem), 3000);

  h.TapWidget("Canvas/Gem/Add");
  h.RunFor(SimulatedAdsHost::kVideoSeconds + 0.5);
  EXPECT_EQ(h.SettingInt(GameData::Gem), 6000);
  EXPECT_EQ(h.Text("Canvas/Gem/Text"), "6,000");
  EXPECT_EQ(h.log().Count(engine::LogLevel::Error), 0u) << h.log().Dump();
}

TEST(HomeScene, OverlayBlocksTheScreenBeneath) {
  SimulatedAds ads;
  SceneHarness h;
  h.Load("Home");
  h.TapWidget("Canvas/Gem/Add");
  h.TapWidget("Canvas/Menu/Level");
  h.Frames(3);
  EXPECT_EQ(h.activeScene(), "Home");
  EXPECT_EQ(h.SettingString("Mode"), "");
}

TEST(HomeScene, ServiceButtons) {
  const std::pair<const char*, const char*> rows[] = {
      {"Canvas/Service/KeFu", "Customer service"},
      {"Canvas/Service/More", "More games"},
      {"Canvas/Service/YinSi", "Privacy"},
  };
  for (auto [button, title] : rows) {
    SceneHarness h;
    h.Load("Home");
    h.TapWidget(button);
    ASSERT_NE(h.Find(kOverlay), nullptr) << button;
    EXPECT_EQ(h.Text(std::string(kOverlay) + "/Panel/Title"), title);
    // Unlike the video and the interstitial, these panels have no time limit, so ten seconds must
    // leave them open.
    h.RunFor(10);
    ASSERT_NE(h.Find(kOverlay), nullptr) << "an information panel waits for its close button";
    h.TapWidget(std::string(kOverlay) + "/Panel/Close");
    h.Frame();
    EXPECT_EQ(h.Find(kOverlay), nullptr);
  }
  SceneHarness h;
  h.Load("Home");
  EXPECT_FALSE(h.engine().quitRequested());
  // Quit is a request that the engine records at once; no frame is needed to see it.
  h.TapWidget("Canvas/Service/Quit");
  EXPECT_TRUE(h.engine().quitRequested());
}

TEST(HomeScene, BridgeOutlivesTheScene) {
  SimulatedAds ads;
  SceneHarness h;
  h.Load("Home");
  h.TapWidget("Canvas/Gem/Add");
  engine::GameObject* bridge = h.Find("AndroidObj");
  ASSERT_NE(bridge, nullptr);
  h.TapWidget(std::string(kOverlay) + "/Panel/Close");
  h.Load("Lobby");
  EXPECT_EQ(h.Find("AndroidObj"), bridge);
}

TEST(SetupScenes, LoadTheTablesInTheDeviceLanguage) {
  const std::pair<engine::SystemLanguage, const char*> rows[] = {
      {engine::SystemLanguage::English, "Infantry"},
      {engine::SystemLanguage::Korean, "보병"},
      {engine::SystemLanguage::Japanese, "Infantry"},
  };
  // Japanese stands for a language without texts of its own here and gets the English ones.
  for (auto [language, human] : rows) {
    HarnessOptions options;
    options.language = language;
    SceneHarness h(options);
    h.Load("Custom");
    EXPECT_EQ(Lang::Get("HUMAN"), human);
    EXPECT_NE(game::Stat::Get(game::UID::U_Sherman), nullptr);
  }
}

TEST(SetupScenes, TableWithoutTheLanguageColumnFailsStartUp) {
  TempDir assets;
  {
    std::ifstream balance(std::string(BS_FROZEN_ASSET_DIR) + "/Data/balance.bytes", std::ios::binary);
    std::stringstream bytes;
    bytes << balance.rdbuf();
    assets.Write("Data/balance.bytes", bytes.str());
  }
  assets.Write("Data/lang.txt", "Key\tKorean\nHUMAN\t보병\n");
  HarnessOptions options;
  options.assetRoot = assets.str();
  SceneHarness h(options);
  h.Load("Custom");
  EXPECT_TRUE(h.log().Has(engine::LogLevel::Error, "load from local langstr FAILED !!!")) << h.log().Dump();
  CustomManager* manager = CustomManager::Instance();
  ASSERT_NE(manager, nullptr);
  EXPECT_FALSE(manager->ready());
  h.Frames(3);
  EXPECT_EQ(h.activeScene(), "Custom");
}

}  // namespace

namespace {

// Every visible widget of the screen lies inside the window.
void ExpectAllOnScreen(const std::string& where) {
  engine::GameObject::ForEachObject(false, [&](engine::GameObject& object) {
    const auto* rect = object.GetComponent<engine::RectTransform>();
    // Canvases and objects without a rectangle have nothing to measure, and the background is
    // exempt by name.
    if (rect == nullptr || object.GetComponent<engine::Canvas>() != nullptr) return true;
    if (object.name() == "Background") return true;
    const engine::Rect r = rect->GetScreenRect();
    const float w = static_cast<float>(engine::Screen::width());
    const float hgt = static_cast<float>(engine::Screen::height());
    // Half a pixel of slack absorbs rounding in the scaled layout: a left edge at -0.4 passes, one
    // at -0.6 fails.
    EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= w + 0.5f && r.y + r.height <= hgt + 0.5f)
        << where << ": " << object.name() << " at " << r.x << "," << r.y << " size " << r.width << "x" << r.height;
    return true;
  });
}

TEST(ScreenLayout, HomeAndLobbyFitEveryWindowShape) {
  // A wide window, a 4:3 one and an upright one.
  const std::pair<int, int> sizes[] = {{1280, 720}, {800, 600}, {720, 1280}};
  for (auto [w, hgt] : sizes) {
    for (const char* scene : {"Home", "Lobby"}) {
      HarnessOptions options;
      options.width = w;
      options.height = hgt;
      SceneHarness h(options);
      h.Load(scene);
      h.Frames(2);
      const std::string where = std::string(scene) + " " + std::to_string(w) + "x" + std::to_string(hgt);
      ExpectAllOnScreen(where);
      if (std::string(scene) != "Lobby") continue;
      // The lobby's panels, each open on its own.
      for (const char* panel : {"HelpCanvas", "LevelMap", "StageError", "NoAdPopup", "Center/Lock"}) {
        // The search goes through the canvas's transform because these panels start hidden, and
        // the harness's Find reports hidden objects as null.
        engine::Transform* part = h.Find("Canvas")->transform().Find(panel);
        ASSERT_NE(part, nullptr) << panel;
        part->gameObject().SetActive(true);
        h.Frame();
        ExpectAllOnScreen(where + " with " + panel);
        // Closed again before the next one opens, so that a failure names the panel that caused
        // it.
        part->gameObject().SetActive(false);
      }
    }
  }
}

}  // namespace
