// The settings screen: reached from the home screen and by Escape in the
// battle; every option stored and applied at once; stored values that are
// out of range or of the wrong kind read as the defaults, with a warning,
// and stay as they were.
#include "content/scenes/settings_scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "content/game_settings.h"
#include "content/scenes/game_scene.h"
#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/settings.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "game/game_logic.h"
#include "match/game_manager.h"
#include "match/match_info.h"
#include "progress/initializer.h"
#include "progress/lang.h"
#include "custom_match.h"
#include "scene_harness.h"
#include "temp_dir.h"

namespace {

using content::GameOptions;
using content::GameSettings;

constexpr const char* kPanel = "Canvas/Settings";

// Records what the game's host was asked to apply.
struct HostSpy {
  std::vector<std::pair<int, int>> volumes;
  std::vector<std::pair<int, int>> sizes;
  std::vector<std::string> qualities;
  HostSpy() {
    GameSettings::Host& host = GameSettings::host();
    host.volumes = [this](int m, int e) { volumes.emplace_back(m, e); };
    host.windowSize = [this](int w, int h) { sizes.emplace_back(w, h); };
    host.graphicsQuality = [this](const std::string& q) { qualities.push_back(q); };
    host.currentQuality = [] { return std::string("medium"); };
  }
  ~HostSpy() { GameSettings::host() = {}; }
};

struct SettingsScreen {
  SceneHarness h;
  HostSpy spy;
  SettingsScreen() {
    h.Load("Home");
    h.TapWidget("Canvas/Menu/Settings");
    h.Frame();
  }
  ~SettingsScreen() { engine::Application::SetSystemLanguage(engine::SystemLanguage::English); }
  void Press(const std::string& path) { h.TapWidget(std::string(kPanel) + "/Box/" + path); }
  std::string Shown(const std::string& path) { return h.Text(std::string(kPanel) + "/Box/" + path); }
};

TEST(SettingsScene, HomeLeadsThereAndBackLeadsHome) {
  SettingsScreen s;
  EXPECT_EQ(s.h.activeScene(), "Settings");
  EXPECT_EQ(s.Shown("Title"), "Settings");
  EXPECT_EQ(s.Shown("Music/Value"), "70");
  EXPECT_EQ(s.Shown("Effects/Value"), "100");
  EXPECT_EQ(s.Shown("Fullscreen/Toggle"), "Off");
  EXPECT_EQ(s.Shown("Window/Value"), "1280x720");
  // No quality chosen: the one the renderer draws with is the one marked.
  const auto colour = [&](const char* q) {
    return s.h.Find(std::string(kPanel) + "/Box/Quality/" + q)->GetComponent<engine::Image>()->color;
  };
  EXPECT_NE(colour("Medium"), colour("High"));
  EXPECT_EQ(colour("Low"), colour("High"));
  // Opening the screen writes nothing.
  for (const char* key : {GameSettings::kLanguage, GameSettings::kMusicVolume, GameSettings::kEffectsVolume,
                          GameSettings::kFullscreen, GameSettings::kWindowSize, GameSettings::kGraphicsQuality}) {
    EXPECT_FALSE(engine::Settings::HasKey(key)) << key;
  }
  s.h.TapWidget(std::string(kPanel) + "/Box/Close");
  s.h.Frame();
  EXPECT_EQ(s.h.activeScene(), "Home");
  s.h.TapWidget("Canvas/Menu/Settings");
  s.h.Frame();
  s.h.platform().input().Key(engine::Key::Escape);
  s.h.platform().RunScript(1);
  EXPECT_EQ(s.h.activeScene(), "Home");
}

TEST(SettingsScene, LanguageTakesEffectAtOnceAndIsStored) {
  SettingsScreen s;
  s.Press("Language/Korean");
  EXPECT_EQ(s.h.SettingString(GameSettings::kLanguage), "ko");
  EXPECT_EQ(engine::Application::systemLanguage(), engine::SystemLanguage::Korean);
  EXPECT_EQ(s.Shown("Title"), "설정");
  EXPECT_EQ(s.Shown("Close"), "뒤로");
  EXPECT_EQ(s.Shown("Fullscreen/Toggle"), "꺼짐");
  s.h.TapWidget(std::string(kPanel) + "/Box/Close");
  s.h.Frame();
  EXPECT_EQ(s.h.Text("Canvas/Menu/Level"), "캠페인");
  s.h.TapWidget("Canvas/Menu/Settings");
  s.h.Frame();
  s.Press("Language/English");
  EXPECT_EQ(s.h.SettingString(GameSettings::kLanguage), "en");
  EXPECT_EQ(s.Shown("Title"), "Settings");
  EXPECT_EQ(Lang::Text("Campaign"), "Campaign");
}

TEST(SettingsScene, VolumesStepAndStayWithinRange) {
  SettingsScreen s;
  s.Press("Music/Down");
  s.Press("Music/Down");
  EXPECT_EQ(s.h.SettingInt(GameSettings::kMusicVolume), 50);
  EXPECT_EQ(s.Shown("Music/Value"), "50");
  s.Press("Effects/Up");
  EXPECT_EQ(s.h.SettingInt(GameSettings::kEffectsVolume), 100) << "100 is the most";
  for (int i = 0; i < 12; ++i) s.Press("Effects/Down");
  EXPECT_EQ(s.h.SettingInt(GameSettings::kEffectsVolume), 0) << "0 is the least";
  EXPECT_EQ(s.Shown("Effects/Value"), "0");
  ASSERT_FALSE(s.spy.volumes.empty());
  EXPECT_EQ(s.spy.volumes.back(), std::make_pair(50, 0));
  // A stored value between the steps steps to the next multiple.
  engine::Settings::SetInt(GameSettings::kMusicVolume, 47);
  s.Press("Music/Up");
  EXPECT_EQ(s.h.SettingInt(GameSettings::kMusicVolume), 50);
  engine::Settings::SetInt(GameSettings::kMusicVolume, 47);
  s.Press("Music/Down");
  EXPECT_EQ(s.h.SettingInt(GameSettings::kMusicVolume), 40);
}

// The window's own size is what the screen shows and steps from (a window
// opened with --size, or scaled down to its display, differs from the
// stored one); the size just chosen shows at once, before the window has
// followed; fullscreen or a host without a window shows the stored size.
TEST(SettingsScene, WindowSizeShownIsTheWindowsOwn) {
  const struct {
    std::pair<int, int> window;
    const char* shown;
    const char* afterLarger;
  } cases[] = {
      {{1600, 900}, "1600x900", "1920x1080"},
      {{1000, 700}, "1000x700", "960x540"},  // not on the list: its first
      {{0, 0}, "1280x720", "1600x900"},      // fullscreen: the stored size
  };
  for (const auto& c : cases) {
    SettingsScreen s;
    std::pair<int, int> window = c.window;
    GameSettings::host().currentWindowSize = [&window] { return window; };
    s.h.TapWidget(std::string(kPanel) + "/Box/Close");
    s.h.Frame();
    s.h.TapWidget("Canvas/Menu/Settings");
    s.h.Frame();
    EXPECT_EQ(s.Shown("Window/Value"), c.shown);
    s.Press("Window/Larger");
    EXPECT_EQ(s.h.SettingString(GameSettings::kWindowSize), c.afterLarger);
    EXPECT_EQ(s.Shown("Window/Value"), c.afterLarger) << "the chosen size, though the window has not followed yet";
    s.Press("Window/Larger");
    s.Press("Window/Smaller");
    EXPECT_EQ(s.h.SettingString(GameSettings::kWindowSize), c.afterLarger) << "steps from the size chosen";
    GameSettings::host().currentWindowSize = nullptr;
  }
}

TEST(SettingsScene, FullscreenWindowSizeAndQualityAreStoredAndApplied) {
  SettingsScreen s;
  s.Press("Fullscreen/Toggle");
  EXPECT_EQ(s.h.SettingInt(GameSettings::kFullscreen), 1);
  EXPECT_EQ(s.Shown("Fullscreen/Toggle"), "On");
  s.Press("Fullscreen/Toggle");
  EXPECT_EQ(s.h.SettingInt(GameSettings::kFullscreen), 0);

  const auto& sizes = GameSettings::WindowSizes();
  s.Press("Window/Larger");
  EXPECT_EQ(s.h.SettingString(GameSettings::kWindowSize), "1600x900");
  EXPECT_EQ(s.Shown("Window/Value"), "1600x900");
  s.Press("Window/Smaller");
  s.Press("Window/Smaller");
  EXPECT_EQ(s.h.SettingString(GameSettings::kWindowSize), "960x540");
  s.Press("Window/Smaller");
  EXPECT_EQ(s.h.SettingString(GameSettings::kWindowSize),
            GameSettings::SizeText(sizes.back().first, sizes.back().second))
      << "the list wraps round";
  EXPECT_EQ(s.spy.sizes.size(), 4u);
  EXPECT_EQ(s.spy.sizes.front(), std::make_pair(1600, 900));

  for (const char* q : {"Low", "Medium", "High"}) {
    s.Press(std::string("Quality/") + q);
    std::string lower = q;
    lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
    EXPECT_EQ(s.h.SettingString(GameSettings::kGraphicsQuality), lower);
    EXPECT_EQ(s.spy.qualities.back(), lower);
  }
}

// A bad stored value: the default, one warning naming the key, the store
// not rewritten.
TEST(SettingsScene, BadStoredValuesReadAsTheDefaultsWithAWarning) {
  using Stored = std::variant<int, std::string>;
  struct Row {
    const char* key;
    Stored stored;
    const char* warning;
  };
  const Row rows[] = {
      {GameSettings::kMusicVolume, 250, "settings: music_volume holds 250, not a volume from 0 to 100; using 70"},
      {GameSettings::kMusicVolume, -1, "settings: music_volume holds -1, not a volume from 0 to 100; using 70"},
      {GameSettings::kEffectsVolume, std::string("loud"),
       "settings: effects_volume holds the text 'loud', not a volume from 0 to 100; using 100"},
      {GameSettings::kFullscreen, 2, "settings: fullscreen holds 2, not 0 or 1; using 0"},
      {GameSettings::kFullscreen, std::string("yes"), "settings: fullscreen holds the text 'yes', not 0 or 1; using 0"},
      {GameSettings::kWindowSize, std::string("huge"),
       "settings: window_size holds 'huge', not a size WIDTHxHEIGHT, each from 64 to 8192; using 1280x720"},
      {GameSettings::kWindowSize, std::string("-5x100"),
       "settings: window_size holds '-5x100', not a size WIDTHxHEIGHT, each from 64 to 8192; using 1280x720"},
      {GameSettings::kWindowSize, 1280,
       "settings: window_size holds the number 1280, not a size WIDTHxHEIGHT; using 1280x720"},
      {GameSettings::kGraphicsQuality, std::string("ultra"),
       "settings: graphics_quality holds 'ultra', not low, medium or high; using the renderer's choice"},
      {GameSettings::kGraphicsQuality, 3, "settings: graphics_quality holds the number 3, not low, medium or high; using the renderer's choice"},
      {GameSettings::kLanguage, std::string("fr"),
       "settings: language holds 'fr', not a language code the game has (en or ko); using English"},
      {GameSettings::kLanguage, 7,
       "settings: language holds the number 7, not a language code (en or ko); using the session's language"},
  };
  for (const Row& row : rows) {
    SceneHarness h;
    if (const int* n = std::get_if<int>(&row.stored)) {
      engine::Settings::SetInt(row.key, *n);
    } else {
      engine::Settings::SetString(row.key, std::get<std::string>(row.stored));
    }
    h.log().Clear();
    const GameOptions o = GameSettings::Load();
    const GameOptions defaults;
    EXPECT_EQ(o.musicVolume, defaults.musicVolume) << row.key;
    EXPECT_EQ(o.effectsVolume, defaults.effectsVolume) << row.key;
    EXPECT_EQ(o.fullscreen, defaults.fullscreen) << row.key;
    EXPECT_EQ(o.windowWidth, defaults.windowWidth) << row.key;
    EXPECT_EQ(o.windowHeight, defaults.windowHeight) << row.key;
    EXPECT_EQ(o.graphicsQuality, defaults.graphicsQuality) << row.key;
    EXPECT_TRUE(o.language.empty() || o.language == "en") << row.key;
    int said = 0;
    for (const engine::LogLine& line : h.log().lines()) said += line.text == row.warning ? 1 : 0;
    EXPECT_EQ(said, 1) << row.warning << "\n" << h.log().Dump();
    EXPECT_TRUE(h.log().Has(engine::LogLevel::Warning, row.warning)) << h.log().Dump();
    // The screen shows the defaults and leaves the stored value alone.
    h.Load("Settings");
    h.Frame();
    EXPECT_EQ(h.Text(std::string(kPanel) + "/Box/Music/Value"), "70") << row.key;
    if (const int* n = std::get_if<int>(&row.stored)) {
      EXPECT_EQ(h.SettingInt(row.key, *n + 1), *n) << row.key;
    } else {
      EXPECT_EQ(h.SettingString(row.key), std::get<std::string>(row.stored)) << row.key;
    }
  }
}

TEST(SettingsScene, StoredOptionsApplyAtStartUp) {
  SceneHarness h;
  HostSpy spy;
  engine::Settings::SetString(GameSettings::kLanguage, "ko");
  engine::Settings::SetInt(GameSettings::kMusicVolume, 30);
  engine::Settings::SetInt(GameSettings::kEffectsVolume, 60);
  engine::Settings::SetString(GameSettings::kGraphicsQuality, "low");
  engine::Settings::SetString(GameSettings::kWindowSize, "800x600");
  GameSettings::ApplyStartup();
  EXPECT_EQ(engine::Application::systemLanguage(), engine::SystemLanguage::Korean);
  ASSERT_EQ(spy.volumes.size(), 1u);
  EXPECT_EQ(spy.volumes[0], std::make_pair(30, 60));
  EXPECT_EQ(spy.qualities, std::vector<std::string>{"low"});
  const GameOptions o = GameSettings::Load();
  EXPECT_EQ(o.windowWidth, 800);
  EXPECT_EQ(o.windowHeight, 600);
  h.Load("Home");
  EXPECT_EQ(h.Text("Canvas/Menu/Level"), "캠페인");
  engine::Application::SetSystemLanguage(engine::SystemLanguage::English);
}

TEST(SettingsScene, NoStoredLanguageFollowsTheSession) {
  HarnessOptions korean;
  korean.language = engine::SystemLanguage::Korean;
  SceneHarness h(korean);
  GameSettings::ApplyStartup();
  EXPECT_EQ(engine::Application::systemLanguage(), engine::SystemLanguage::Korean);
  EXPECT_FALSE(engine::Settings::HasKey(GameSettings::kLanguage));
  engine::Application::SetSystemLanguage(engine::SystemLanguage::English);
}

TEST(SettingsScene, ALanguageTheTableLacksGivesEnglish) {
  // A table with an English column only.
  TempDir assets;
  const std::string data = (assets.path() / "Data").string();
  std::filesystem::create_directories(data);
  std::ofstream(data + "/lang.txt") << "Key\tEnglish\nSettings\tSettings\n";
  HarnessOptions options;
  options.assetRoot = assets.path().string();
  SceneHarness h(options);
  engine::Settings::SetString(GameSettings::kLanguage, "ko");
  GameSettings::ApplyStartup();
  EXPECT_EQ(engine::Application::systemLanguage(), engine::SystemLanguage::English);
  EXPECT_TRUE(h.log().Has(engine::LogLevel::Warning, "settings: the language table has no Korean column; using English"))
      << h.log().Dump();
  EXPECT_EQ(h.SettingString(GameSettings::kLanguage), "ko") << "the stored choice stays";
}

TEST(SettingsScene, EscapeInBattleOpensTheSettingsAndHoldsTheGame) {
  HarnessOptions options;
  options.frameSeconds = 0.2;
  SceneHarness h(options);
  ASSERT_TRUE(Initializer::TryInit());
  content::NextGameLaunch() = {};
  SetCustomMatch(Units(game::UID::U_Rifle, 3, -1500), Units(game::UID::G_Rifle, 3, -1500));
  h.Load("Game");
  h.Frames(20);
  const auto escape = [&] {
    h.platform().input().Key(engine::Key::Escape);
    h.platform().RunScript(1);
  };
  EXPECT_EQ(h.Find("SettingsCanvas/Settings"), nullptr);
  escape();
  ASSERT_NE(h.Find("SettingsCanvas/Settings"), nullptr);
  EXPECT_EQ(engine::Time::timeScale(), 0);
  GameManager* manager = GameManager::Instance();
  ASSERT_NE(manager, nullptr);
  ASSERT_FALSE(manager->outcome().has_value());
  const int32_t frame = game::GameLogic::Frame();
  h.Frames(10);
  EXPECT_EQ(game::GameLogic::Frame(), frame) << "no simulation frame while the settings show";
  h.TapWidget("SettingsCanvas/Settings/Box/Music/Down");
  EXPECT_EQ(h.SettingInt(GameSettings::kMusicVolume), 60);
  escape();
  EXPECT_EQ(h.Find("SettingsCanvas/Settings"), nullptr);
  EXPECT_EQ(engine::Time::timeScale(), 1);
  h.Frames(10);
  EXPECT_GT(game::GameLogic::Frame(), frame);
  // Paused by Space, Escape resumes (as the pause banner says) rather than
  // opening the settings.
  h.platform().input().Key(engine::Key::Space);
  h.platform().RunScript(1);
  EXPECT_EQ(engine::Time::timeScale(), 0);
  escape();
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_EQ(h.Find("SettingsCanvas/Settings"), nullptr);
  // Close does what Escape does.
  escape();
  h.TapWidget("SettingsCanvas/Settings/Box/Close");
  EXPECT_EQ(h.Find("SettingsCanvas/Settings"), nullptr);
  EXPECT_EQ(engine::Time::timeScale(), 1);
  content::NextGameLaunch() = {};
  engine::Time::SetTimeScale(1);
}

}  // namespace
