// The Replays screen and the battles it lists: saved battles named after
// level, date and result, listed newest first with level, armies, result and
// length; a damaged file or one of another version listed as unreadable and
// never played; Play fights the battle again in the battle scene; Delete
// asks once, then removes the file; Chart draws the army values and says
// whether the battle still keeps to its record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "content/scenes/game_scene.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "game/stat.h"
#include "match/battle_file.h"
#include "match/game_manager.h"
#include "match/headless_match.h"
#include "match/replay_library.h"
#include "match/replays_screen.h"
#include "match/value_chart.h"
#include "progress/initializer.h"
#include "scene_harness.h"
#include "temp_dir.h"
#include "custom_match.h"

namespace {

namespace fs = std::filesystem;
using game::SIDE;
using game::UID;

BattleRecord Record(GAME_MODE mode, int level, const std::vector<UnitInfo>& down, const std::vector<UnitInfo>& up) {
  PlayerInfo d;
  PlayerInfo u;
  d.Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "DOWN", PlayerInfo::DUMMY_ELO, game::NATION::USA, down);
  u.Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "UP", PlayerInfo::DUMMY_ELO, game::NATION::GER, up);
  BattleRecorder recorder;
  recorder.Begin(GameManager::BuildVersion(), mode, level, d, u);
  HeadlessOptions options;
  options.afterFrame = [&](int32_t frame) { recorder.AfterFrame(frame); };
  bool ok = false;
  const HeadlessResult r = RunHeadlessMatch(mode, d, u, nullptr, MatchServices{}, options, ok);
  EXPECT_TRUE(ok);
  recorder.End(r.frame, r.winSide);
  BattleRecord record = recorder.record();
  record.finished = r.finished;
  return record;
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Two damaged copies of a good battle file: old.txt from another game
// version and cut.txt stopped halfway.
void WriteOldAndCut(const fs::path& folder, const BattleRecord& good) {
  BattleRecord old = good;
  old.version = "0.0.1-old";
  Write(folder / "old.txt", FormatBattle(old));
  std::string cut = FormatBattle(good);
  cut.resize(cut.size() / 2);
  Write(folder / "cut.txt", cut);
}

struct Replays {
  SceneHarness h;
  TempDir dir;
  fs::path folder;
  explicit Replays(HarnessOptions options = {}) : h(options) {
    EXPECT_TRUE(Initializer::TryInit());
    folder = fs::path(dir.path()) / "replays";
    fs::create_directories(folder);
    ReplaysScreen::FolderOverride() = folder.string();
    content::NextGameLaunch() = {};
  }
  ~Replays() {
    ReplaysScreen::FolderOverride().clear();
    content::NextGameLaunch() = {};
    engine::Time::SetTimeScale(1);
  }
  ReplaysScreen& Screen() { return *h.Find("Canvas")->GetComponent<ReplaysScreen>(); }
  std::string Row(int i) { return h.Text("Canvas/Rows/Row" + std::to_string(i) + "/Text"); }
};

TEST(ReplayLibrary, NamesSayLevelDateAndResult) {
  std::tm when{};
  when.tm_year = 127;
  when.tm_mon = 0;
  when.tm_mday = 3;
  when.tm_hour = 7;
  when.tm_min = 15;
  when.tm_sec = 2;
  const std::time_t t = std::mktime(&when);
  BattleRecord r;
  r.mode = GAME_MODE::LEVEL;
  r.level = 5;
  r.finished = true;
  const struct {
    GAME_MODE mode;
    int level;
    bool finished;
    SIDE winner;
    const char* name;
  } cases[] = {
      {GAME_MODE::LEVEL, 5, true, SIDE::DOWN, "level05-20270103-071502-victory.txt"},
      {GAME_MODE::LEVEL, 40, true, SIDE::UP, "level40-20270103-071502-defeat.txt"},
      {GAME_MODE::LEVEL, 1, true, SIDE::NONE, "level01-20270103-071502-draw.txt"},
      {GAME_MODE::LEVEL, 2, false, SIDE::NONE, "level02-20270103-071502-stopped.txt"},
      {GAME_MODE::CUSTOM, 0, true, SIDE::DOWN, "custom-20270103-071502-lower-wins.txt"},
      {GAME_MODE::CUSTOM, 0, true, SIDE::UP, "custom-20270103-071502-upper-wins.txt"},
  };
  for (const auto& c : cases) {
    r.mode = c.mode;
    r.level = c.level;
    r.finished = c.finished;
    r.winner = c.winner;
    EXPECT_EQ(ReplayFileName(r, t), c.name);
  }
  // Whole seconds to the nearest, as the result's line counts them: one
  // battle reads the same on the result, in the chart and in the list.
  const struct {
    int32_t frames;
    int32_t seconds;
    const char* length;
  } lengths[] = {{0, 0, "0:00"},    {12, 0, "0:00"},    {13, 1, "0:01"},      {312, 12, "0:12"}, {313, 13, "0:13"},
                 {337, 13, "0:13"}, {338, 14, "0:14"}, {25 * 62, 62, "1:02"}, {1487, 59, "0:59"}, {1488, 60, "1:00"},
                 {-5, 0, "0:00"}};
  for (const auto& l : lengths) {
    EXPECT_EQ(BattleSeconds(l.frames), l.seconds) << l.frames;
    EXPECT_EQ(BattleLength(l.frames), l.length) << l.frames;
  }
}

