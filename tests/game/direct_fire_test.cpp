/*
 * Follows shots from the firing unit through the projectile to the hit, for gun bursts, scattered
 * shots, turrets, half-track passengers and thrown grenades. Units fire during GameLogic::Update,
 * which puts projectiles into the physics world; the tests find them there or read their calls in
 * the recorded views. Frame numbers matter throughout, as cool-downs, flight times and the order
 * in which units update decide them. The random draws are counted as well, and RandAfter tells
 * beforehand what a seed will draw. Table edits come before StartMatch in each scene.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/physics.h"
#include "core/pool.h"
#include "game/ballistic_unit.h"
#include "game/half_track_unit.h"
#include "game/projectile_unit.h"
#include "game/soldier_grenade_unit.h"
#include "sim_fixture.h"

namespace game::testing {
namespace {

class DirectFireTest : public SimTest {
 protected:
  // A target that stands still, does not shoot back and has so many hit points that it outlives
  // the shots of a test. A test that needs it to die sets _hp after this call.
  void MakeDummy(UID uid) {
    Props& p = Find(table, uid);
    p._speed = 0;
    p._multiFireSize = 0;
    p._hp = 100000;
  }
  // The projectiles in the world, in creation order.
  static std::vector<ProjectileUnit*> Projectiles() {
    std::vector<ProjectileUnit*> out;
    for (d2::Unit* body : d2::Physics::_units) {
      // The physics world holds plain bodies, so each is taken as a BaseUnit first and becomes a
      // ProjectileUnit only once its Uid shows one of the two projectile kinds.
      auto* unit = static_cast<BaseUnit*>(body);
      if (unit->Uid() == UID::GunProjectile || unit->Uid() == UID::CannonProjectile) {
        out.push_back(static_cast<ProjectileUnit*>(unit));
      }
    }
    return out;
  }
};

// With a pause of 2 the burst fires at 10, 12 and 14 and enters COOL at 15. The cool-down of 10
// counts from the last shot, so STOP comes at 24 and the next burst begins at 25. The third burst
// would begin at 40, just after the 39 frames run here.
TEST_F(DirectFireTest, BurstRhythm) {
  MakeDummy(UID::G_MG);
  Props& mg = Find(table, UID::U_MG);
  mg._attackCoolFrame = 10;
  mg._multiFireCoolFrame = 2;
  mg._multiFireSize = 3;
  StartMatch();
  Spawn(UID::G_MG, SIDE::UP, 0, 500);
  BaseUnit* unit = Spawn(UID::U_MG, SIDE::DOWN, 0, -200);
  GameLogic::Start();
  Run(39);
  // The starting armies fire no earlier than frame _attackCoolFrame.
  const int f = 10;
  EXPECT_EQ(views.Frames(unit->Id(), "OnAttack"), (std::vector<int>{f, f + 2, f + 4, f + 15, f + 17, f + 19}));
  std::vector<int> fireCounts;
  // The fourth value of OnAttack is the number of the shot within its burst, counted from 0 and
  // begun anew after each cool-down.
  for (const Call& c : views.Of(unit->Id(), "OnAttack")) fireCounts.push_back(c.a[3]);
  EXPECT_EQ(fireCounts, (std::vector<int>{0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(views.Frames(unit->Id(), "OnSetState", StateOf(STATE::COOL)), (std::vector<int>{f + 5, f + 20}));
  const auto stops = views.Frames(unit->Id(), "OnSetState", StateOf(STATE::STOP));
  // The first STOP comes from the spawn and the second from ending the advance, so index 2 is the
  // end of the first cool-down.
  ASSERT_GE(stops.size(), 3u);
  EXPECT_EQ(stops[2], f + 14);
}

TEST_F(DirectFireTest, MultiFireSizeZeroNeverFires) {
  MakeDummy(UID::G_MG);
  Find(table, UID::U_MG)._multiFireSize = 0;
  StartMatch();
  Spawn(UID::G_MG, SIDE::UP, 0, 500);
  BaseUnit* unit = Spawn(UID::U_MG, SIDE::DOWN, 0, -200);
  GameLogic::Start();
  Run(40);
  EXPECT_TRUE(views.Of(unit->Id(), "OnAttack").empty());
}

// Below a squared distance of 72200 the shot skips aiming and needs no draw. The limit is
// exclusive: 190 and 190 give 36100 + 36100 = 72200, which is aimed. An aimed shot draws its
// accuracy and, if it scatters, an angle as well.
TEST_F(DirectFireTest, PointBlankShotsAreImmediateAndDrawNothing) {
  MakeDummy(UID::G_MG);
  struct Row {
    int dx, dy;
    int scatter;
    bool immediate;
    int draws;
  };
  const Row rows[] = {
      {268, 15, 0, true, 0},      // 72049
      {200, 179, 300, true, 0},   // 72041, even with scatter
      {190, 190, 0, false, 1},    // exactly 72200: aimed, one draw
      {190, 190, 300, false, 2},  // scattered: accuracy and angle
      {0, 800, 0, false, 1},
  };
  for (const Row& row : rows) {
    // This local shares its name with the namespace d2. The d2:: below still works, because a name
    // in front of :: is looked up among namespaces and types only.
    const int d2 = row.dx * row.dx + row.dy * row.dy;
    if (row.immediate) {
      ASSERT_LT(d2, 72200) << row.dx << "," << row.dy;
    }
    Find(table, UID::U_MG)._scatter = row.scatter;
    Find(table, UID::U_MG)._accuracy = 0;
    StartMatch(0);
    BaseUnit* target = Spawn(UID::G_MG, SIDE::UP, row.dx, row.dy);
    BaseUnit* unit = Spawn(UID::U_MG, SIDE::DOWN, 0, 0);
    GameLogic::Start();
    // Stops one frame before the first shot is allowed, so the cursor read next differs from the
    // later one by the draws of the shot's frame alone.
    RunUntilFrame(9);
    const int before = d2::Rand::_index;
    GameLogic::Update();
    ASSERT_EQ(views.Frames(unit->Id(), "OnAttack"), (std::vector<int>{10})) << d2;
    // Adding 1000 before the modulo keeps the count right if the cursor has wrapped between the
    // two readings.
    EXPECT_EQ((d2::Rand::_index - before + 1000) % 1000, row.draws) << d2;
    const auto projectiles = Projectiles();
    ASSERT_EQ(projectiles.size(), 1u);
    EXPECT_EQ(projectiles[0]->_immediate, row.immediate) << d2;
    if (row.immediate) {
      EXPECT_EQ(projectiles[0]->_targetId, target->Id());
      EXPECT_TRUE(projectiles[0]->_dest.Equal(target->_pos));
      GameLogic::Update();
      const auto explode = views.Of(projectiles[0]->Id(), "OnExplode");
      ASSERT_EQ(explode.size(), 1u);
      EXPECT_EQ(explode[0].frame, 11) << "immediate shots arrive on their first update";
      EXPECT_EQ(explode[0].a[0], target->Id());
    }
  }
}

TEST_F(DirectFireTest, AnExactShotHitsWhateverEnemyStandsInTheLine) {
  MakeDummy(UID::G_MG);
  StartMatch();
  BaseUnit* target = Spawn(UID::G_MG, SIDE::UP, 0, 900);
  BaseUnit* unit = Spawn(UID::U_MG, SIDE::DOWN, 0, 0);
  // Starts at a distance of 1500, farther off than the target at 900, so the unit settles on the
  // target before the blocker is moved into the line.
  BaseUnit* blocker = Spawn(UID::G_MG, SIDE::UP, 1500, 0);
  GameLogic::Start();
  Run(2);
  ASSERT_EQ(unit->_targetId, target->Id());
  // A second enemy steps into the line of fire; the stopped unit keeps its
  // target, as that target is still inside its band.
  blocker->_pos.Set(0, 450);
  blocker->PostMove();
  RunUntilFrame(10);
  const auto projectiles = Projectiles();
  ASSERT_EQ(projectiles.size(), 1u);
  EXPECT_EQ(projectiles[0]->_targetId, blocker->Id());
  // The shot comes from below and the box reaches 20 under its centre, so the flight ends at 430
  // and not at the centre.
  EXPECT_EQ(projectiles[0]->_dest._y, 450 - 20) << "ends where the line enters the blocker's box";
  RunUntilFrame(20);
  EXPECT_EQ(views.Of(blocker->Id(), "OnHit").size(), 1u);
  EXPECT_TRUE(views.Of(target->Id(), "OnHit").empty());
}

TEST_F(DirectFireTest, ABurstGoesOnAfterItsTargetDied) {
  // Set by hand because the target must die from a single shot of 10, whereas MakeDummy would give
  // it 100000 hit points.
  Find(table, UID::G_MG)._speed = 0;
  Find(table, UID::G_MG)._multiFireSize = 0;
  Find(table, UID::G_MG)._hp = 10;
  Props& mg = Find(table, UID::U_MG);
  mg._multiFireSize = 3;
  mg._multiFireCoolFrame = 2;
  // At 500 a frame the 1000 to the target take two frames, so the second shot leaves before the
  // first has done its damage.
  mg._muzzleVelocity = 500;
  StartMatch();
  BaseUnit* target = Spawn(UID::G_MG, SIDE::UP, 0, 1000);
  BaseUnit* unit = Spawn(UID::U_MG, SIDE::DOWN, 0, 0);
  GameLogic::Start();
  RunUntilFrame(30);
  // Shot 1 at 10 arrives at 12 and kills at 13 in the target's update; shot
  // 2 was fired at 12 towards the target; shot 3 at 14 meets nothing and
  // ends, harmless, on the point the target stood on.
  EXPECT_EQ(views.Frames(unit->Id(), "OnAttack"), (std::vector<int>{10, 12, 14}));
  EXPECT_EQ(views.Frames(target->Id(), "OnDie"), (std::vector<int>{13}));
  std::vector<Call> explosions;
  // Goes through the calls of all units, because the projectiles' ids are not known here; the
  // calls come in the order they were recorded.
  for (const Call& c : views.calls) {
    if (c.op == "OnExplode") explosions.push_back(c);
  }
  ASSERT_EQ(explosions.size(), 3u);
  EXPECT_EQ(explosions[0].a[0], target->Id());
  EXPECT_EQ(explosions[1].a[0], -1) << "the target died before the second shot arrived";
  EXPECT_EQ(explosions[2].a, (std::vector<int>{-1, 0, 1000, 0}));
}

// A shot that hits nothing flies the full _maxRange from the muzzle, not from the unit's centre.
// The test works out the scattered angle beforehand and compares the end point exactly.
TEST_F(DirectFireTest, AScatteredShotThatMeetsNothingEndsAtMaximumRange) {
  MakeDummy(UID::G_MG);
  Props& mg = Find(table, UID::U_MG);
  mg._accuracy = 0;
  mg._scatter = 4500;
  mg._maxRange = 1000;
  mg._firePosX = 30;
  // Every draw before the shot comes from the shot itself: accuracy, then
  // the angle. Pick a seed whose angle lies well off the target.
  int seed = 0;
  int offset = 0;
  for (; seed < 1000; ++seed) {
    // Draw 1 is the accuracy and draw 2 the angle. The offset lies between -4500 and 4499: a
    // remainder of 1000, for example, gives -3500.
    offset = -4500 + RandAfter(seed, 2) % 9000;
    if (std::abs(offset) >= 2000) break;
  }
  // Makes sure that the search found a fitting seed and did not just run out.
  ASSERT_LT(seed, 1000);
  StartMatch(seed);
  Spawn(UID::G_MG, SIDE::UP, 0, 800);
  BaseUnit* unit = Spawn(UID::U_MG, SIDE::DOWN, 0, 0);
  GameLogic::Start();
  RunUntilFrame(10);
  const auto projectiles = Projectiles();
  ASSERT_EQ(projectiles.size(), 1u);
  // The unit faces +y, so a _firePosX of 30 puts the muzzle at (0, 30): the x of the fire position
  // runs along the heading.
  const d2::Vector muzzle(0, 30);
  const int look = d2::Physics::LookRotation(muzzle, d2::Vector(0, 800));
  const d2::Vector expected = d2::Vector::CreateByRotation(d2::Math::WrapTo360(look + offset), 1000, muzzle);
  EXPECT_TRUE(projectiles[0]->_dest.Equal(expected))
      << projectiles[0]->_dest.ToString() << " vs " << expected.ToString();
  EXPECT_TRUE(projectiles[0]->_pos.Equal(muzzle)) << "created at the muzzle";
  EXPECT_EQ(projectiles[0]->_targetId, -1);
  (void)unit;
}

// A projectile moves while the way left is more than its speed and explodes in the frame in which
// it can arrive. For 250 at 100 it moves in frames 1 and 2 and explodes in frame 3 with 50 left;
// for 200 it has exactly 100 left in frame 2 and explodes there. An immediate shot, or one with a
// speed of 0, explodes in frame 1 without a move.
TEST_F(DirectFireTest, ProjectileLifeFrames) {
  struct Row {
    int dist, speed;
    bool immediate;
    int explodeFrame;  // updates are frames 1, 2, ...
  };
  const Row rows[] = {
      {250, 100, false, 3}, {200, 100, false, 2}, {50, 100, false, 1},
      {0, 100, false, 1},   {1000, 100, true, 1}, {1000, 0, false, 1},
  };
  for (const Row& row : rows) {
    StartMatch();
    BaseUnit* target = Spawn(UID::G_MG, SIDE::UP, row.dist, 0);
    ProjectileProps* flight = d2::Pool<ProjectileProps>::Instance().Acquire();
    const Damage* dmg = Damage::GetDamageObj(*Stat::Get(UID::U_MG));
    // Fills in the flight by hand in place of a firing unit, so distance and speed can be set
    // freely. The 70 comes back as the last value of OnExplode.
    flight->Init(UID::GunProjectile, dmg, row.speed, target, d2::Vector(row.dist, 0), 70, row.immediate);
    BaseUnit* p = GameLogic::CreateUnit(UID::GunProjectile, SIDE::DOWN, flight, d2::Vector(0, 0));
    ASSERT_NE(p, nullptr);
    // One frame more than the explosion is needed to see the target take the hit, and another
    // shows that nothing is reported twice.
    Run(row.explodeFrame + 2);
    const auto moves = views.Frames(p->Id(), "OnMove");
    EXPECT_EQ(static_cast<int>(moves.size()), row.explodeFrame - 1) << row.dist << "/" << row.speed;
    const auto explode = views.Of(p->Id(), "OnExplode");
    ASSERT_EQ(explode.size(), 1u);
    EXPECT_EQ(explode[0].frame, row.explodeFrame) << row.dist << "/" << row.speed;
    EXPECT_EQ(explode[0].a, (std::vector<int>{target->Id(), row.dist, 0, 70}));
    // The target was created first, so it takes the hit in its next update.
    EXPECT_EQ(views.Frames(target->Id(), "OnHit"), (std::vector<int>{row.explodeFrame + 1}));
    std::vector<std::string> ops;
    for (const Call& c : views.Of(p->Id())) {
      if (c.frame == row.explodeFrame) ops.push_back(c.op);
    }
    EXPECT_EQ(ops, (std::vector<std::string>{"OnExplode", "OnSetState", "OnDie", "OnSetState", "OnDestroyUnit"}));
    // A projectile that has arrived ends with the attack type N, not with the type of the damage
    // it carried.
    EXPECT_EQ(views.Of(p->Id(), "OnDie")[0].a, (std::vector<int>{static_cast<int>(ATTACK_TYPE::N)}));
  }
}

// The riflemen are only requested when the vehicle dies and enter the world with
// ProcessCreateUnitReqs. Two stand beside the wreck and two are 150 behind it: DOWN faces +y, so
// behind is -150, and for UP it is the other way round.
TEST_F(DirectFireTest, HalfTrackReleasesFourRiflemen) {
  struct Row {
    UID kind;
    SIDE side;
    UID passenger;
    int dy;
  };
  const Row rows[] = {
      {UID::U_HalfTrack, SIDE::DOWN, UID::U_Rifle, -150},
      {UID::G_Hanomag, SIDE::UP, UID::G_Rifle, 150},
  };
  for (const Row& row : rows) {
    StartMatch();
    BaseUnit* track = Spawn(row.kind, row.side, 0, 0);
    Props lethal = MakeProps(UID::U_AT);
    lethal._damage = 100000;
    Damage killer;
    killer.Set(lethal);
    track->Hit(killer);
    ASSERT_EQ(GameLogic::GetCreateUnitReqsCount(), 4);
    const int expected[4][2] = {{-100, 0}, {100, 0}, {-100, row.dy}, {100, row.dy}};
    for (int i = 0; i < 4; ++i) {
      // The queue is read before ProcessCreateUnitReqs works on it, and the order of the requests
      // is checked too, as it decides the order of creation.
      const CreateUnitRequest& req = GameLogic::_createUnitReqs[static_cast<size_t>(i)];
      EXPECT_EQ(req._uid, row.passenger);
      EXPECT_EQ(req._side, row.side);
      EXPECT_EQ(req._pos._x, expected[i][0]) << i;
      EXPECT_EQ(req._pos._y, expected[i][1]) << i;
    }
    // The side stands at zero until the requests are processed, so a count of zero does not yet
    // mean that nobody will follow.
    EXPECT_EQ(GameLogic::GetUnitCount(row.side), 0);
    GameLogic::ProcessCreateUnitReqs();
    ASSERT_EQ(GameLogic::GetUnitCount(row.side), 4) << "a side's count rises after it loses a half-track";
    for (BaseUnit* rifleman : GameLogic::GetUnitList(row.side)) {
      EXPECT_EQ(rifleman->Uid(), row.passenger);
      EXPECT_EQ(rifleman->State(), STATE::STOP);
      EXPECT_EQ(rifleman->CurHp(), Stat::Get(row.passenger)->_hp);
    }
  }
}

TEST_F(DirectFireTest, ATurretedVehicleFiresFromItsTurretsMuzzle) {
  MakeDummy(UID::G_MG);
  StartMatch();
  Spawn(UID::G_MG, SIDE::UP, 1000, 0);
  // Never started: it stands in STOP and turns its turret alone, a quarter
  // turn away from the body's heading.
  BaseUnit* tank = Spawn(UID::U_Sherman, SIDE::DOWN, 0, 0);
  // The turret needs about 30 frames for the quarter turn, 9000 at 300 a frame, so it already
  // points at the target when the first shot comes at frame 40.
  RunUntilFrame(40);
  ASSERT_EQ(views.Frames(tank->Id(), "OnAttack"), (std::vector<int>{40}));
  EXPECT_EQ(tank->_rotation, 9000);
  EXPECT_EQ(tank->_turretRotation, 0);
  const auto projectiles = Projectiles();
  ASSERT_EQ(projectiles.size(), 1u);
  // The muzzle is 90 out along the turret's heading 0. Had the body's heading of 9000 been used,
  // it would be at (0, 90).
  EXPECT_TRUE(projectiles[0]->_pos.Equal(d2::Vector(90, 0)))
      << "muzzle along the turret, not the body: " << projectiles[0]->_pos.ToString();
  EXPECT_EQ(views.Of(tank->Id(), "OnAttack")[0].a, (std::vector<int>{9000, 0, 0, 0}));
}

class GrenadeTest : public DirectFireTest {
 protected:
  // The first attack state after the advance: ATTACK for a gun burst,
  // ATTACK2 for a throw.
  // drawsToTen receives the number of draws made up to frame 10, the first
  // frame the gun may fire.
  STATE FirstAttack(int seed, UNIT_TYPE targetType, int arm2count, int* drawsToTen = nullptr) {
    // Starts a whole new match on each call, so a test can go through many seeds; the table edits
    // of the calling test stay in force.
    MakeDummy(UID::G_MG);
    Find(table, UID::G_MG)._type = targetType;
    Find(table, UID::U_Rifle)._arm2count = arm2count;
    StartMatch(seed);
    Spawn(UID::G_MG, SIDE::UP, 0, 700);
    rifleman = Spawn(UID::U_Rifle, SIDE::DOWN, 0, 0);
    GameLogic::Start();
    RunUntilFrame(10);
    // The seed is the cursor's starting position, so the difference is the number of draws. The
    // added 1000 covers a wrap: from 995 to 3 it gives 8.
    if (drawsToTen != nullptr) *drawsToTen = (d2::Rand::_index - seed % 1000 + 1000) % 1000;
    // Runs well past frame 10, because a throw first waits for the grenade's own, longer
    // cool-down.
    RunUntilFrame(60);
    for (int s : views.States(rifleman->Id())) {
      if (s == StateOf(STATE::ATTACK) || s == StateOf(STATE::ATTACK2)) return static_cast<STATE>(s);
    }
    return STATE::NONE;
  }
  // Replaced by each FirstAttack call, so it is to be read only together with the views of the
  // latest match.
  BaseUnit* rifleman = nullptr;
};

// The soldier throws when the first draw modulo 100 is below the chance, which is 20 against H and
// B and 70 against L and M. A remainder of 17 means a throw against all four, one of 50 only
// against L and M.
TEST_F(GrenadeTest, ThrowChanceByTargetArmour) {
  struct Row {
    UNIT_TYPE type;
    int chance;
  };
  const Row rows[] = {{UNIT_TYPE::H, 20}, {UNIT_TYPE::L, 70}, {UNIT_TYPE::M, 70}, {UNIT_TYPE::B, 20}};
  for (const Row& row : rows) {
    int throws = 0;
    for (int seed = 0; seed < 40; ++seed) {
      const bool expected = RandAfter(seed, 1) % 100 < row.chance;
      EXPECT_EQ(FirstAttack(seed, row.type, 1), expected ? STATE::ATTACK2 : STATE::ATTACK)
          << ToString(row.type) << " seed " << seed;
      throws += expected;
    }
    // Both outcomes have to occur within the 40 seeds, or the row would have tested one branch
    // only.
    EXPECT_GT(throws, 0);
    EXPECT_LT(throws, 40);
  }
}

TEST_F(GrenadeTest, WithoutGrenadesNoChoiceIsDrawn) {
  for (int seed = 0; seed < 20; ++seed) {
    int draws = 0;
    EXPECT_EQ(FirstAttack(seed, UNIT_TYPE::M, 0, &draws), STATE::ATTACK);
    EXPECT_EQ(draws, 1) << "only the gun's accuracy draw";
    // With a grenade the choice is drawn on the first facing frame; a gun
    // burst then draws its accuracy at frame 10, a throw waits for the
    // grenade's cool-down.
    const bool throws = RandAfter(seed, 1) % 100 < 70;
    EXPECT_EQ(FirstAttack(seed, UNIT_TYPE::M, 1, &draws), throws ? STATE::ATTACK2 : STATE::ATTACK);
    EXPECT_EQ(draws, throws ? 1 : 2) << seed;
  }
}

TEST_F(GrenadeTest, AMissingGrenadeRecordMeansNoThrow) {
  // Find gives a reference into the table, so its address less data() is the index of the record
  // to remove.
  table.erase(table.begin() + static_cast<std::ptrdiff_t>(&Find(table, UID::U_Grenade) - table.data()));
  for (int seed = 0; seed < 10; ++seed) {
    int draws = 0;
    // Three grenades are left to the soldier, yet without their record the choice is not even
    // drawn; the single draw is the gun's accuracy.
    EXPECT_EQ(FirstAttack(seed, UNIT_TYPE::M, 3, &draws), STATE::ATTACK);
    EXPECT_EQ(draws, 1);
  }
}

TEST_F(GrenadeTest, AThrowWindsUpThenLobsAQuarterArcAndCools) {
  // Seed 0's first draw is 17: below 70, so the soldier throws at a vehicle.
  ASSERT_LT(RandAfter(0, 1) % 100, 70);
  Find(table, UID::U_Grenade)._attackCoolFrame = 12;
  EXPECT_EQ(FirstAttack(0, UNIT_TYPE::M, 1), STATE::ATTACK2);
  const int id = rifleman->Id();
  const auto windUp = views.Frames(id, "OnSetState", StateOf(STATE::ATTACK2));
  ASSERT_EQ(windUp.size(), 1u);
  EXPECT_EQ(windUp[0], 12) << "waits for the grenade's own cool-down";
  // The wind-up begins at 12 and the shell leaves _attackStartFrame frames later, in the same
  // frame in which the soldier enters COOL.
  const int launch = windUp[0] + Stat::Get(UID::U_Rifle)->_attackStartFrame;
  const auto cool = views.Frames(id, "OnSetState", StateOf(STATE::COOL));
  ASSERT_FALSE(cool.empty());
  EXPECT_EQ(cool[0], launch);
  const auto shots = views.Frames(id, "OnAttack");
  // The match runs on to frame 60, so later gun shots are allowed here; only an OnAttack up to the
  // launch would be wrong.
  EXPECT_TRUE(shots.empty() || shots[0] > launch) << "a throw sends no OnAttack";
  const auto stops = views.Frames(id, "OnSetState", StateOf(STATE::STOP));
  ASSERT_GE(stops.size(), 3u);
  EXPECT_EQ(stops[2], windUp[0] + 12) << "cools for the grenade's cool-down from the wind-up";
  int shells = 0;
  for (const Call& c : views.calls) {
    if (c.op == "OnInit" && c.a[0] == static_cast<int>(UID::U_GrenadeShell)) {
      ++shells;
      EXPECT_EQ(c.frame, launch);
    }
  }
  EXPECT_EQ(shells, 1);
  // Counts the grenades thrown, not those left: with an _arm2count of 1, the one throw brings it
  // to 1 and no second shell follows.
  EXPECT_EQ(static_cast<SoldierGrenadeUnit*>(rifleman)->_grenadeCount, 1);
}

TEST_F(GrenadeTest, ATargetThatVanishedSendsTheSoldierToCoolWithoutWaiting) {
  MakeDummy(UID::G_MG);
  // Has to come after MakeDummy, which sets the hit points to 100000; with 10 the first shot
  // kills.
  Find(table, UID::G_MG)._hp = 10;
  Find(table, UID::U_Rifle)._multiFireSize = 3;
  Find(table, UID::U_Rifle)._multiFireCoolFrame = 4;
  Find(table, UID::U_Rifle)._muzzleVelocity = 1000;
  StartMatch();
  BaseUnit* target = Spawn(UID::G_MG, SIDE::UP, 0, 700);
  BaseUnit* unit = Spawn(UID::U_Rifle, SIDE::DOWN, 0, 0);
  GameLogic::Start();
  RunUntilFrame(20);
  // The first shot (frame 10) arrives at 11 and kills at 12; the next call
  // at 12 finds no target: COOL at once, STOP on the next frame.
  EXPECT_EQ(views.Frames(target->Id(), "OnDie"), (std::vector<int>{12}));
  // The burst has three shots and the second would be due at 14, but the soldier breaks off when
  // the target is gone. The U_MG in the burst test above fires on in the same case.
  EXPECT_EQ(views.Frames(unit->Id(), "OnAttack"), (std::vector<int>{10}));
  EXPECT_EQ(views.Frames(unit->Id(), "OnSetState", StateOf(STATE::COOL)), (std::vector<int>{12}));
  const auto stops = views.Frames(unit->Id(), "OnSetState", StateOf(STATE::STOP));
  EXPECT_EQ(stops.back(), 13);
}

TEST_F(GrenadeTest, CoolWaitsByAttackMode) {
  // Against an H target a throw needs a draw below 20; pick a seed whose
  // choice is the gun.
  int gunSeed = 0;
  while (RandAfter(gunSeed, 1) % 100 < SoldierGrenadeUnit::HUMAN_RATIO) ++gunSeed;
  // COOL begins at 11 in both rows, so the frame of the following STOP shows the wait alone: the
  // next frame without a mode, and 10 + 10 = 20 for the gun.
  struct Row {
    int seed;
    int arm2count;
    int stopAfterCool;  // the frame the burst's COOL gives way to STOP
  };
  const Row rows[] = {
      {0, 0, 12},         // no grenades: mode NONE, no wait
      {gunSeed, 1, 20},   // GUN: _attackCoolFrame since the shot at 10
  };
  for (const Row& row : rows) {
    EXPECT_EQ(FirstAttack(row.seed, UNIT_TYPE::H, row.arm2count), STATE::ATTACK) << row.arm2count;
    const int id = rifleman->Id();
    ASSERT_EQ(views.Frames(id, "OnAttack").front(), 10);
    ASSERT_EQ(views.Frames(id, "OnSetState", StateOf(STATE::COOL)).front(), 11);
    const auto stops = views.Frames(id, "OnSetState", StateOf(STATE::STOP));
    ASSERT_GE(stops.size(), 3u);
    EXPECT_EQ(stops[2], row.stopAfterCool) << row.arm2count;
  }
}

TEST_F(GrenadeTest, AThrowAimsWithTheSoldiersOwnAccuracyAndFliesWithTheGrenadesRecord) {
  // Seed 0's first draw (17) makes the soldier throw at a vehicle.
  ASSERT_LT(RandAfter(0, 1) % 100, 70);
  struct Row {
    int accuracy;
    int targetY;
    int firePosX;
    bool immediate;
  };
  // In the last row the muzzle lies 300 ahead while the target is at 250, so there is no flight
  // left and the shell is immediate.
  const Row rows[] = {
      {100, 700, 30, false},  // exact: the target's position
      {0, 700, 30, false},    // scattered: x, then y, by the soldier's own scatter
      {100, 250, 300, true},  // aim point nearer than the muzzle
  };
  for (const Row& row : rows) {
    MakeDummy(UID::G_MG);
    Find(table, UID::G_MG)._type = UNIT_TYPE::M;
    Props& soldier = Find(table, UID::U_Rifle);
    soldier._arm2count = 1;
    soldier._accuracy = row.accuracy;
    soldier._scatter = 100;
    soldier._firePosX = row.firePosX;
    // The grenade's own aim fields must play no part in the throw.
    Props& grenade = Find(table, UID::U_Grenade);
    // Set to the opposite of the soldier's accuracy, so a throw that read the wrong record would
    // scatter where it should be exact, or the other way round.
    grenade._accuracy = 100 - row.accuracy;
    grenade._scatter = 5000;
    grenade._muzzleVelocity = 150;
    grenade._radius = 90;
    StartMatch(0);
    BaseUnit* target = Spawn(UID::G_MG, SIDE::UP, 0, row.targetY);
    rifleman = Spawn(UID::U_Rifle, SIDE::DOWN, 0, 0);
    GameLogic::Start();
    // The wind-up starts at 30 (the grenade's cool-down), the throw at 35.
    RunUntilFrame(35);
    BallisticUnit* shell = nullptr;
    // Looks for the shell by its Uid among all bodies, since the soldier keeps no link to it that
    // the test could follow.
    for (d2::Unit* body : d2::Physics::_units) {
      auto* unit = static_cast<BaseUnit*>(body);
      if (unit->Uid() == UID::U_GrenadeShell) shell = static_cast<BallisticUnit*>(unit);
    }
    ASSERT_NE(shell, nullptr) << row.accuracy << " " << row.targetY;
    d2::Vector aim = target->_pos;
    if (row.accuracy == 0) {
      // Draws: the choice, the accuracy, then x and y.
      aim.Set(target->_pos._x - 100 + RandAfter(0, 3) % 200, target->_pos._y - 100 + RandAfter(0, 4) % 200);
    }
    EXPECT_TRUE(shell->_dest.Equal(aim)) << shell->_dest.ToString() << " vs " << aim.ToString();
    // The match began with seed 0, so the cursor itself is the number of draws: the choice and the
    // accuracy, plus x and y for a scattered throw.
    EXPECT_EQ(d2::Rand::_index, row.accuracy == 0 ? 4 : 2) << "no other draw";
    EXPECT_EQ(shell->_immediate, row.immediate);
    EXPECT_TRUE(shell->_pos.Equal(d2::Vector(0, row.firePosX))) << "created at the soldier's muzzle";
    // Speed, radius and damage come from the grenade's record, although the aim came from the
    // soldier's. The damage object is compared by address, as it is shared per kind.
    EXPECT_EQ(shell->_props->_speed, 150);
    EXPECT_EQ(shell->_props->_radius, 90);
    EXPECT_EQ(shell->_damage, Damage::GetDamageObj(*Stat::Get(UID::U_Grenade)));
    EXPECT_EQ(shell->_angle, BALLISTIC_ANGLE::QUARTER);
  }
}

}  // namespace
}  // namespace game::testing
