/*
 * Fights whole battles without a recording view and judges them by the state hash, the frame count
 * and the number of survivors. The table is loaded first, then GameLogic::Init sets the seed, both
 * armies are queued and created, and Start and repeated Update calls play the battle out.
 * GameLogic and the random cursor are global state, so each battle begins with an Init and ends
 * with Init(nullptr, 0). One test compares the nearest-enemy search with a plain scan, and the
 * last one changes a unit field by field to see that the hash notices.
 */
#include <gtest/gtest.h>

#include "core/physics.h"
#include "core/rand.h"
#include "game/state_hash.h"
#include "sim_fixture.h"

namespace game::testing {
namespace {

// A unit to queue and the place it starts from. The side is not stored here: it follows from
// whether the entry is passed in the DOWN or the UP list.
struct Placement {
  UID uid;
  int x, y;
};

// A small mixed battle: every unit class on both sides, grenades, critical
// hits, scattered shots and shells, half-track passengers.
std::vector<Props> BattleTable() {
  // Starts from the standard records and changes only the fields named below; both sides' riflemen
  // get the same values, and likewise both grenades.
  std::vector<Props> t = StandardTable();
  for (UID uid : {UID::U_Rifle, UID::G_Rifle}) {
    Props& p = Find(t, uid);
    p._arm2count = 2;
    // An accuracy below 100 together with a scatter makes shots depend on random draws, so the
    // hash also reacts to a change in the order of the draws.
    p._accuracy = 60;
    p._scatter = 400;
    p._multiFireSize = 2;
    p._criticalRatio = 10;
    p._criticalDamage = 150;
    p._destroyDelayFrame = 25;
  }
  for (UID uid : {UID::U_Grenade, UID::G_Grenade}) {
    Find(t, uid)._scatter = 80;
    Find(t, uid)._accuracy = 50;
  }
  Find(t, UID::U_Sherman)._criticalRatio = 5;
  Find(t, UID::U_Sherman)._criticalDamage = 200;
  Find(t, UID::G_Tiger)._hp = 800;
  Find(t, UID::U_Mortar)._scatter = 150;
  Find(t, UID::U_Mortar)._accuracy = 20;
  Find(t, UID::U_Mortar)._maxRange = 2600;
  Find(t, UID::U_Calliope)._destroyDelayFrame = 40;
  Find(t, UID::G_Hanomag)._destroyDelayFrame = 10;
  return t;
}

// DOWN starts at negative y and UP at positive y, so the armies march towards each other. The
// order of the entries is part of the input, since units are created in the order they are queued.
const std::vector<Placement> kDown = {
    {UID::U_Rifle, -300, -1500}, {UID::U_Rifle, 0, -1500},     {UID::U_Rifle, 300, -1500},
    {UID::U_MG, -600, -1700},    {UID::U_Sherman, 700, -1900}, {UID::U_HalfTrack, -900, -2000},
    {UID::U_Mortar, 0, -2500},   {UID::U_Calliope, 500, -2700}, {UID::U_Grenade, -200, -1800},
};
const std::vector<Placement> kUp = {
    {UID::G_Rifle, -300, 1500}, {UID::G_Rifle, 0, 1500},     {UID::G_Rifle, 300, 1500},
    {UID::G_MG, 600, 1700},     {UID::G_Tiger, -700, 1900},  {UID::G_Hanomag, 900, 2000},
    {UID::G_Grenade, 200, 1800},
};

// The outcome of one battle, copied out of the global state before that is reset. If the last
// frame is a multiple of 50, its hash stands in the list twice: a battle cut off at frame 400
// gives eight periodic hashes and a ninth equal to the eighth.
struct Result {
  int frames = 0;
  int up = 0;
  int down = 0;
  std::vector<uint64_t> hashes;  // every 50 frames, then the final one
};

Result RunBattle(const std::vector<Placement>& down, const std::vector<Placement>& up, int seed, int maxFrames) {
  static NullUnitViewFactory nullViews;
  LoadTable(BattleTable());
  GameLogic::Init(&nullViews, seed);
  // Alternating DOWN and UP, as the match rules queue armies.
  for (size_t i = 0; i < std::max(down.size(), up.size()); ++i) {
    // The lists may differ in length: with nine DOWN and seven UP units the last two rounds queue
    // DOWN units only.
    if (i < down.size()) {
      GameLogic::EnqueueCreateUnit(down[i].uid, SIDE::DOWN, Stat::Get(down[i].uid), d2::Vector(down[i].x, down[i].y));
    }
    if (i < up.size()) {
      GameLogic::EnqueueCreateUnit(up[i].uid, SIDE::UP, Stat::Get(up[i].uid), d2::Vector(up[i].x, up[i].y));
    }
  }
  // The queued units must exist before the loop below, which would otherwise see empty sides and
  // end at frame 0.
  GameLogic::ProcessCreateUnitReqs();
  GameLogic::Start();
  Result r;
  while (GameLogic::Frame() < maxFrames && GameLogic::GetUnitCount(SIDE::UP) > 0 &&
         GameLogic::GetUnitCount(SIDE::DOWN) > 0) {
    GameLogic::Update();
    if (GameLogic::Frame() % 50 == 0) r.hashes.push_back(StateHash());
  }
  // Frame, counts and the final hash are read before the Init at the end, which resets what they
  // are read from.
  r.frames = GameLogic::Frame();
  r.up = GameLogic::GetUnitCount(SIDE::UP);
  r.down = GameLogic::GetUnitCount(SIDE::DOWN);
  r.hashes.push_back(StateHash());
  GameLogic::Init(nullptr, 0);
  return r;
}

// The nearest-enemy search reads packed copies of the side lists'
// positions; through a whole battle of moves, pushes, deaths and late
// arrivals it must answer as a plain scan of the live units does.
TEST(Battle, NearestEnemySearchAgreesWithAScanOfTheLiveUnits) {
  static NullUnitViewFactory nullViews;
  LoadTable(BattleTable());
  GameLogic::Init(&nullViews, 99);
  for (size_t i = 0; i < std::max(kDown.size(), kUp.size()); ++i) {
    if (i < kDown.size()) {
      GameLogic::EnqueueCreateUnit(kDown[i].uid, SIDE::DOWN, Stat::Get(kDown[i].uid), d2::Vector(kDown[i].x, kDown[i].y));
    }
    if (i < kUp.size()) {
      GameLogic::EnqueueCreateUnit(kUp[i].uid, SIDE::UP, Stat::Get(kUp[i].uid), d2::Vector(kUp[i].x, kUp[i].y));
    }
  }
  GameLogic::ProcessCreateUnitReqs();
  GameLogic::Start();
  int checks = 0;
  while (GameLogic::Frame() < 3000 && GameLogic::GetUnitCount(SIDE::UP) > 0 &&
         GameLogic::GetUnitCount(SIDE::DOWN) > 0) {
    GameLogic::Update();
    for (SIDE side : {SIDE::UP, SIDE::DOWN}) {
      const auto& list = GameLogic::GetUnitList(side);
      // The loop condition is tested before Update, so a side can lose its last unit within this
      // round. The search must then answer nullptr, and list.front() below must not be reached.
      if (list.empty()) {
        EXPECT_EQ(GameLogic::_unitsBySide.FindNearest(side, d2::Vector()), nullptr);
        continue;
      }
      for (const BaseUnit* from : GameLogic::GetUnitList(side == SIDE::UP ? SIDE::DOWN : SIDE::UP)) {
        const BaseUnit* expected = list.front();
        for (const BaseUnit* u : list) {
          // The strict comparison keeps the earlier unit of the list on equal distances, the same
          // tie rule the search has to follow.
          if (from->_pos.DistancePow2(u->_pos) < from->_pos.DistancePow2(expected->_pos)) expected = u;
        }
        ASSERT_EQ(GameLogic::_unitsBySide.FindNearest(side, from->_pos), expected)
            << "frame " << GameLogic::Frame();
        ++checks;
      }
    }
  }
  // Keeps the test from passing on a battle so short that hardly any search was compared.
  EXPECT_GT(checks, 1000);
  EXPECT_EQ(GameLogic::_unitsBySide.FindNearest(SIDE::NONE, d2::Vector()), nullptr);
  GameLogic::Init(nullptr, 0);
}

TEST(Battle, PinnedStateHashOfAScriptedBattle) {
  // With an end at frame 723 the list holds the 14 hashes of frames 50 to 700 and then the final
  // one, which is the value pinned below.
  const Result r = RunBattle(kDown, kUp, 4242, 3000);
  // The battle is fought to its end inside the limit.
  EXPECT_LT(r.frames, 3000);
  EXPECT_TRUE(r.up == 0 || r.down == 0);
  // Pinned: any change to the simulation's arithmetic, draw order or update
  // order moves this value. Re-pin only for a deliberate behaviour change.
  EXPECT_EQ(r.frames, 723);
  EXPECT_EQ(r.up, 0);
  EXPECT_EQ(r.down, 3);
  EXPECT_EQ(r.hashes.back(), 0x6ded3b4cc7c8fe6cull);
}

// The second battle runs in the same process right after the first, so state left over from the
// first would show as a difference. Comparing the whole list also catches battles that part for a
// while and end alike.
TEST(Battle, TheSameInputGivesTheSameBattle) {
  const Result a = RunBattle(kDown, kUp, 99, 1500);
  const Result b = RunBattle(kDown, kUp, 99, 1500);
  EXPECT_EQ(a.frames, b.frames);
  EXPECT_EQ(a.hashes, b.hashes);
  // Three hashes mean at least frames 50 and 100 and the final one, so the comparison covers more
  // than the starting position.
  EXPECT_GE(a.hashes.size(), 3u);
}

TEST(Battle, ADifferentOrderOrSeedGivesADifferentBattle) {
  const Result base = RunBattle(kDown, kUp, 99, 400);
  std::vector<Placement> swapped = kDown;
  // Swaps a rifleman with the Sherman in the queue; the same units stand on the same places, and
  // only the order of creation differs.
  std::swap(swapped[0], swapped[4]);
  const Result reordered = RunBattle(swapped, kUp, 99, 400);
  const Result reseeded = RunBattle(kDown, kUp, 100, 400);
  EXPECT_NE(base.hashes.back(), reordered.hashes.back());
  EXPECT_NE(base.hashes.back(), reseeded.hashes.back());
}

// Each row changes one field directly, expects another hash, and then puts all the saved fields
// back. Adding a field to the hash calls for a row here and, if the row changes something not yet
// saved, for a line in both the saving and the restoring part.
TEST(Battle, HashCoversTheListedFields) {
  static NullUnitViewFactory nullViews;
  LoadTable(BattleTable());
  GameLogic::Init(&nullViews, 5);
  BaseUnit* unit = GameLogic::CreateUnit(UID::U_MG, SIDE::DOWN, Stat::Get(UID::U_MG), d2::Vector(0, 0));
  ASSERT_NE(unit, nullptr);
  const uint64_t base = StateHash();
  struct Row {
    const char* field;
    void (*change)(BaseUnit&);
  };
  const Row rows[] = {
      {"x", [](BaseUnit& u) { u._pos._x += 1; }},
      {"y", [](BaseUnit& u) { u._pos._y += 1; }},
      {"rotation", [](BaseUnit& u) { u._rotation += 1; }},
      {"turret", [](BaseUnit& u) { u._turretRotation += 1; }},
      {"hp", [](BaseUnit& u) { u._curHp -= 1; }},
      {"altitude", [](BaseUnit& u) { u._altitude += 1; }},
      {"target", [](BaseUnit& u) { u._targetId = 7; }},
      {"last attack", [](BaseUnit& u) { u._lastAttackFrame = 3; }},
      {"state", [](BaseUnit& u) { u._state = STATE::COOL; }},
      {"side", [](BaseUnit& u) { u._side = SIDE::UP; }},
      {"id", [](BaseUnit& u) { u._id += 1; }},
  };
  for (const Row& row : rows) {
    const d2::Vector pos = unit->_pos;
    const int rotation = unit->_rotation, turret = unit->_turretRotation, hp = unit->_curHp,
              altitude = unit->_altitude, target = unit->_targetId, last = unit->_lastAttackFrame, id = unit->_id;
    const STATE state = unit->_state;
    const SIDE side = unit->_side;
    row.change(*unit);
    EXPECT_NE(StateHash(), base) << row.field;
    unit->_pos = pos;
    unit->_rotation = rotation;
    unit->_turretRotation = turret;
    unit->_curHp = hp;
    unit->_altitude = altitude;
    unit->_targetId = target;
    unit->_lastAttackFrame = last;
    unit->_id = id;
    unit->_state = state;
    unit->_side = side;
    // Stops the test if the restore was not complete, because the later rows compare with the same
    // base value.
    ASSERT_EQ(StateHash(), base) << row.field;
  }
  // Comes last because the draw is not undone: it moves the cursor, and with it the hash, away
  // from the base value.
  d2::Rand::Next();
  EXPECT_NE(StateHash(), base) << "random cursor";
  GameLogic::Init(nullptr, 0);
}

}  // namespace
}  // namespace game::testing
