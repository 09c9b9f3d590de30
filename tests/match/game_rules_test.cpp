/*
 * Plays matches through MatchDriver and checks the rules around the simulation: deployment, the
 * countdown, winning, unlocking levels and refusal to start. The fixture loads a table of three
 * kinds and hands the driver fakes that write down what they are told. StartMatch places the
 * armies, the first 75 steps are the countdown, and from the 76th on each step simulates one
 * frame. GameLogic and the balance table are global, so tests read units straight from GameLogic,
 * and starting another match replaces them.
 */
#include "match/game_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/base_unit.h"
#include "game/game_logic.h"
#include "game/stat.h"
#include "match/headless_match.h"
#include "match/match_driver.h"
#include "match/rand_seed.h"

namespace {

using game::GameLogic;
using game::NATION;
using game::SIDE;
using game::UID;

// A machine gunner that kills with one point-blank burst, so that battles in
// these tests are short and do not move when the shipped table is retuned.
game::Props Gunner(UID uid) {
  game::Props p;
  p._uid = uid;
  p._type = game::UNIT_TYPE::H;
  p._attackType = game::ATTACK_TYPE::G;
  p._width = 50;
  p._hp = 100;
  // Equal to the hp, so a single hit is enough to kill.
  p._damage = 100;
  p._speed = 5;
  p._rotateSpeed = 1500;
  p._maxRange = 1200;
  p._attackCoolFrame = 1;
  p._multiFireSize = 1;
  p._weight = 1;
  p._firePosX = 30;
  p._muzzleVelocity = 150;
  p._accuracy = 100;
  p._physics = true;
  p._deploy = UID::GunProjectile;
  p._tier = game::TIER::S;
  return p;
}

void LoadTestTable() {
  // The gunners fire this kind, so the table needs a record for it as well.
  game::Props bullet;
  bullet._uid = UID::GunProjectile;
  bullet._type = game::UNIT_TYPE::A;
  game::stat::Stats stats;
  for (const game::Props& p : {Gunner(UID::U_MG), Gunner(UID::G_MG), bullet}) {
    stats.stats.push_back(game::stat::Stat::FromProps(p));
  }
  game::ByteWriter writer;
  stats.Pack(writer);
  // Goes through the packed format because LoadData takes bytes, not Props.
  ASSERT_TRUE(game::Stat::LoadData(writer.Bytes()));
}

// Keeps each call in order instead of only the last value, so tests can also detect a call that
// came twice.
struct FakeScreen final : IBattleScreen {
  std::vector<std::string> messages;
  int hides = 0;
  std::vector<std::pair<NATION, NATION>> nations;
  std::vector<std::pair<int, int>> scores;
  std::vector<std::string> ends;
  void SetNation(NATION down, NATION up) override { nations.emplace_back(down, up); }
  void SetScore(int32_t down, int32_t up) override { scores.emplace_back(down, up); }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void HideMessage() override { ++hides; }
  void End(const std::string& text) override { ends.push_back(text); }
};

struct FakePopup final : IResultPopup {
  int opened = 0;
  void OpenPopup() override { ++opened; }
};

struct FakeProgress final : IProgressStore {
  int current = 1;
  int last = 1;
  std::vector<int> setLast;
  int32_t GetCurrentLevel() override { return current; }
  int32_t GetLastLevel() override { return last; }
  // Only notes the request and leaves last as it is, so the level a test has set stays in force.
  void SetLastLevel(int32_t level) override { setLast.push_back(level); }
};

struct FakeSound final : ISoundManager {
  int inits = 0;
  int updates = 0;
  int finishes = 0;
  void Init() override { ++inits; }
  void Update() override { ++updates; }
  void Finish() override { ++finishes; }
};

// Only the nation and the units matter to these tests; the other values mark a computer player.
PlayerInfo Player(NATION nation, std::vector<UnitInfo> units) {
  PlayerInfo p;
  p.Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "ai", PlayerInfo::DUMMY_ELO, nation, units);
  return p;
}

class GameRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadTestTable();
    // The services hold plain pointers to members of the fixture. A test may therefore reset a
    // fake by assigning a new value to it, since its address stays the same.
    services.screen = &screen;
    services.popup = &popup;
    services.progress = &progress;
    services.sound = &sound;
  }

  // Scene start of the driver, with logged errors collected.
  bool StartMatch(GAME_MODE mode) {
    // Each start gets a new driver, while log keeps growing until a test clears it.
    driver = std::make_unique<MatchDriver>(services, [this](const std::string& line) { log.push_back(line); });
    return driver->Setup(mode, down, up, nullptr);
  }
  // The countdown uses up steps too: Steps(76) leaves the simulation at frame 1.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) driver->Step();
  }

  FakeScreen screen;
  FakePopup popup;
  FakeProgress progress;
  FakeSound sound;
  MatchServices services;
  std::vector<std::string> log;
  PlayerInfo down = Player(NATION::USA, {});
  PlayerInfo up = Player(NATION::GER, {});
  // Members are destroyed in reverse order, so being last makes the driver go before the fakes and
  // the log it refers to.
  std::unique_ptr<MatchDriver> driver;
};

// Ids show the order of creation: down 1, up 2, down 3, and once the upper army is used up, down
// 4. Changing that order changes the ids.
TEST_F(GameRulesTest, ArmiesAlternateDownUpAndUpIsMirrored) {
  down = Player(NATION::USA, {UnitInfo(UID::U_MG, d2::Vector(-1000, -2000)),
                              UnitInfo(UID::U_MG, d2::Vector(0, -2000)),
                              UnitInfo(UID::U_MG, d2::Vector(1000, -2000))});
  up = Player(NATION::GER, {UnitInfo(UID::G_MG, d2::Vector(300, -1200))});
  ASSERT_TRUE(StartMatch(GAME_MODE::LEVEL));
  const auto& downs = GameLogic::GetUnitList(SIDE::DOWN);
  const auto& ups = GameLogic::GetUnitList(SIDE::UP);
  ASSERT_EQ(downs.size(), 3u);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(downs[0]->Id(), 1);
  EXPECT_EQ(ups[0]->Id(), 2);
  EXPECT_EQ(downs[1]->Id(), 3);
  EXPECT_EQ(downs[2]->Id(), 4);
  // The upper army is turned by half a circle about the origin: (300, -1200) becomes (-300, 1200).
  // Both signs change, not only that of y.
  EXPECT_EQ(ups[0]->_pos._x, -300);
  EXPECT_EQ(ups[0]->_pos._y, 1200);
  EXPECT_EQ(downs[2]->_pos._x, 1000);
  EXPECT_EQ(downs[2]->_pos._y, -2000);
  for (const auto* unit : downs) EXPECT_EQ(unit->State(), game::STATE::STOP);
  ASSERT_EQ(screen.nations.size(), 1u);
  EXPECT_EQ(screen.nations[0], std::make_pair(NATION::USA, NATION::GER));
  ASSERT_EQ(screen.scores.size(), 1u);
  // Setup itself sends the first score, before any step has run.
  EXPECT_EQ(screen.scores[0], std::make_pair(3, 1));
  EXPECT_EQ(sound.inits, 1);
}

