#include "match/battle_file.h"
#include "game/unit_limits.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "frozen_battles.h"
#include "game/game_logic.h"
#include "game/stat.h"
#include "game/state_hash.h"
#include "match/battle_stats.h"
#include "match/headless_match.h"

namespace {

using game::SIDE;
using game::UID;

// Both the recorder and the parser get this value; a record is readable only when the two agree.
constexpr const char* kVersion = "9.9.9";

// Both armies are given from their own side's view, with negative y; the match mirrors the upper
// one. In each list the rifles come first, so index 4 is the first of the two heavier units.
struct Armies {
  PlayerInfo down;
  PlayerInfo up;
  Armies() {
    std::vector<UnitInfo> d = Row(UID::U_Rifle, 4, -2500);
    for (const UnitInfo& u : Row(UID::U_Sherman, 2, -3200)) d.push_back(u);
    down.Init(PLAYER_MODE::AI, -1, "DOWN", 1000, game::NATION::USA, d);
    std::vector<UnitInfo> u = Row(UID::G_Rifle, 4, -2500);
    for (const UnitInfo& x : Row(UID::G_Sig33, 2, -3500)) u.push_back(x);
    up.Init(PLAYER_MODE::AI, -1, "UP", 1000, game::NATION::GER, u);
  }
};

// The recorder needs its calls in this order: Begin with the armies, AfterFrame for each simulated
// frame, End with the result. Running without views is enough, as the hashes come from the
// simulation.
BattleRecord Record(const Armies& a) {
  BattleRecorder recorder;
  recorder.Begin(kVersion, GAME_MODE::LEVEL, 3, a.down, a.up);
  HeadlessOptions options;
  options.afterFrame = [&](int32_t frame) { recorder.AfterFrame(frame); };
  bool ok = false;
  const HeadlessResult r = RunHeadlessMatch(GAME_MODE::LEVEL, a.down, a.up, nullptr, MatchServices{}, options, ok);
  // The two flags differ: ok says that the match could start, finished that it was decided before
  // the frame limit.
  EXPECT_TRUE(ok && r.finished);
  recorder.End(r.frame, r.winSide);
  return recorder.record();
}

class BattleFileTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadFrozenTable(); }
};

TEST_F(BattleFileTest, RecordWritesAndReadsBack) {
  const Armies a;
  const BattleRecord r = Record(a);
  ASSERT_GE(r.hashes.size(), 2u);
  // One hash per full interval: with an interval of 100, a battle that ends at frame 320 has the
  // hashes of 100, 200 and 300, and the end line carries the last one.
  EXPECT_EQ(r.hashes.size(), static_cast<size_t>(r.endFrame / BattleRecord::HASH_EVERY));
  // The name is only a label for error messages; the text itself is passed in. Comparing the two
  // formatted texts afterwards covers all that the format stores.
  const BattleRecord back = ParseBattle("b.txt", FormatBattle(r), kVersion);
  EXPECT_EQ(FormatBattle(back), FormatBattle(r));
  EXPECT_EQ(back.level, 3);
  EXPECT_EQ(back.down.size(), a.down._unitInfos.size());
  EXPECT_EQ(back.up[4].uid, UID::G_Sig33);
  EXPECT_EQ(back.up[4].pos._y, -3500) << "stored as placed, not mirrored";
  EXPECT_TRUE(back.finished);
}

// The record alone must be enough to rebuild the battle, since nothing else is handed to the
// replay.
TEST_F(BattleFileTest, ReplayOfTheRecordIsInSync) {
  const BattleRecord r = Record(Armies{});
  const ReplayCheck check = ReplayBattle(r, nullptr);
  EXPECT_TRUE(check.inSync) << ReplayVerdict(check);
  EXPECT_EQ(check.endFrame, r.endFrame);
  EXPECT_EQ(check.endHash, r.endHash);
  EXPECT_EQ(ReplayVerdict(check), "in sync");
}

TEST_F(BattleFileTest, AChangedHashOrEndIsOutOfSyncAtItsFrame) {
  const BattleRecord r = Record(Armies{});
  BattleRecord second = r;
  // Entry i belongs to frame (i + 1) * 100, so a single changed bit in entry 1 is reported at
  // frame 200. This relies on the battle lasting at least that long.
  second.hashes[1] ^= 0x10;
  EXPECT_EQ(ReplayVerdict(ReplayBattle(second, nullptr)), "out of sync at frame 200");

  BattleRecord end = r;
  // The periodic hashes still match, so the difference shows up only at the end frame.
  end.endHash ^= 1;
  EXPECT_EQ(ReplayVerdict(ReplayBattle(end, nullptr)), "out of sync at frame " + std::to_string(r.endFrame));

  // A record whose armies differ from the battle that made its hashes.
  BattleRecord moved = r;
  // The state differs from the start, yet it is noticed at frame 100, because that is the first
  // hash to compare with.
  moved.down[0].pos._x += 100;
  EXPECT_EQ(ReplayVerdict(ReplayBattle(moved, nullptr)), "out of sync at frame 100");
}

