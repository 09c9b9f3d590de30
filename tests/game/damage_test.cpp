/*
 * Checks how damage is worked out from attack and armour type, how critical hits draw random
 * numbers, and how a hit reaches a unit and its view. Damage::Set prepares one amount per armour
 * type from a record, Calc picks the target's amount and may raise it by a critical hit, and Hit
 * or a queued DamageUnitCommand applies it. The draw tests read d2::Rand::_index before and after
 * a call, since the number of draws is part of the behaviour. Spawning needs a started match, so
 * StartMatch comes before Spawn.
 */
#include "game/damage.h"

#include <gtest/gtest.h>

#include "core/rand.h"
#include "sim_fixture.h"

namespace game::testing {
namespace {

// The result is the damage times a factor for the pair of types, cut towards zero; the rows with a
// damage of 100 show the factor as a percentage. G against M is a tenth, so 3 gives 0.3 and then
// 0. The largest int times ten does not fit, so the result is held at 2147483647 and does not
// wrap.
TEST(Damage, TableAndTruncation) {
  struct Row {
    int damage;
    ATTACK_TYPE attack;
    UNIT_TYPE armour;
    int expected;
  };
  const Row rows[] = {
      {7, ATTACK_TYPE::E, UNIT_TYPE::L, 4},  // 7 * 0.7 is just under 4.9
      {3, ATTACK_TYPE::G, UNIT_TYPE::M, 0},  // 0.3 truncates to 0
      {100, ATTACK_TYPE::N, UNIT_TYPE::H, 0},
      {100, ATTACK_TYPE::G, UNIT_TYPE::H, 100},
      {100, ATTACK_TYPE::G, UNIT_TYPE::L, 50},
      {100, ATTACK_TYPE::G, UNIT_TYPE::M, 10},
      {100, ATTACK_TYPE::G, UNIT_TYPE::B, 10},
      {100, ATTACK_TYPE::C, UNIT_TYPE::B, 100},
      {100, ATTACK_TYPE::E, UNIT_TYPE::M, 50},
      {100, ATTACK_TYPE::F, UNIT_TYPE::B, 500},  // five times, not one half
      {100, ATTACK_TYPE::F, UNIT_TYPE::L, 70},
      {100, ATTACK_TYPE::D, UNIT_TYPE::L, 70},
      {100, ATTACK_TYPE::S, UNIT_TYPE::H, 1000},
      {100, ATTACK_TYPE::S, UNIT_TYPE::M, 20},
      {100, ATTACK_TYPE::C, UNIT_TYPE::A, 0},
      {100, ATTACK_TYPE::S, UNIT_TYPE::E, 0},
      {-7, ATTACK_TYPE::E, UNIT_TYPE::L, -4},  // towards zero, not down
      {2147483647, ATTACK_TYPE::S, UNIT_TYPE::H, 2147483647},
  };
  for (const Row& row : rows) {
    Props p = MakeProps(UID::U_MG);
    p._damage = row.damage;
    p._attackType = row.attack;
    EXPECT_EQ(Damage::GetDamage(p, row.armour), row.expected)
        << row.damage << " " << ToString(row.attack) << " vs " << ToString(row.armour);
  }
}

class DamageCalc : public SimTest {};

// A hit is critical when the draw modulo 100 is at most the ratio, with the ratio itself included.
// For a ratio of 10 the remainders 0 to 10 count, and the damage becomes 7 * 150 / 100 = 10 in
// whole numbers.
TEST_F(DamageCalc, CriticalHitsFollowTheDrawAgainstAReference) {
  Props attacker = MakeProps(UID::U_MG);
  attacker._damage = 7;
  attacker._criticalRatio = 10;
  attacker._criticalDamage = 150;
  Damage dmg;
  dmg.Set(attacker);
  StartMatch();
  BaseUnit* target = Spawn(UID::G_MG, SIDE::UP, 0, 0);

  int criticals = 0;
  for (int seed = 0; seed < 1000; ++seed) {
    // Set after StartMatch and Spawn, so the next draw is the first one of this seed, which
    // RandAfter(seed, 1) predicts. The thousand seeds start once from each position of the random
    // cycle.
    d2::Rand::Init(seed);
    bool critical = false;
    const int d = dmg.Calc(*target, critical);
    const bool expected = RandAfter(seed, 1) % 100 <= 10;
    EXPECT_EQ(critical, expected) << seed;
    EXPECT_EQ(d, expected ? 10 : 7) << "1050 / 100 truncates to 10";
    // The cursor wraps at 1000: from seed 999 a single draw brings it to 0.
    EXPECT_EQ(d2::Rand::_index, (seed + 1) % 1000) << "one draw";
    criticals += critical;
  }
  // A ratio of 10 makes 11 of 100 draws critical; over the whole cycle the
  // count is near 110.
  EXPECT_GT(criticals, 60);
  EXPECT_LT(criticals, 170);
}

TEST_F(DamageCalc, RatioZeroDrawsNothing) {
  Props attacker = MakeProps(UID::U_MG);
  attacker._criticalRatio = 0;
  attacker._criticalDamage = 1000;
  Damage dmg;
  dmg.Set(attacker);
  StartMatch(123);
  BaseUnit* target = Spawn(UID::G_MG, SIDE::UP, 0, 0);
  const int before = d2::Rand::_index;
  // Starts as true so that Calc has to clear it; the damage stays at 10 although the critical
  // percentage is 1000.
  bool critical = true;
  EXPECT_EQ(dmg.Calc(*target, critical), 10);
  EXPECT_FALSE(critical);
  EXPECT_EQ(d2::Rand::_index, before);
}

TEST_F(DamageCalc, DamageObjectsAreSharedPerKindAndRebuiltAfterAReload) {
  StartMatch();
  const Damage* a = Damage::GetDamageObj(*Stat::Get(UID::U_MG));
  // The second call gives the same object, so units of one kind share it and it can be compared by
  // address.
  EXPECT_EQ(a, Damage::GetDamageObj(*Stat::Get(UID::U_MG)));
  EXPECT_EQ(a->_damages[static_cast<int>(UNIT_TYPE::L)], 5);

  // The table is edited and loaded again by StartMatch. Against L the amount is half the damage,
  // so it must go from 5 for a damage of 10 to 20 for a damage of 40.
  Find(table, UID::U_MG)._damage = 40;
  StartMatch();
  const Damage* b = Damage::GetDamageObj(*Stat::Get(UID::U_MG));
  EXPECT_EQ(b->_damages[static_cast<int>(UNIT_TYPE::L)], 20) << "a reloaded table must not see old damage";
}

TEST_F(DamageCalc, HitAppliesAtMostTheRemainingHitPointsAndKills) {
  Find(table, UID::U_MG)._damage = 150;
  StartMatch();
  BaseUnit* target = Spawn(UID::G_MG, SIDE::UP, 0, 0);
  const Damage* dmg = Damage::GetDamageObj(*Stat::Get(UID::U_MG));
  target->Hit(*dmg);
  EXPECT_EQ(target->CurHp(), 0);
  const auto hits = views.Of(target->Id(), "OnHit");
  ASSERT_EQ(hits.size(), 1u);
  // The values are the full hit points, the hit points left, the damage applied and a flag. The
  // blow of 150 is cut to the 100 the target had, so the view is not told more than was taken.
  EXPECT_EQ(hits[0].a, (std::vector<int>{100, 0, 100, 0}));
  // Death and destruction reach the view in this order, all at once.
  std::vector<std::string> ops;
  for (const Call& c : views.Of(target->Id())) ops.push_back(c.op);
  EXPECT_EQ(ops, (std::vector<std::string>{"OnInit", "OnSetState", "OnHit", "OnSetState", "OnDie", "OnSetState",
                                           "OnDestroyUnit"}));
  EXPECT_EQ(views.States(target->Id()),
            (std::vector<int>{StateOf(STATE::STOP), StateOf(STATE::DEAD), StateOf(STATE::DESTROY)}));
  // OnDie carries the attack type of the damage that killed, here that of the U_MG record.
  EXPECT_EQ(views.Of(target->Id(), "OnDie")[0].a, (std::vector<int>{static_cast<int>(ATTACK_TYPE::G)}));
}

TEST_F(DamageCalc, ZeroDamageIsStillReported) {
  Find(table, UID::U_MG)._damage = 3;
  // Against M this attack does a tenth, so 3 becomes 0. The hit must still reach the view, with
  // the hit points unchanged at 600.
  Find(table, UID::G_Tiger)._type = UNIT_TYPE::M;
  StartMatch();
  BaseUnit* tank = Spawn(UID::G_Tiger, SIDE::UP, 0, 0);
  tank->Hit(*Damage::GetDamageObj(*Stat::Get(UID::U_MG)));
  const auto hits = views.Of(tank->Id(), "OnHit");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].a, (std::vector<int>{600, 600, 0, 0}));
}