TEST_F(GameRulesTest, IntroCountsDownSeventyFiveStepsWithoutSimulating) {
  down = Player(NATION::USA, {UnitInfo(UID::U_MG, d2::Vector(0, -3000))});
  up = Player(NATION::GER, {UnitInfo(UID::G_MG, d2::Vector(0, -3000))});
  ASSERT_TRUE(StartMatch(GAME_MODE::LEVEL));
  // One step short of the full countdown, to show that nothing moves or is hidden before the last
  // one.
  Steps(74);
  EXPECT_EQ(GameLogic::Frame(), 0);
  EXPECT_EQ(screen.hides, 0);
  EXPECT_EQ(GameLogic::GetUnitList(SIDE::DOWN)[0]->State(), game::STATE::STOP);
  Steps(1);
  ASSERT_EQ(screen.messages.size(), 75u);
  for (int step = 1; step <= 75; ++step) {
    // The text is sent anew on each step: steps 1 to 25 show 2, steps 26 to 50 show 1, and 51 to
    // 75 the start text.
    const char* expected = step <= 25 ? "2" : step <= 50 ? "1" : "Start !";
    EXPECT_EQ(screen.messages[step - 1], expected) << "step " << step;
  }
  EXPECT_EQ(screen.hides, 1);
  // The 75th step hides the message and sets the units moving but simulates nothing yet; the first
  // frame belongs to step 76.
  EXPECT_EQ(GameLogic::Frame(), 0);
  EXPECT_EQ(sound.updates, 0);
  // The last countdown step sends every unit into MOVE.
  EXPECT_EQ(GameLogic::GetUnitList(SIDE::DOWN)[0]->State(), game::STATE::MOVE);
  EXPECT_EQ(GameLogic::GetUnitList(SIDE::UP)[0]->State(), game::STATE::MOVE);
  Steps(1);
  EXPECT_EQ(GameLogic::Frame(), 1);
  EXPECT_EQ(sound.updates, 1);
  EXPECT_EQ(screen.messages.size(), 75u);
}

struct EndCase {
  GAME_MODE mode;
  bool downUnits;
  bool upUnits;
  SIDE winner;
  const char* text;
  // Whether the mode leaves a task behind that marks the match as ended.
  bool postsTask;
};

TEST_F(GameRulesTest, EndTextsAndTasksPerModeWhenASideStartsEmpty) {
  // In LEVEL the text speaks for the lower side, so a win of UP reads as a defeat. CUSTOM calls
  // the sides left and right, and the other two modes name them DOWN and UP.
  const EndCase cases[] = {
      {GAME_MODE::LEVEL, true, false, SIDE::DOWN, "胜利", true},
      {GAME_MODE::LEVEL, false, true, SIDE::UP, "失败", true},
      {GAME_MODE::LEVEL, false, false, SIDE::NONE, "DRAW", true},
      {GAME_MODE::CUSTOM, true, false, SIDE::DOWN, "左边胜利", true},
      {GAME_MODE::CUSTOM, false, true, SIDE::UP, "右边胜利", true},
      {GAME_MODE::CUSTOM, false, false, SIDE::NONE, "DRAW", true},
      {GAME_MODE::PVP, true, false, SIDE::DOWN, "DOWN WIN", false},
      {GAME_MODE::PVP, false, true, SIDE::UP, "UP WIN", false},
      {GAME_MODE::REPLAY, false, false, SIDE::NONE, "DRAW", false},
      {GAME_MODE::REPLAY, true, false, SIDE::DOWN, "DOWN WIN", false},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " " + c.text);
    // Clears the records of the previous row, as the counts below are per match.
    screen = FakeScreen();
    popup = FakePopup();
    sound = FakeSound();
    down = Player(NATION::USA, {});
    up = Player(NATION::GER, {});
    if (c.downUnits) down._unitInfos.emplace_back(UID::U_MG, d2::Vector(0, -3000));
    if (c.upUnits) up._unitInfos.emplace_back(UID::G_MG, d2::Vector(0, -3000));
    ASSERT_TRUE(StartMatch(c.mode));
    // An empty side does not end the match during the countdown; the check comes with the first
    // simulated frame.
    Steps(75);
    EXPECT_FALSE(driver->Game()->MatchEnd());
    Steps(1);
    EXPECT_TRUE(driver->Game()->MatchEnd());
    EXPECT_EQ(driver->WinSide(), c.winner);
    EXPECT_EQ(popup.opened, 1);
    ASSERT_EQ(screen.ends.size(), 1u);
    EXPECT_EQ(screen.ends[0], c.text);
    EXPECT_EQ(driver->PendingTasks(), c.postsTask ? 1u : 0u);
    // The end task marks the match ended on the next rendered frame, once.
    EXPECT_FALSE(driver->IsMatchEnd());
    driver->RunTask();
    // Without a posted task, RunTask changes nothing and the match stays open until SetMatchEnd is
    // called.
    EXPECT_EQ(driver->IsMatchEnd(), c.postsTask);
    EXPECT_EQ(sound.finishes, c.postsTask ? 1 : 0);
    driver->SetMatchEnd();
    // Holds for both kinds of mode: where the task has already ended the match, the second
    // SetMatchEnd must not finish the sound again.
    EXPECT_EQ(sound.finishes, 1);
    // The main loop goes on; End is not called again.
    Steps(10);
    EXPECT_EQ(popup.opened, 1);
    EXPECT_EQ(screen.ends.size(), 1u);
    // One deciding frame plus the ten steps just made: the simulation goes on behind the result.
    EXPECT_EQ(GameLogic::Frame(), 11);
  }
}