TEST(ReplaysScene, ListsReadableBattlesAndRefusesDamagedOnes) {
  Replays r;
  const BattleRecord level = Record(GAME_MODE::LEVEL, 3, Units(UID::U_Rifle, 4, -2500), Units(UID::G_Rifle, 2, -2500));
  Write(r.folder / "level03-20270101-100000-victory.txt", FormatBattle(level));
  WriteOldAndCut(r.folder, level);
  Write(r.folder / "notes.md", "not listed");
  r.h.Load("Replays");
  r.h.Frame();
  const std::vector<ReplayEntry>& entries = r.Screen().entries();
  ASSERT_EQ(entries.size(), 3u);
  int readable = 0;
  for (int i = 0; i < 3; ++i) {
    const ReplayEntry& e = entries[static_cast<size_t>(i)];
    const std::string shown = r.Row(i);
    const std::string base = "Canvas/Rows/Row" + std::to_string(i);
    if (e.record) {
      ++readable;
      EXPECT_EQ(shown, "Level 3 - USA 4 vs GER 2 - " + std::string(level.winner == SIDE::DOWN ? "victory" : "defeat") +
                           " - " + BattleLength(level.endFrame));
      EXPECT_NE(r.h.Find(base + "/Play"), nullptr);
    } else {
      EXPECT_EQ(shown.rfind("unreadable: " + e.name + ":", 0), 0u) << shown;
      EXPECT_EQ(r.h.Find(base + "/Play"), nullptr) << "never opened as a battle: " << e.name;
      EXPECT_EQ(r.h.Find(base + "/Chart"), nullptr);
      EXPECT_NE(r.h.Find(base + "/Delete"), nullptr);
    }
    if (e.name == "old.txt") {
      EXPECT_NE(shown.find("game version '0.0.1-old'"), std::string::npos) << shown;
    }
  }
  EXPECT_EQ(readable, 1);
}

TEST(ReplaysScene, UnreadableFilesSayWhyInThePlayersLanguage) {
  HarnessOptions korean;
  korean.language = engine::SystemLanguage::Korean;
  Replays r(korean);
  const BattleRecord level = Record(GAME_MODE::LEVEL, 3, Units(UID::U_Rifle, 2, -2500), Units(UID::G_Rifle, 2, -2500));
  WriteOldAndCut(r.folder, level);
  Write(r.folder / "big.txt", std::string(MAX_REPLAY_BYTES + 1, 'x'));
  r.h.Load("Replays");
  r.h.Frame();
  const std::vector<ReplayEntry>& entries = r.Screen().entries();
  ASSERT_EQ(entries.size(), 3u);
  const std::string version = GameManager::BuildVersion();
  for (int i = 0; i < 3; ++i) {
    const ReplayEntry& e = entries[static_cast<size_t>(i)];
    ASSERT_EQ(e.record, nullptr) << e.name;
    const std::string expected =
        e.name == "old.txt"
            ? "읽을 수 없음: old.txt: 게임 버전 '0.0.1-old'에서 저장되었고 이 게임은 버전 " + version +
                  "이라 다시 재생할 수 없습니다"
        : e.name == "cut.txt" ? "읽을 수 없음: cut.txt: 손상되었거나 전투 파일이 아닙니다"
                              : "읽을 수 없음: big.txt: 전투 파일이라기엔 너무 큽니다";
    EXPECT_EQ(r.Row(i), expected);
    // The English reason, with the parser's detail, goes to the log.
    EXPECT_TRUE(r.h.log().Has("replays: unreadable " + e.reason)) << e.reason;
  }
}

