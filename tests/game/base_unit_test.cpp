#include "game/base_unit.h"

#include <gtest/gtest.h>

#include "core/physics.h"
#include "core/pool.h"
#include "sim_fixture.h"

namespace game::testing {
namespace {

// The step is the signed shorter way to the target angle, cut to the speed, and done means that
// the way was strictly less than the speed. From 100 to 35900 the way is -200; 200 is below 500,
// so the step is -200 and done is true. A way of 500 at speed 500 is covered whole, yet done stays
// false until a later call finds nothing left to turn.
TEST(BaseUnitTurning, GetRotationToTarget) {
  struct Row {
    int cur, to, speed, step;
    bool done;
  };
  const Row rows[] = {
      {0, 0, 100, 0, true},
      {0, 500, 100, 100, false},
      {500, 0, 100, -100, false},
      {0, 500, 500, 500, false},  // reaches the angle, done only on the next call
      {0, 500, 501, 500, true},
      {18000, 0, 100, -100, false},  // exactly half a turn: negative from the larger angle
      {0, 18000, 100, 100, false},
      {100, 35900, 500, -200, true},  // the shorter way crosses 0
      {35900, 100, 500, 200, true},
      {9000, 27001, 1000, -1000, false},
      {0, 500, 0, 0, false},  // no turning speed never turns and never finishes
      {0, 0, 0, 0, false},
  };
  for (const Row& r : rows) {
    // Starts as the opposite of the expected value, so a call that leaves done unwritten fails the
    // row.
    bool done = !r.done;
    EXPECT_EQ(BaseUnit::GetRotationToTarget(r.cur, r.to, r.speed, done), r.step) << r.cur << "->" << r.to;
    EXPECT_EQ(done, r.done) << r.cur << "->" << r.to << " at " << r.speed;
  }
}

TEST(BaseUnitTurning, RotationBySide) {
  EXPECT_EQ(BaseUnit::GetRotationBySide(SIDE::DOWN), 9000);
  EXPECT_EQ(BaseUnit::GetRotationBySide(SIDE::UP), 27000);
  EXPECT_EQ(BaseUnit::GetRotationBySide(SIDE::NONE), 27000);
}

class BaseUnitTest : public SimTest {
 protected:
  // An enemy that never moves and never fires.
  void MakeDummy(UID uid) {
    // Find gives a reference into the fixture's table, so the edits reach the units spawned after
    // the next StartMatch.
    Props& p = Find(table, uid);
    p._speed = 0;
    p._multiFireSize = 0;
  }
};

TEST_F(BaseUnitTest, InitSetsUpTheBody) {
  // 30 and 40 give a whole-number muzzle distance: the root of 900 + 1600 is 50.
  Find(table, UID::U_Sherman)._firePosX = 30;
  Find(table, UID::U_Sherman)._firePosY = 40;
  Find(table, UID::U_Sherman)._minRange = 200;
  StartMatch();
  BaseUnit* down = Spawn(UID::U_Sherman, SIDE::DOWN, 100, -200);
  BaseUnit* up = Spawn(UID::G_MG, SIDE::UP, 0, 2000);
  EXPECT_EQ(down->_rotation, 9000);
  EXPECT_EQ(down->_turretRotation, 9000);
  EXPECT_EQ(up->_rotation, 27000);
  // Each side has its own layer bit, 2 for DOWN and 1 for UP. The target mask 5 is the opposing
  // bit 1 plus the bit 4, so it leaves out the unit's own side.
  EXPECT_EQ(down->_layerMask, 2);
  EXPECT_EQ(up->_layerMask, 1);
  EXPECT_EQ(down->OppLayerMask(), 1);
  EXPECT_EQ(down->TargetLayerMask(), 5);
  EXPECT_EQ(down->_forward._x, 0);
  EXPECT_EQ(down->_forward._y, 6);
  EXPECT_EQ(down->_firePosDistance, 50);
  EXPECT_EQ(down->_firePosRotation, d2::Math::Atan(40, 30));
  EXPECT_EQ(down->_minRangePow2, 40000);
  EXPECT_EQ(down->_checkFrameMod, down->Id() % 4);
  EXPECT_EQ(down->_weight, 10);
  EXPECT_EQ(down->CurHp(), 600);
  EXPECT_TRUE(d2::Physics::Exist(down->Id()));
  EXPECT_EQ(views.Of(down->Id(), "OnInit")[0].a,
            (std::vector<int>{static_cast<int>(UID::U_Sherman), 100, -200, 9000, 0}));
  // The STOP state is reported by the spawn itself, before any frame has run.
  EXPECT_EQ(views.States(down->Id()), (std::vector<int>{StateOf(STATE::STOP)}));
}

// Both enemies are at a squared distance of 300 * 300 + 2000 * 2000 = 4090000, so only the order
// of creation can decide. Swapping left and right between the rounds rules out a preference for
// one side of the field.
TEST_F(BaseUnitTest, EqualDistancesPickTheEarlierInTheList) {
  MakeDummy(UID::G_MG);
  for (bool leftFirst : {false, true}) {
    StartMatch();
    BaseUnit* a = Spawn(UID::G_MG, SIDE::UP, leftFirst ? -300 : 300, 0);
    BaseUnit* b = Spawn(UID::G_MG, SIDE::UP, leftFirst ? 300 : -300, 0);
    BaseUnit* unit = Spawn(UID::U_MG, SIDE::DOWN, 0, -2000);
    GameLogic::Start();
    Run(1);
    EXPECT_EQ(unit->_targetId, a->Id()) << leftFirst;
    (void)b;
  }
}

TEST_F(BaseUnitTest, WithoutEnemiesAMovingUnitStandsSilentAndAStoppedOneReports) {
  StartMatch();
  BaseUnit* mover = Spawn(UID::U_MG, SIDE::DOWN, 0, 0);
  GameLogic::Start();
  // Counted after Start, so the calls made by spawning and starting are left out and the three
  // frames must add none.
  const size_t before = views.calls.size();
  Run(3);
  EXPECT_EQ(views.calls.size(), before) << "no view call without a target";
  EXPECT_EQ(mover->State(), STATE::MOVE);
  EXPECT_EQ(mover->_pos._y, 0);

  // This match leaves out GameLogic::Start, so the unit stays in STOP and reports OnStop in each
  // frame. Frame numbers begin again at 1 with the new match.
  StartMatch();
  BaseUnit* stopped = Spawn(UID::U_MG, SIDE::DOWN, 0, 0);
  Run(3);
  EXPECT_EQ(stopped->State(), STATE::STOP);
  EXPECT_EQ(views.Frames(stopped->Id(), "OnStop"), (std::vector<int>{1, 2, 3}));
}

TEST_F(BaseUnitTest, AnEnemyInsideTheMinimumRangeDoesNotStopTheAdvance) {
  MakeDummy(UID::G_MG);
  // The enemy at 300 is nearer than this minimum of 500, so it may be picked as the target but
  // gives no reason to stop.
  Find(table, UID::U_MG)._minRange = 500;
  StartMatch();
  BaseUnit* enemy = Spawn(UID::G_MG, SIDE::UP, 0, 300);
  BaseUnit* unit = Spawn(UID::U_MG, SIDE::DOWN, 0, 0);
  GameLogic::Start();
  Run(5);
  EXPECT_EQ(unit->State(), STATE::MOVE);
  EXPECT_EQ(unit->_targetId, enemy->Id());
  EXPECT_GT(unit->_pos._y, 0);
  EXPECT_EQ(views.Frames(unit->Id(), "OnMove").size(), 5u);
}

TEST_F(BaseUnitTest, AttackStartsInTheFrameTheTurnFinishes) {
  MakeDummy(UID::G_MG);
  // Without a cool-down the first shot waits for the turn alone, so its frame shows when the turn
  // was done.
  Find(table, UID::U_MG)._attackCoolFrame = 0;
  LoadTable(table);
  const int look = d2::Physics::LookRotation(d2::Vector(0, 0), d2::Vector(120, 900));
  const int b = 9000 - look;
  ASSERT_GT(b, 0);
  // Worked with b = 760: speed 761 is more than the way left, so the turn is done in frame 2.
  // Speed 760 uses up the way in frame 2 but is done in frame 3. Speed 381 leaves 379 after frame
  // 2 and is done in frame 3; speed 254 leaves 506, then 252, and is done in frame 4.
  struct Row {
    int rotateSpeed;
    int attackFrame;
  };
  // Frame 1 stops the advance; the turning starts in frame 2.
  const Row rows[] = {{b + 1, 2}, {b, 3}, {(b + 1) / 2 + 1, 3}, {b / 3 + 1, 4}};
  for (const Row& row : rows) {
    Find(table, UID::U_MG)._rotateSpeed = row.rotateSpeed;
    StartMatch();
    Spawn(UID::G_MG, SIDE::UP, 120, 900);
    BaseUnit* unit = Spawn(UID::U_MG, SIDE::DOWN, 0, 0);
    GameLogic::Start();
    Run(6);
    const auto shots = views.Frames(unit->Id(), "OnAttack");
    ASSERT_FALSE(shots.empty()) << row.rotateSpeed;
    EXPECT_EQ(shots[0], row.attackFrame) << "turn " << b << " at " << row.rotateSpeed;
  }
}

TEST_F(BaseUnitTest, StateCycleOfAFightingUnit) {
  MakeDummy(UID::G_MG);
  Find(table, UID::G_MG)._hp = 25;
  Find(table, UID::U_MG)._destroyDelayFrame = 20;
  // The enemy at 700 lies beyond this range, so the unit has to advance first; that is where the
  // MOVE in the expected list comes from.
  Find(table, UID::U_MG)._maxRange = 600;
  StartMatch();
  BaseUnit* enemy = Spawn(UID::G_MG, SIDE::UP, 0, 700);
  BaseUnit* unit = Spawn(UID::U_MG, SIDE::DOWN, 0, 0);
  GameLogic::Start();
  RunUntilFrame(60);
  // Three shots of 10 kill the enemy; the unit then has nothing to do.
  EXPECT_FALSE(d2::Physics::Exist(enemy->Id()));
  // STOP from the spawn, MOVE from the start, STOP in range, then ATTACK, COOL, STOP for each of
  // the three shots. The enemy's 25 hit points go to 15, to 5 and to 0.
  const std::vector<int> expected = {
      StateOf(STATE::STOP), StateOf(STATE::MOVE),   StateOf(STATE::STOP), StateOf(STATE::ATTACK),
      StateOf(STATE::COOL), StateOf(STATE::STOP),   StateOf(STATE::ATTACK), StateOf(STATE::COOL),
      StateOf(STATE::STOP), StateOf(STATE::ATTACK), StateOf(STATE::COOL), StateOf(STATE::STOP),
  };
  EXPECT_EQ(views.States(unit->Id()), expected);

  // Killed with a destroy delay of 20: dead now, destroyed 20 frames later.
  Props lethal = MakeProps(UID::G_MG);
  lethal._damage = 1000;
  Damage killer;
  killer.Set(lethal);
  unit->EnqueueCommand(DamageUnitCommand::Create(&killer));
  GameLogic::Update();
  // The queued command runs inside the Update above, so the frame read here is the frame of death,
  // from which the destroy delay is counted.
  const int death = GameLogic::Frame();
  EXPECT_EQ(unit->State(), STATE::DEAD);
  EXPECT_FALSE(d2::Physics::Exist(unit->Id()));
  // A command reaching a dead unit never runs.
  unit->EnqueueCommand(DamageUnitCommand::Create(&killer));
  RunUntilFrame(death + 25);
  EXPECT_EQ(views.Frames(unit->Id(), "OnHit"), (std::vector<int>{death}));
  EXPECT_EQ(views.Frames(unit->Id(), "OnDestroyUnit"), (std::vector<int>{death + 20}));
  const std::vector<int> states = views.States(unit->Id());
  const std::vector<int> tail(states.end() - 2, states.end());
  EXPECT_EQ(tail, (std::vector<int>{StateOf(STATE::DEAD), StateOf(STATE::DESTROY)}));
  EXPECT_EQ(views.Of(unit->Id()).back().op, "OnDestroyUnit") << "the last call a view receives";
}

TEST_F(BaseUnitTest, ABlockedMoveTurnsAwayFromTheBlocker) {
  struct Row {
    int blockerX;
    int blockerCurrentSpeed;  // -1: as the blocker's own state gives it
    int expectedDir;
  };
  const Row rows[] = {
      {10, -1, BaseUnit::CCW},   // blocker right of the heading: turn left
      {-10, -1, BaseUnit::CW},   // blocker left: turn right
      {10, 10, BaseUnit::CCW},   // blocker marching at the mover's speed: always CCW
      {-10, 10, BaseUnit::CCW},
  };
  for (const Row& row : rows) {
    MakeDummy(UID::G_MG);
    Find(table, UID::U_Sherman)._speed = 0;
    StartMatch();
    Spawn(UID::G_MG, SIDE::UP, 0, 3000);
    BaseUnit* mover = Spawn(UID::U_MG, SIDE::DOWN, 0, -40);
    BaseUnit* blocker = Spawn(UID::U_Sherman, SIDE::DOWN, row.blockerX, 50);
    // Only the mover is started; the blocker stays in STOP, so its own state gives it no marching
    // speed.
    mover->OnStart();
    Run(1);  // picks the target; moves; its old box does not reach the blocker yet
    ASSERT_EQ(mover->_rotDir, 0);
    // Written between the two frames, so the collision check of the second frame sees the changed
    // speed.
    if (row.blockerCurrentSpeed >= 0) blocker->_currentSpeed = row.blockerCurrentSpeed;
    const int rotationBefore = mover->_rotation;
    GameLogic::Update();
    EXPECT_EQ(mover->_rotDir, row.expectedDir) << row.blockerX << " " << row.blockerCurrentSpeed;
    // One blocked frame turns the body by 1000 in the chosen direction; the wrap keeps the result
    // within a full turn.
    EXPECT_EQ(mover->_rotation, d2::Math::WrapTo360(rotationBefore + row.expectedDir * 1000));
    EXPECT_EQ(mover->_lastColFrame, GameLogic::Frame());
  }
}

TEST_F(BaseUnitTest, ATurretTurnsAloneWhileStandingAndFollowsTheBodyWhileMoving) {
  MakeDummy(UID::G_MG);
  Find(table, UID::U_Sherman)._maxRange = 600;
  StartMatch();
  BaseUnit* enemy = Spawn(UID::G_MG, SIDE::UP, 1000, 0);
  BaseUnit* tank = Spawn(UID::U_Sherman, SIDE::DOWN, 0, 0);
  GameLogic::Start();
  Run(1);
  // Moving: the body turns towards the target and the turret turns with it.
  EXPECT_EQ(tank->_rotation, 9000 - 300);
  EXPECT_EQ(tank->_turretRotation, 9000 - 300);
  // The distance to the enemy falls from about 1000 to 500, below the range of 600, so the tank
  // stops and from then on turns the turret alone.
  tank->_pos.Set(500, 0);  // now inside the band
  tank->PostMove();
  Run(2);  // frame 2 stops, frame 3 turns
  EXPECT_EQ(tank->State(), STATE::STOP);
  EXPECT_EQ(tank->_rotation, 9000 - 300) << "the body stands";
  EXPECT_EQ(tank->_turretRotation, 9000 - 600);
  // The view gets the body's angle first and the turret's second: the body keeps 8700 while the
  // turret goes on by 300 to 8400.
  EXPECT_EQ(views.Of(tank->Id(), "OnRotate").back().a, (std::vector<int>{8700, 8400}));
  (void)enemy;
}

// A turn of any size leaves the heading normalised, turns a turret with the
// body, steps along the new heading and tells the view the new angles; a
// turn of a whole circle or more is the turn of its remainder.
TEST_F(BaseUnitTest, ATurnOfAnySizeNormalisesTheHeadingAndItsStep) {
  const int turns[] = {0,      1,      -1,      17999,   -18000,  35999,  -35999, 36000,
                       -36000, 36001,  -36001,  72000 + 250, -108000 - 7, 1000000, -1000000};
  for (int turn : turns) {
    StartMatch();
    BaseUnit* tank = Spawn(UID::U_Sherman, SIDE::DOWN, 0, 0);
    ASSERT_EQ(tank->_rotation, 9000);
    tank->RotateAll(turn);
    const int expected = d2::Math::WrapTo360(9000 + turn % 36000);
    EXPECT_EQ(tank->_rotation, expected) << turn;
    EXPECT_EQ(tank->_turretRotation, expected) << turn;
    const d2::Vector step = d2::Vector::CreateByRotation(expected, tank->_props->_speed);
    EXPECT_EQ(tank->_forward._x, step._x) << turn;
    EXPECT_EQ(tank->_forward._y, step._y) << turn;
    EXPECT_EQ(views.Of(tank->Id(), "OnRotate").back().a, (std::vector<int>{expected, expected})) << turn;
  }
}

}  // namespace
}  // namespace game::testing