TEST_F(GameRulesTest, LevelWinUnlocksOnlyFromTheNewestLevel) {
  // Winning at the newest level sets the last level to current + 1, so 7 of 7 gives 8. Replaying
  // level 3 when 7 is open must not write anything, or progress would fall back.
  const struct {
    int current;
    int last;
    std::vector<int> setLast;
  } cases[] = {{1, 1, {2}}, {7, 7, {8}}, {3, 7, {}}, {40, 40, {41}}};
  for (const auto& c : cases) {
    progress = FakeProgress();
    progress.current = c.current;
    progress.last = c.last;
    down = Player(NATION::USA, {UnitInfo(UID::U_MG, d2::Vector(0, -3000))});
    up = Player(NATION::GER, {});
    ASSERT_TRUE(StartMatch(GAME_MODE::LEVEL));
    // 75 countdown steps and the frame that decides, since the upper side has no units.
    Steps(76);
    EXPECT_EQ(progress.setLast, c.setLast) << c.current << "/" << c.last;
  }
  // Losses and draws unlock nothing, nor does a custom win.
  for (GAME_MODE mode : {GAME_MODE::LEVEL, GAME_MODE::CUSTOM}) {
    // The defaults put the player at the newest level, so a win would unlock the next one. The
    // loss and the win that follow share this object.
    progress = FakeProgress();
    down = Player(NATION::USA, {});
    up = Player(NATION::GER, {UnitInfo(UID::G_MG, d2::Vector(0, -3000))});
    ASSERT_TRUE(StartMatch(mode));
    Steps(76);
    down = Player(NATION::USA, {UnitInfo(UID::U_MG, d2::Vector(0, -3000))});
    up = Player(NATION::GER, {});
    ASSERT_TRUE(StartMatch(mode));
    Steps(76);
    // The single entry in LEVEL comes from the win; two would mean that the loss had unlocked a
    // level as well.
    EXPECT_EQ(progress.setLast.size(), mode == GAME_MODE::LEVEL ? 1u : 0u);
  }
}

TEST_F(GameRulesTest, LastUnitsDyingInOneFrameIsADraw) {
  // Face to face, 200 apart: both fire point-blank in the same frame and
  // both shots kill.
  down = Player(NATION::USA, {UnitInfo(UID::U_MG, d2::Vector(0, -100))});
  up = Player(NATION::GER, {UnitInfo(UID::G_MG, d2::Vector(0, -100))});
  ASSERT_TRUE(StartMatch(GAME_MODE::LEVEL));
  Steps(75);
  int frames = 0;
  // The limit keeps the test from hanging if neither gunner ever dies.
  while (!driver->Game()->MatchEnd() && frames < 100) {
    driver->Step();
    ++frames;
  }
  ASSERT_TRUE(driver->Game()->MatchEnd());
  // Rules out a draw on the first frame, which is what two empty sides would give.
  EXPECT_GT(GameLogic::Frame(), 1);
  EXPECT_EQ(driver->WinSide(), SIDE::NONE);
  EXPECT_EQ(screen.ends, std::vector<std::string>{"DRAW"});
  EXPECT_EQ(screen.scores.back(), std::make_pair(0, 0));
}