// A battle's line names the nations and "vs" in the player's language.
TEST(ReplaysScene, ABattlesLineIsInThePlayersLanguage) {
  const struct {
    engine::SystemLanguage language;
    std::vector<std::string> shown;
    std::vector<std::string> notShown;
  } cases[] = {
      {engine::SystemLanguage::English, {"Level 4 - ", "USA 2 vs GER 3"}, {"미국", "독일"}},
      {engine::SystemLanguage::Korean, {"레벨 4", "미국 2 대 독일 3"}, {"USA", "GER", " vs "}},
  };
  for (const auto& c : cases) {
    HarnessOptions options;
    options.language = c.language;
    Replays r(options);
    const BattleRecord level = Record(GAME_MODE::LEVEL, 4, Units(UID::U_Rifle, 2, -2500), Units(UID::G_Rifle, 3, -2500));
    Write(r.folder / "level04.txt", FormatBattle(level));
    r.h.Load("Replays");
    r.h.Frame();
    ASSERT_EQ(r.Screen().entries().size(), 1u);
    const std::string row = r.Row(0);
    for (const std::string& part : c.shown) EXPECT_NE(row.find(part), std::string::npos) << row;
    for (const std::string& part : c.notShown) EXPECT_EQ(row.find(part), std::string::npos) << row;
  }
}

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
  return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.x + inner.width <= outer.x + outer.width + 0.5f &&
         inner.y + inner.height <= outer.y + outer.height + 0.5f;
}

// The list read in both window shapes: every text on screen at least the
// shape's size in pixels, every row and button on screen, a row's text clear
// of its buttons, the chart clear of the list and the page buttons.
TEST(ReplaysScene, ReadableWideAndUpright) {
  const struct {
    int width;
    int height;
    float smallestText;
  } shapes[] = {{1280, 720, 16}, {720, 1280, 20}, {1080, 1920, 30}, {1280, 720, 16}};
  for (const auto& shape : shapes) {
    const std::string where = std::to_string(shape.width) + "x" + std::to_string(shape.height);
    HarnessOptions options;
    options.width = shape.width;
    options.height = shape.height;
    Replays r(options);
    const BattleRecord level = Record(GAME_MODE::LEVEL, 7, Units(UID::U_Rifle, 2, -2500), Units(UID::G_Rifle, 1, -2500));
    for (int i = 0; i < 3; ++i) Write(r.folder / ("level0" + std::to_string(i + 1) + ".txt"), FormatBattle(level));
    Write(r.folder / "broken.txt", "not a battle");
    r.h.Load("Replays");
    r.h.Frames(2);
    // The broken file may be listed first (newest) or last (same time,
    // by name): the chart of the first readable row.
    ASSERT_EQ(r.Screen().entries().size(), 4u);
    const int readableRow = r.Screen().entries()[0].record ? 0 : 1;
    r.h.TapWidget("Canvas/Rows/Row" + std::to_string(readableRow) + "/Chart");
    r.h.Frames(2);
    ASSERT_TRUE(r.h.Find("Canvas/Chart")) << where;
    const engine::Rect screen{0, 0, static_cast<float>(shape.width), static_cast<float>(shape.height)};
    const auto rect = [&](const std::string& path) {
      engine::GameObject* o = r.h.Find(path);
      EXPECT_NE(o, nullptr) << where << ": " << path;
      auto* t = o ? o->GetComponent<engine::RectTransform>() : nullptr;
      return t ? t->GetScreenRect() : engine::Rect{};
    };
    int texts = 0;
    for (engine::Text* text : engine::GameObject::FindObjectsOfType<engine::Text>()) {
      if (!text->isActiveAndEnabled() || text->text.empty()) continue;
      const engine::Canvas* canvas = engine::Canvas::Of(text->gameObject());
      ASSERT_NE(canvas, nullptr);
      EXPECT_GE(text->fontSize * canvas->scaleFactor(), shape.smallestText) << where << ": " << text->text;
      ++texts;
    }
    EXPECT_GE(texts, 4 * 2 + 5) << where << ": the rows, their buttons, the title, pages and status";
    for (int i = 0; i < 4; ++i) {
      const std::string row = "Canvas/Rows/Row" + std::to_string(i);
      EXPECT_TRUE(Inside(rect(row), screen)) << where << ": " << row;
      const bool readable = r.Screen().entries()[static_cast<size_t>(i)].record != nullptr;
      for (const char* button : {"Play", "Chart", "Delete"}) {
        if (!readable && std::string(button) != "Delete") continue;
        EXPECT_TRUE(Inside(rect(row + "/" + button), rect(row))) << where << ": " << row << "/" << button;
        EXPECT_FALSE(Overlap(rect(row + "/" + button), rect(row + "/Text"))) << where << ": " << row << "/" << button;
      }
    }
    EXPECT_TRUE(Inside(rect("Canvas/Chart"), screen)) << where;
    for (const char* other : {"Canvas/Rows", "Canvas/Previous", "Canvas/Next", "Canvas/Status"}) {
      EXPECT_FALSE(Overlap(rect("Canvas/Chart"), rect(other))) << where << ": the chart over " << other;
    }
  }
}