std::string Header(const std::string& version = kVersion) {
  return "battlesim-battle 1\nversion " + version + "\nmode LEVEL\nlevel 2\nnation DOWN USA\nnation UP GER\n" +
         "unit DOWN U_Rifle 0 -1000\nunit UP G_Rifle 0 -1000\n";
}

TEST(BattleFileFormat, MalformedFilesSayWhatAndWhere) {
  const std::string h = Header();
  // Side UP at the limit already (one unit in the header), then one more.
  std::string crowd = h;
  for (int k = 1; k <= game::MAX_UNITS_PER_SIDE; ++k) crowd += "unit UP G_Rifle 0 -" + std::to_string(k) + "\n";
  const std::string noUp =
      "battlesim-battle 1\nversion " + std::string(kVersion) + "\nmode LEVEL\nunit DOWN U_Rifle 0 -100\nend 0 DOWN 0000000000000000\n";
  const struct {
    std::string text;
    std::string message;
  } rows[] = {
      {"", "b.txt: not a battle file (no 'battlesim-battle' line)"},
      {"hello\n", "b.txt: not a battle file (it does not start with 'battlesim-battle')"},
      {"battlesim-battle 2\n", "b.txt:1: battle file format '2' is not 1"},
      {h, "b.txt: the end ('end FRAME WINNER HASH') is missing"},
      {h + "hash 100 0123456789abcdef\nhash 300 0123456789abcdef\nend 320 UP 0123456789abcdef\n",
       "b.txt:10: broken hash stream: expected the hash of frame 200, found '300'"},
      {h + "hash 100 0123456789ABCDEZ\n", "b.txt:9: broken hash stream: '0123456789ABCDEZ' is not 16 hex digits"},
      {h + "hash 100 0123456789abcdef\nend 250 UP 0123456789abcdef\n",
       "b.txt:10: broken hash stream: the battle ends at frame 250 but has hashes up to frame 100"},
      {h + "end 50 UP 0123456789abcdef\nhash 100 0123456789abcdef\n", "b.txt:10: nothing may follow the end line"},
      {h + "end 50 SOMEONE 0123456789abcdef\n", "b.txt:9: winner 'SOMEONE' is not UP, DOWN, NONE or UNFINISHED"},
      {h + "unit DOWN U_Grenade 0 -10\n", "b.txt:9: kind 'U_Grenade' is not a deployable kind"},
      {h + "unit UP G_Rifle 0 100\n", "b.txt:9: position (0, 100) is outside the bottom half of the field"},
      {h + "unit LEFT G_Rifle 0 -100\n", "b.txt:9: side 'LEFT' is not UP or DOWN"},
      {h + "unit UP G_Rifle 0\n", "b.txt:9: expected 'unit SIDE KIND X Y'"},
      {h + "speed 4\n", "b.txt:9: unknown line 'speed'"},
      {crowd, "b.txt:" + std::to_string(8 + game::MAX_UNITS_PER_SIDE) +
                  ": more units on side UP than the limit; the limit is 2000 units a side"},
      {noUp, "b.txt: side UP has no units ('unit SIDE KIND X Y')"},
  };
  for (const auto& r : rows) {
    try {
      ParseBattle("b.txt", r.text, kVersion);
      ADD_FAILURE() << "accepted: " << r.text;
    } catch (const BattleVersionError& e) {
      ADD_FAILURE() << "a version error for: " << e.what();
    } catch (const BattleFileError& e) {
      EXPECT_EQ(std::string(e.what()), r.message);
    }
  }
}

TEST(BattleFileFormat, AnotherVersionIsRefusedAsSuch) {
  try {
    // The rest of the text is complete, so the version is the only reason to refuse it. Ending at
    // frame 10 needs no periodic hash.
    ParseBattle("b.txt", Header("1.0.0") + "end 10 UP 0123456789abcdef\n", kVersion);
    FAIL() << "accepted";
  } catch (const BattleVersionError& e) {
    EXPECT_EQ(std::string(e.what()),
              "b.txt: battle file of game version '1.0.0', this is version 9.9.9; it cannot be replayed");
  }
}

TEST(BattleFileFormat, CommentsCrLfAndUnfinishedBattlesRead) {
  // Mixes both kinds of line ends and puts a comment before the first line and behind a value. An
  // end at frame 150 requires exactly one hash.
  const BattleRecord r = ParseBattle(
      "b.txt", "# saved by hand\r\n" + Header() + "hash 100 00000000000000ff # the first\r\nend 150 UNFINISHED 0000000000000001\r\n",
      kVersion);
  EXPECT_FALSE(r.finished);
  EXPECT_EQ(r.endFrame, 150);
  ASSERT_EQ(r.hashes.size(), 1u);
  EXPECT_EQ(r.hashes[0], 0xffu);
}