TEST_F(GameRulesTest, ScoreFollowsTheSideCountsOnlyWhenTheyChange) {
  // The second gunner starts about 3700 from the enemy, far beyond the range of 1200, and so
  // survives the duel.
  down = Player(NATION::USA, {UnitInfo(UID::U_MG, d2::Vector(0, -100)), UnitInfo(UID::U_MG, d2::Vector(-2000, -3000))});
  up = Player(NATION::GER, {UnitInfo(UID::G_MG, d2::Vector(0, -100))});
  ASSERT_TRUE(StartMatch(GAME_MODE::CUSTOM));
  Steps(75);
  while (!driver->Game()->MatchEnd() && GameLogic::Frame() < 200) driver->Step();
  ASSERT_TRUE(driver->Game()->MatchEnd());
  EXPECT_EQ(driver->WinSide(), SIDE::DOWN);
  // Start, then the frame in which both front gunners died.
  ASSERT_EQ(screen.scores.size(), 2u);
  EXPECT_EQ(screen.scores[0], std::make_pair(2, 1));
  // Both losses arrive as one update; a step through (1, 1) or (2, 0) would mean a message per
  // death.
  EXPECT_EQ(screen.scores[1], std::make_pair(1, 0));
}

TEST_F(GameRulesTest, ModesWithoutRulesRunNothingAndAreLogged) {
  for (int mode : {0, 9}) {
    log.clear();
    EXPECT_FALSE(StartMatch(static_cast<GAME_MODE>(mode)));
    EXPECT_EQ(driver->Game(), nullptr);
    ASSERT_EQ(log.size(), 1u);
    // A mode with a name is logged by name, a value outside the enum by its number.
    EXPECT_EQ(log[0], mode == 0 ? "invalid game type:NONE" : "invalid game type:9");
    // No match exists here, and a step must still return normally.
    driver->Step();
  }
}

TEST_F(GameRulesTest, ATableOutsideTheValueDomainsStartsNoMatch) {
  down = Player(NATION::USA, {UnitInfo(UID::U_MG, d2::Vector(0, -100))});
  up = Player(NATION::GER, {UnitInfo(UID::G_MG, d2::Vector(0, -100))});
  game::Props bullet;
  bullet._uid = UID::GunProjectile;
  game::Props gunner = Gunner(UID::G_MG);
  // The value fits the file format, so LoadData accepts it below; the range is checked only when a
  // match is set up.
  gunner._scatter = 2000000000;
  game::stat::Stats stats;
  for (const game::Props& p : {Gunner(UID::U_MG), gunner, bullet}) stats.stats.push_back(game::stat::Stat::FromProps(p));
  game::ByteWriter writer;
  stats.Pack(writer);
  ASSERT_TRUE(game::Stat::LoadData(writer.Bytes()));
  for (GAME_MODE mode : {GAME_MODE::LEVEL, GAME_MODE::CUSTOM}) {
    log.clear();
    EXPECT_FALSE(StartMatch(mode));
    EXPECT_EQ(driver->Game(), nullptr);
    ASSERT_EQ(log.size(), 1u);
    // The message names the kind, the field, the permitted range and the value found.
    EXPECT_EQ(log[0], "the balance table cannot run a battle: G_MG: scatter must lie in 0..10000, not 2000000000");
    driver->Step();
  }
  // Starts as true so that the false expected below must have been written by the run.
  bool ok = true;
  RunHeadlessMatch(GAME_MODE::LEVEL, down, up, nullptr, services, {}, ok);
  EXPECT_FALSE(ok);
  // The refusal comes before the sound is started, in the driver and in the headless run alike.
  EXPECT_EQ(sound.inits, 0);
}