TEST(ReplaysScene, DeleteAsksOnceThenRemovesTheFile) {
  Replays r;
  const BattleRecord level = Record(GAME_MODE::LEVEL, 1, Units(UID::U_Rifle, 2, -2500), Units(UID::G_Rifle, 2, -2500));
  Write(r.folder / "a.txt", FormatBattle(level));
  r.h.Load("Replays");
  r.h.Frame();
  r.h.TapWidget("Canvas/Rows/Row0/Delete");
  EXPECT_EQ(r.h.Text("Canvas/Rows/Row0/Delete"), "Sure?");
  EXPECT_TRUE(fs::exists(r.folder / "a.txt"));
  r.h.TapWidget("Canvas/Rows/Row0/Delete");
  EXPECT_FALSE(fs::exists(r.folder / "a.txt"));
  EXPECT_EQ(r.h.Text("Canvas/Status"), "Deleted a.txt");
  EXPECT_EQ(r.h.Find("Canvas/Rows/Row0"), nullptr);
  EXPECT_NE(r.h.Find("Canvas/Empty"), nullptr);
}

TEST(ReplaysScene, ChartAndPlayFightTheSavedBattleAgain) {
  Replays r;
  const BattleRecord custom =
      Record(GAME_MODE::CUSTOM, 0, Units(UID::U_Rifle, 5, -2500), Units(UID::G_MG, 3, -2500));
  Write(r.folder / "custom.txt", FormatBattle(custom));
  BattleRecord tampered = custom;
  ASSERT_FALSE(tampered.hashes.empty());
  tampered.hashes[0] ^= 1;
  Write(r.folder / "tampered.txt", FormatBattle(tampered));
  r.h.Load("Replays");
  r.h.Frame();
  const std::vector<ReplayEntry>& entries = r.Screen().entries();
  ASSERT_EQ(entries.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    r.h.TapWidget("Canvas/Rows/Row" + std::to_string(i) + "/Chart");
    const std::string status = r.h.Text("Canvas/Status");
    const bool isTampered = entries[static_cast<size_t>(i)].name == "tampered.txt";
    EXPECT_EQ(status, isTampered ? "Out of sync at frame 100: this version fights it differently"
                                 : "Still the same battle: this version fights it as it was saved");
    ASSERT_NE(r.h.Find("Canvas/Chart"), nullptr);
    EXPECT_FALSE(r.h.Find("Canvas/Chart")->GetComponent<ValueChart>()->caption().empty());
  }

  const int row = entries[0].name == "custom.txt" ? 0 : 1;
  r.h.TapWidget("Canvas/Rows/Row" + std::to_string(row) + "/Play");
  r.h.Frame();
  ASSERT_EQ(r.h.activeScene(), "Game");
  GameManager* manager = GameManager::Instance();
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(manager->replay, nullptr);
  engine::Time::SetTimeScale(8);
  ASSERT_TRUE(r.h.platform().RunUntil([&] { return manager->outcome().has_value(); }, 8000));
  EXPECT_EQ(manager->outcome()->frame, custom.endFrame);
  EXPECT_EQ(manager->outcome()->hash, custom.endHash);
  EXPECT_TRUE(manager->replayCheck().inSync);
  EXPECT_EQ(r.h.Text("Canvas/Overlay/Replay"), "Replay: in sync");
}