TEST(WriteFileAtomically, ReplacesTheFileWholeAndReportsFailures) {
  // Named by the process, since several test runs may share the temporary folder.
  const std::string path = ::testing::TempDir() + "/atomic_battle_" + std::to_string(::getpid()) + ".txt";
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(path, "first\n", error)) << error;
  ASSERT_TRUE(WriteFileAtomically(path, "second\n", error)) << error;
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "second\n");
  std::remove(path.c_str());
  EXPECT_FALSE(WriteFileAtomically("/nonexistent-folder/x/b.txt", "x", error));
  EXPECT_NE(error.find("/nonexistent-folder/x/b.txt: cannot write:"), std::string::npos) << error;
}

// Counts every view call by name, to compare what views receive with and
// without the statistics between them and the simulation.
class CountingViews final : public game::IUnitViewFactory, public game::IUnitView {
 public:
  std::map<std::string, int> calls;
  // One object is the factory and the view of every unit, so the counts are totals over the whole
  // battle.
  game::IUnitView* OnCreate(UID) override { return this; }
  void OnInit(game::BaseUnit*, const d2::Vector&, int, int) override { ++calls["OnInit"]; }
  void OnMove(const d2::Vector&, int) override { ++calls["OnMove"]; }
  void OnStop(const d2::Vector&) override { ++calls["OnStop"]; }
  void OnRotate(int, int) override { ++calls["OnRotate"]; }
  void OnAttack(int, int, int, int) override { ++calls["OnAttack"]; }
  void OnDie(game::ATTACK_TYPE) override { ++calls["OnDie"]; }
  void OnDestroyUnit() override { ++calls["OnDestroyUnit"]; }
  void OnExplode(game::BaseUnit*, const d2::Vector&, int) override { ++calls["OnExplode"]; }
  void OnHit(int, int, int damage, bool) override {
    ++calls["OnHit"];
    // A sum, not a call count, kept in the same map so that comparing two maps compares the total
    // damage as well.
    calls["damage"] += damage;
  }
  void OnSetState(game::STATE) override { ++calls["OnSetState"]; }
};

TEST_F(BattleFileTest, StatisticsPassEveryCallOnAndChangeNothing) {
  const Armies a;
  bool ok = false;
  CountingViews direct;
  const HeadlessResult plain = RunHeadlessMatch(GAME_MODE::LEVEL, a.down, a.up, &direct, MatchServices{}, {}, ok);
  // Has to be taken now: the next run starts the global simulation afresh.
  const uint64_t plainHash = game::StateHash();

  CountingViews inner;
  // Stands between the simulation and inner and passes the calls on. With equal armies both runs
  // play the same battle, so any difference comes from the statistics.
  BattleStats stats(&inner);
  const HeadlessResult counted = RunHeadlessMatch(GAME_MODE::LEVEL, a.down, a.up, &stats, MatchServices{}, {}, ok);
  EXPECT_EQ(game::StateHash(), plainHash);
  EXPECT_EQ(counted.frame, plain.frame);
  EXPECT_EQ(inner.calls, direct.calls);

  for (SIDE side : {SIDE::DOWN, SIDE::UP}) {
    const PlayerInfo& army = side == SIDE::DOWN ? a.down : a.up;
    const KindStats total = stats.Total(side);
    EXPECT_EQ(total.deployed, static_cast<int32_t>(army._unitInfos.size()));
    // Units still alive are counted in the simulation of the second run, which is still in place
    // here.
    EXPECT_EQ(total.deployed - total.lost, game::GameLogic::GetUnitCount(side));
  }
  // Every point of damage taken is credited to a kind of the other side, and
  // every unit lost was someone's kill.
  const KindStats down = stats.Total(SIDE::DOWN);
  const KindStats up = stats.Total(SIDE::UP);
  EXPECT_EQ(down.damage + up.damage, inner.calls["damage"]);
  EXPECT_EQ(down.kills, up.lost);
  EXPECT_EQ(up.kills, down.lost);
  EXPECT_EQ(stats.Get(SIDE::DOWN, UID::U_Rifle).deployed, 4);
  EXPECT_EQ(stats.Get(SIDE::UP, UID::G_Sig33).deployed, 2);
  // Hand grenades are listed as a kind of their own: a grenade does not
  // tell which soldier threw it.
  EXPECT_EQ(stats.Kinds(SIDE::UP), (std::vector<UID>{UID::G_Rifle, UID::G_Grenade, UID::G_Sig33}));
  // A grenade appears by being thrown, not by being placed. Counting it as deployed would also
  // push the side's total above its six units.
  EXPECT_EQ(stats.Get(SIDE::UP, UID::G_Grenade).deployed, 0);
}

}  // namespace