TEST_F(GameRulesTest, OtherMessageTypesAreLoggedAndIgnored) {
  ASSERT_TRUE(StartMatch(GAME_MODE::LEVEL));
  const int32_t payload[2] = {1, 1};
  // Value 3 is no type the driver handles, so it is reported by number instead of being acted on.
  driver->OnMessage(static_cast<game::MESSAGE_TYPE>(3), payload);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "invalid message type:3");
}

TEST_F(GameRulesTest, ObjectCountLineKeepsTheLargestCount) {
  down = Player(NATION::USA, {UnitInfo(UID::U_MG, d2::Vector(0, -3000)), UnitInfo(UID::U_MG, d2::Vector(500, -3000))});
  up = Player(NATION::GER, {UnitInfo(UID::G_MG, d2::Vector(0, -3000))});
  ASSERT_TRUE(StartMatch(GAME_MODE::LEVEL));
  EXPECT_EQ(driver->DebugGetObjCountString(), "cur 3 / max 3 / elapsed 0 / elapsedMax 0");
  // A new simulation empties the world; the maximum seen stays.
  GameLogic::Init(nullptr, 1);
  // The maximum survives the reset of the simulation, which shows that it is not part of the state
  // that Init clears.
  EXPECT_EQ(driver->DebugGetObjCountString(), "cur 0 / max 3 / elapsed 0 / elapsedMax 0");
}

TEST_F(GameRulesTest, SetMainLoopReplacesTheStepRoutine) {
  ASSERT_TRUE(StartMatch(GAME_MODE::LEVEL));
  int calls = 0;
  // The new routine takes the place of the countdown, so the screen gets no message. It holds
  // calls by reference, which must live as long as the driver steps.
  driver->Game()->SetMainLoop([&calls] { ++calls; });
  Steps(3);
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(screen.messages.empty());
}

TEST_F(GameRulesTest, HeadlessRunStopsAtTheFrameLimit) {
  // Far apart and slow: nothing is decided within 30 frames.
  down = Player(NATION::USA, {UnitInfo(UID::U_MG, d2::Vector(0, -4000))});
  up = Player(NATION::GER, {UnitInfo(UID::G_MG, d2::Vector(0, -4000))});
  std::vector<int32_t> frames;
  HeadlessOptions options;
  options.maxFrames = 30;
  // Called once after each simulated frame, starting with 1; the countdown is not reported.
  options.afterFrame = [&frames](int32_t frame) { frames.push_back(frame); };
  bool ok = false;
  const HeadlessResult r = RunHeadlessMatch(GAME_MODE::LEVEL, down, up, nullptr, services, options, ok);
  ASSERT_TRUE(ok);
  EXPECT_FALSE(r.finished);
  EXPECT_EQ(r.frame, 30);
  EXPECT_EQ(r.upCount, 1);
  EXPECT_EQ(r.downCount, 1);
  ASSERT_EQ(frames.size(), 30u);
  EXPECT_EQ(frames.front(), 1);
  EXPECT_EQ(frames.back(), 30);
  // The seed is computed from the two armies, so the same line-up plays out the same way again.
  EXPECT_EQ(r.seed, GetRandSeed(down, up));
}

TEST_F(GameRulesTest, HeadlessRunEndsWithTheDecidingFrame) {
  down = Player(NATION::USA, {UnitInfo(UID::U_MG, d2::Vector(0, -100))});
  up = Player(NATION::GER, {});
  bool ok = false;
  const HeadlessResult r = RunHeadlessMatch(GAME_MODE::CUSTOM, down, up, nullptr, services, {}, ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.winSide, SIDE::DOWN);
  // The count is of simulated frames: with no opponent the first one decides, and the run stops
  // there.
  EXPECT_EQ(r.frame, 1);
  // Even without views the result text still reaches the screen service.
  EXPECT_EQ(screen.ends, std::vector<std::string>{"左边胜利"});
}

}  // namespace