TEST(ReplaysScene, LeaveAndHomeAfterAReplayGoBackToTheReplays) {
  Replays r;
  const BattleRecord level = Record(GAME_MODE::LEVEL, 2, Units(UID::U_Rifle, 3, -2500), Units(UID::G_Rifle, 1, -2500));
  Write(r.folder / "level.txt", FormatBattle(level));
  for (const bool toTheEnd : {false, true}) {
    const std::string where = toTheEnd ? "Home on the result" : "Leave during the battle";
    r.h.Load("Replays");
    r.h.Frame();
    r.h.TapWidget("Canvas/Rows/Row0/Play");
    r.h.Frame();
    ASSERT_EQ(r.h.activeScene(), "Game") << where;
    GameManager* manager = GameManager::Instance();
    ASSERT_NE(manager, nullptr);
    if (toTheEnd) {
      engine::Time::SetTimeScale(8);
      ASSERT_TRUE(r.h.platform().RunUntil([&] { return r.h.Find("Canvas/WinPopup(Clone)/Buttons/Home") != nullptr; },
                                          8000));
      engine::Time::SetTimeScale(1);
      r.h.Frame();
      EXPECT_EQ(r.h.Text("Canvas/WinPopup(Clone)/Buttons/Home"), "Replays");
      r.h.TapWidget("Canvas/WinPopup(Clone)/Buttons/Home");
    } else {
      r.h.TapWidget("Canvas/Overlay/LobbyButton");
    }
    r.h.Frames(2);
    EXPECT_EQ(r.h.activeScene(), "Replays") << where;
    EXPECT_EQ(r.Row(0).rfind("Level 2 - ", 0), 0u) << where;
  }
  // Nothing else carries the way back: a battle launched afresh goes Home.
  EXPECT_EQ(content::NextGameLaunch().backScene, "Replays");
  content::NextGameLaunch() = {};
  MatchInfo::Setting(GAME_MODE::REPLAY, SIDE::DOWN);
  content::NextGameLaunch().replay = std::make_shared<BattleRecord>(level);
  FillPlayers(level, MatchInfo::Down(), MatchInfo::Up());
  r.h.Load("Game");
  r.h.TapWidget("Canvas/Overlay/LobbyButton");
  r.h.Frames(2);
  EXPECT_EQ(r.h.activeScene(), "Home");
}

TEST(ReplaysScene, SaveBattleWritesIntoTheReplaysFolderUnderItsName) {
  Replays r;
  MatchInfo::Down().Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "DOWN", PlayerInfo::DUMMY_ELO, game::NATION::USA,
                         Units(UID::U_Rifle, 3, -2500));
  MatchInfo::Up().Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "UP", PlayerInfo::DUMMY_ELO, game::NATION::GER,
                       Units(UID::G_Rifle, 1, -2500));
  MatchInfo::Setting(GAME_MODE::CUSTOM, SIDE::DOWN);
  content::NextGameLaunch().battleFolder = r.folder.string();
  r.h.Load("Game");
  GameManager* manager = GameManager::Instance();
  engine::Time::SetTimeScale(8);
  ASSERT_TRUE(r.h.platform().RunUntil([&] { return manager->outcome().has_value(); }, 8000));
  r.h.RunFor(3);
  r.h.TapWidget("Canvas/WinPopup(Clone)/Buttons/Save");
  r.h.TapWidget("Canvas/WinPopup(Clone)/Buttons/Save");
  const std::vector<ReplayEntry> listed = ListReplays(r.folder.string(), GameManager::BuildVersion());
  ASSERT_EQ(listed.size(), 2u) << "a second save in the same second keeps both";
  for (const ReplayEntry& e : listed) {
    EXPECT_EQ(e.name.rfind("custom-", 0), 0u) << e.name;
    EXPECT_NE(e.name.find(manager->WinSide() == SIDE::DOWN ? "-lower-wins" : "-upper-wins"), std::string::npos)
        << e.name;
    ASSERT_NE(e.record, nullptr) << e.reason;
    EXPECT_EQ(e.record->endHash, manager->outcome()->hash);
  }
}

}  // namespace