// Both commands wait until Update and the newest goes first: 100 falls by 30 to 70, then by 10 to
// 60. The two amounts differ so that the order can be read from the reported values.
TEST_F(DamageCalc, QueuedCommandsRunLastInFirstOutInOneUpdate) {
  StartMatch();
  BaseUnit* target = Spawn(UID::G_MG, SIDE::UP, 0, 0);
  Props light = MakeProps(UID::U_MG);
  light._damage = 10;
  Props heavy = MakeProps(UID::U_AT);
  heavy._damage = 30;
  Damage first;
  first.Set(light);
  Damage second;
  second.Set(heavy);
  target->EnqueueCommand(DamageUnitCommand::Create(&first));
  target->EnqueueCommand(DamageUnitCommand::Create(&second));
  GameLogic::Update();
  const auto hits = views.Of(target->Id(), "OnHit");
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].a, (std::vector<int>{100, 70, 30, 0})) << "the command queued last runs first";
  EXPECT_EQ(hits[1].a, (std::vector<int>{100, 60, 10, 0}));
  EXPECT_EQ(hits[0].frame, hits[1].frame);
  EXPECT_FALSE(target->HasCommands());
}

TEST_F(DamageCalc, ASecondCommandAfterTheKillIsIgnoredWithoutADraw) {
  Find(table, UID::U_MG)._damage = 1000;
  // The ratio must not be zero here, because a ratio of zero draws nothing and the cursor could
  // not show whether the second command was worked out.
  Find(table, UID::U_MG)._criticalRatio = 50;
  Find(table, UID::U_MG)._criticalDamage = 200;
  StartMatch(7);
  BaseUnit* target = Spawn(UID::G_MG, SIDE::UP, 0, 0);
  const Damage* dmg = Damage::GetDamageObj(*Stat::Get(UID::U_MG));
  target->EnqueueCommand(DamageUnitCommand::Create(dmg));
  target->EnqueueCommand(DamageUnitCommand::Create(dmg));
  const int before = d2::Rand::_index;
  GameLogic::Update();
  EXPECT_EQ(views.Of(target->Id(), "OnHit").size(), 1u);
  EXPECT_EQ(d2::Rand::_index, (before + 1) % 1000) << "only the killing hit draws";
}

}  // namespace
}  // namespace game::testing
