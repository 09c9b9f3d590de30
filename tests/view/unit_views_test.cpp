/*
 * Drives the views of soldiers, guns, vehicles, projectiles and shells through the calls a running
 * match makes: OnInit, then state changes, moves, turns and attacks, then OnDie or OnExplode, and
 * finally OnDestroyUnit. The results are read from the scene, as active copies of effects,
 * ragdolls, renderers, animator states and sound requests. Views come from the pool, so many tests
 * fetch the same view a second time and check that OnInit undoes everything the last death
 * changed. Positions and heights are passed in hundredths of a scene unit and angles in hundredths
 * of a degree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/animator.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/particle_system.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/time.h"
#include "view/auto_release.h"
#include "view/ballistic_controller.h"
#include "view/bomb_crater_controller.h"
#include "view/brown_smoke.h"
#include "view/camera_shake.h"
#include "view/die_pos.h"
#include "view/field_gun_controller.h"
#include "view/gun_projectile_controller.h"
#include "view/ragdoll_controller.h"
#include "view/rebounder.h"
#include "view/res.h"
#include "view/soldier_controller.h"
#include "view/soldier_mortar_controller.h"
#include "view/str.h"
#include "match/match_info.h"
#include "sound/sound_manager.h"
#include "view/unit_view_factory.h"
#include "view/util.h"
#include "view/vehicle_turret_controller.h"
#include "view/view_constant.h"
#include "view_fixture.h"

namespace {

using game::ATTACK_TYPE;
using game::STATE;
using game::UID;
using view_testing::ViewTest;

glm::vec3 Facing(const engine::Transform& t) { return t.forward(); }

bool AllEnabled(const UnitController& view) {
  for (const engine::Renderer* r : view._renderers) {
    if (!r->enabled()) return false;
  }
  // A view without renderers does not count as enabled, so an empty list cannot make a check pass
  // unnoticed.
  return !view._renderers.empty();
}

bool NoneEnabled(const UnitController& view) {
  for (const engine::Renderer* r : view._renderers) {
    if (r->enabled()) return false;
  }
  // Unlike AllEnabled this holds for an empty list, so the two are not exact opposites.
  return true;
}

// Every ragdoll copy in the scene.
int Ragdolls() { return static_cast<int>(engine::GameObject::FindObjectsOfType<RagDollController>().size()); }

TEST(DiePos, PicksTheOffsetByUnitId) {
  struct Row {
    int id;
    glm::vec3 offset;
  };
  // Id 9 gets the offset of id 1, so the directions come round again for higher ids. The diagonals
  // use 7 because a step of (7, 7) is about 9.9 long, close to the straight 10.
  const Row rows[] = {{1, {0, 0, 10}}, {9, {0, 0, 10}}, {2, {7, 0, 7}}, {3, {7, 0, -7}},
                      {4, {-7, 0, 7}}, {8, {10, 0, 0}}, {7, {-10, 0, 0}}, {6, {0, 0, -10}}};
  for (const Row& row : rows) {
    EXPECT_EQ(DiePos::Get(glm::vec3(1, 2, 3), row.id), glm::vec3(1, 2, 3) + row.offset) << "id " << row.id;
  }
}

TEST(UtilExtras, FlagRotationAndSystemRandom) {
  MatchInfo::_mySide = game::SIDE::DOWN;
  EXPECT_NEAR(glm::dot(Util::GetFlagRotation() * glm::vec3(0, 0, 1), glm::vec3(0, 0, 1)), 1.0f, 1e-5f);
  MatchInfo::_mySide = game::SIDE::UP;
  EXPECT_NEAR(glm::dot(Util::GetFlagRotation() * glm::vec3(0, 0, 1), glm::vec3(0, 0, -1)), 1.0f, 1e-5f);
  // The side is static and would otherwise carry over into later tests.
  MatchInfo::_mySide = game::SIDE::DOWN;
  std::set<int> seen;
  for (int i = 0; i < 300; ++i) seen.insert(Util::SysRandNext(0, 3));
  // The upper bound is excluded. With 300 draws the chance of missing one of the three values is
  // negligible.
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
  // An empty range gives its lower bound.
  EXPECT_EQ(Util::SysRandNext(5, 5), 5);
}

TEST_F(ViewTest, ReusedSoldierViewShowsEveryPartAgain) {
  auto* view = View<SoldierController>(UID::U_Rifle);
  ASSERT_NE(view, nullptr);
  game::BaseUnit* first = Unit(UID::U_Rifle, ATTACK_TYPE::G);
  view->OnInit(first, d2::Vector(100, -200), 9000, 0);
  EXPECT_TRUE(AllEnabled(*view));
  EXPECT_TRUE(view->_shadow->activeSelf());
  // Death by an explosive hides the soldier's parts and shadow, which is the state the next OnInit
  // has to undo.
  view->OnDie(ATTACK_TYPE::E);
  EXPECT_TRUE(NoneEnabled(*view));
  EXPECT_FALSE(view->_shadow->activeSelf());
  view->OnDestroyUnit();
  EXPECT_FALSE(view->gameObject().activeSelf());

  auto* again = View<SoldierController>(UID::U_Rifle);
  // The pool returns the same view, so the checks below are about restoring it and not about a new
  // copy.
  EXPECT_EQ(again, view);
  again->OnInit(Unit(UID::U_Rifle, ATTACK_TYPE::G), d2::Vector(-300, -400), 9000, 0);
  EXPECT_TRUE(again->gameObject().activeInHierarchy());
  EXPECT_TRUE(AllEnabled(*again));
  EXPECT_TRUE(again->_shadow->activeSelf());
  // Position (-300, -400) in hundredths becomes x = -3 and z = -4 on the ground.
  EXPECT_EQ(again->transform().position(), glm::vec3(-3, 0, -4));
}

TEST_F(ViewTest, ExplosiveDeathThrowsARagdollThatGoesAfterThreeSeconds) {
  auto* view = View<SoldierController>(UID::G_Rifle);
  view->OnInit(Unit(UID::G_Rifle, ATTACK_TYPE::G), d2::Vector(0, 500), 27000, 0);
  while (engine::Time::fixedTime() < 12.0f - 0.001f) engine_.Frame(0.1);
  // The clock was first moved on to 12 seconds, so a lifetime counted from zero instead of from
  // the ragdoll's birth would end at once.
  ASSERT_EQ(Ragdolls(), 0);
  view->OnDie(ATTACK_TYPE::E);
  ASSERT_EQ(Ragdolls(), 1);
  RagDollController* ragdoll = engine::GameObject::FindObjectOfType<RagDollController>();
  // Held weakly because the ragdoll is destroyed at the end of its life, unlike the effects that
  // return to a pool.
  engine::WeakRef<engine::GameObject> body(&ragdoll->gameObject());
  EXPECT_EQ(body->name(), "G_RagdollA(Clone)");
  ASSERT_NE(ragdoll->_rb, nullptr);
  EXPECT_GT(ragdoll->_rb->velocity.y, 0.0f);
  const float born = ragdoll->_initTime;
  // The tolerance is one fixed step of 0.02 and a little rounding.
  EXPECT_NEAR(born, 12.0f, 0.021f);
  while (engine::Time::fixedTime() < born + 3.0f - 0.001f) engine_.Frame(0.02);
  EXPECT_TRUE(body) << "still there at its third second";
  Run(0.1);
  EXPECT_FALSE(body);
}

TEST_F(ViewTest, OtherDeathsPlayADeathAnimation) {
  for (ATTACK_TYPE type : {ATTACK_TYPE::G, ATTACK_TYPE::C, ATTACK_TYPE::S, ATTACK_TYPE::N}) {
    auto* view = View<SoldierController>(UID::U_SMG);
    view->OnInit(Unit(UID::U_SMG, ATTACK_TYPE::G, 3), d2::Vector(0, 0), 9000, 0);
    view->OnDie(type);
    const std::string_view state = view->_anim->GetCurrentAnimatorStateInfo(0).name;
    // Which of the three animations plays is left open, so each of them is accepted.
    EXPECT_TRUE(state == "death1" || state == "death2" || state == "death3") << state;
    // The body stays visible, since no ragdoll takes its place.
    EXPECT_TRUE(AllEnabled(*view));
    EXPECT_EQ(Ragdolls(), 0);
    // Gives the view back, so that the next attack type also tests a view that has died before.
    view->OnDestroyUnit();
  }
}

TEST_F(ViewTest, AutomaticWeaponFlashesOncePerBurstSingleShotEveryShot) {
  auto* smg = View<SoldierController>(UID::U_SMG);
  game::BaseUnit* burst = Unit(UID::U_SMG, ATTACK_TYPE::G, 3);
  smg->OnInit(burst, d2::Vector(0, 0), 9000, 0);
  smg->OnAttack(9000, 0, 0, 0);
  // The first shot arrives before the state is ATTACK and makes the flash; the rest of the burst
  // finds the state already set and adds none.
  burst->_state = STATE::ATTACK;
  smg->OnAttack(9000, 0, 0, 1);
  smg->OnAttack(9000, 0, 0, 2);
  EXPECT_EQ(ActiveCopies(Str::GunShotMulti), 1);

  auto* rifle = View<SoldierController>(UID::U_Rifle);
  rifle->OnInit(Unit(UID::U_Rifle, ATTACK_TYPE::G, 1), d2::Vector(200, 0), 9000, 0);
  for (int shot = 0; shot < 3; ++shot) rifle->OnAttack(9000, 0, 0, 0);
  // No time passes between the shots, so no flash has been released and all three are counted.
  EXPECT_EQ(ActiveCopies(Str::GunShot), 3);
  const glm::vec3 flashAt = rifle->_firePoint->position();
  EXPECT_NEAR(flashAt.x, 2.0f, 1e-5f);
}

TEST_F(ViewTest, MortarCarriesItsWeaponWhileMovingAndRecoilsOnEveryShot) {
  auto* view = View<SoldierMortarController>(UID::U_Mortar);
  ASSERT_NE(view, nullptr);
  engine::GameObject* stop = view->_mortarStop.Resolve(*view);
  engine::GameObject* move = view->_mortarMove.Resolve(*view);
  // The template already shows the standing mortar, even before OnInit.
  EXPECT_TRUE(stop->activeSelf());
  EXPECT_FALSE(move->activeSelf());
  view->OnInit(Unit(UID::U_Mortar, ATTACK_TYPE::E), d2::Vector(0, 0), 9000, 0);
  view->OnSetState(STATE::MOVE);
  EXPECT_FALSE(stop->activeSelf());
  // The two weapon models take turns: exactly one is visible, depending on whether the crew is
  // moving.
  EXPECT_TRUE(move->activeSelf());
  EXPECT_EQ(view->_anim->GetCurrentAnimatorStateInfo(0).name, "guard_run");
  view->OnSetState(STATE::STOP);
  EXPECT_TRUE(stop->activeSelf());
  view->OnAttack(9000, 0, 0, 0);
  EXPECT_EQ(ActiveCopies(Str::CannonShot), 1);
  // The recoil is only checked to have started; its course is covered by the field gun test.
  EXPECT_TRUE(view->_rebounder2->running());
}

TEST_F(ViewTest, FieldGunCrewDiesAnimatedAndOnlyTheFirstShoots) {
  auto* view = View<FieldGunController>(UID::G_Pak40);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->_anims.size(), 2u);
  view->OnInit(Unit(UID::G_Pak40, ATTACK_TYPE::C), d2::Vector(0, 1000), 27000, 0);
  view->OnSetState(STATE::STOP);
  view->OnSetState(STATE::ATTACK);
  EXPECT_EQ(view->_anims[0]->GetCurrentAnimatorStateInfo(0).name, "combat_shoot");
  // One of the crew fires while the other stays idle, although both got the same state change.
  EXPECT_EQ(view->_anims[1]->GetCurrentAnimatorStateInfo(0).name, "combat_idle");
  view->OnDie(ATTACK_TYPE::E);
  // The same attack type throws a ragdoll for a lone soldier, but here the crew plays its death
  // animations.
  EXPECT_EQ(Ragdolls(), 0);
  EXPECT_EQ(ActiveCopies(Str::VehicleExplosion), 1);
  EXPECT_TRUE(NoneEnabled(*view));
  for (engine::Animator* anim : view->_anims) {
    // Comparing only the first five letters accepts any of the numbered death animations.
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).name.substr(0, 5), "death");
  }
  for (const auto& shadow : view->_shadows) EXPECT_FALSE(shadow.Resolve(*view)->activeSelf());
  view->OnDestroyUnit();
  auto* again = View<FieldGunController>(UID::G_Pak40);
  ASSERT_EQ(again, view);
  again->OnInit(Unit(UID::G_Pak40, ATTACK_TYPE::C), d2::Vector(0, 1000), 27000, 0);
  EXPECT_TRUE(AllEnabled(*again));
  // Each shadow was switched off by the death and has to be back after the second OnInit.
  for (const auto& shadow : again->_shadows) EXPECT_TRUE(shadow.Resolve(*again)->activeSelf());
}

TEST_F(ViewTest, RecoilDipsAndComesBackExactly) {
  auto* view = View<FieldGunController>(UID::G_Pak40);
  view->OnInit(Unit(UID::G_Pak40, ATTACK_TYPE::C), d2::Vector(0, 0), 9000, 0);
  Rebounder2* recoil = view->_rebounder2;
  ASSERT_NE(recoil, nullptr);
  engine::Transform& barrel = recoil->_target.Resolve(*recoil)->transform();
  // The resting rotation is kept to measure the dip against and to compare with at the end.
  const glm::quat rest = barrel.rotation();
  Run(0.1);
  const float start = engine::Time::fixedTime();
  view->OnAttack(9000, 0, 0, 0);
  float deepest = 0;
  while (engine::Time::fixedTime() < start + 0.45f) {
    engine_.Frame(0.02);
    // Angle between the barrel's present and resting directions; the largest value seen is the
    // depth of the dip.
    deepest = std::max(deepest, engine::Angle(barrel.forward(), rest * glm::vec3(0, 0, 1)));
  }
  // The key angle is jittered by up to half a degree and the 20 ms steps
  // sample the dip up to 0.4 degrees off its deepest point.
  EXPECT_NEAR(deepest, 5.0f, 1.0f);
  Run(0.4);
  EXPECT_FALSE(recoil->running());
  // Compared exactly: a remainder left by small turns would fail here, and in play it would add up
  // shot after shot.
  EXPECT_EQ(barrel.rotation(), rest);
}

TEST_F(ViewTest, TurretAndHullTurnIndependently) {
  auto* view = View<VehicleTurretController>(UID::G_Tiger);
  ASSERT_NE(view, nullptr);
  view->OnInit(Unit(UID::G_Tiger, ATTACK_TYPE::C), d2::Vector(0, 0), 9000, 0);
  // The first angle is for the hull, the second for the turret. Angle 0 points along +x, 9000
  // along +z, 18000 along -x and 27000 along -z.
  view->OnRotate(9000, 0);
  EXPECT_NEAR(glm::dot(Facing(view->transform()), glm::vec3(0, 0, 1)), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::dot(Facing(*view->_turret), glm::vec3(1, 0, 0)), 1.0f, 1e-5f);
  view->OnRotate(18000, 0);
  EXPECT_NEAR(glm::dot(Facing(view->transform()), glm::vec3(-1, 0, 0)), 1.0f, 1e-5f);
  // The hull has turned by 90 degrees but the turret still points along +x, so its direction is
  // set in the world and not carried round by the hull.
  EXPECT_NEAR(glm::dot(Facing(*view->_turret), glm::vec3(1, 0, 0)), 1.0f, 1e-5f);
  // An attack turns the turret too, at once and before any frame has run.
  view->OnAttack(18000, 27000, 0, 0);
  EXPECT_NEAR(glm::dot(Facing(*view->_turret), glm::vec3(0, 0, -1)), 1.0f, 1e-5f);
  EXPECT_EQ(ActiveCopies(Str::CannonHeavyShot), 1);
}

TEST_F(ViewTest, LightTurretsUseTheLightCannonFlash) {
  struct Row {
    UID uid;
    ATTACK_TYPE type;
    const char* flash;
  };
  // The flash depends on the kind and on the attack type: the Sherman has the heavy flash for E
  // and the gun flash for G.
  const Row rows[] = {{UID::G_Puma, ATTACK_TYPE::C, Str::CannonShot},
                      {UID::U_GreyHound, ATTACK_TYPE::C, Str::CannonShot},
                      {UID::G_Tiger, ATTACK_TYPE::C, Str::CannonHeavyShot},
                      {UID::U_Sherman, ATTACK_TYPE::E, Str::CannonHeavyShot},
                      {UID::U_Sherman, ATTACK_TYPE::G, Str::GunShot}};
  for (const Row& row : rows) {
    auto* view = View<VehicleTurretController>(row.uid);
    view->OnInit(Unit(row.uid, row.type, 3), d2::Vector(0, 0), 9000, 0);
    // Checks the template selected in OnInit, without firing a shot.
    EXPECT_EQ(view->_fireParticle, Res::GetTemplate(row.flash)) << game::ToString(row.uid);
    view->OnDie(ATTACK_TYPE::C);
    // Returning the view matters for the Sherman rows: the next one gets the used view and has to
    // choose its flash anew.
    view->OnDestroyUnit();
  }
}

TEST_F(ViewTest, VehicleDeathLeavesWreckCraterRagdollAndReleasesTheSmoke) {
  auto* view = View<VehicleTurretController>(UID::U_Sherman);
  view->OnInit(Unit(UID::U_Sherman, ATTACK_TYPE::C), d2::Vector(500, -500), 9000, 0);
  ASSERT_NE(view->_brownSmoke, nullptr);
  // Kept separately because the view gives up its own pointer when it dies.
  BrownSmoke* smoke = view->_brownSmoke;
  EXPECT_EQ(smoke->transform().parent(), &view->transform());
  view->OnSetState(STATE::MOVE);
  // Smoke comes out only while the vehicle moves, and stopping ends the emission without releasing
  // the effect.
  EXPECT_TRUE(smoke->_brownSmokeParticle->isEmitting());
  view->OnSetState(STATE::STOP);
  EXPECT_FALSE(smoke->_brownSmokeParticle->isEmitting());

  // Looked up before the death, so that the same turret object can be checked when it is hidden
  // and again after reuse.
  engine::GameObject* turret = view->_throwObject.Resolve(*view);
  view->OnDie(ATTACK_TYPE::C);
  EXPECT_EQ(view->_brownSmoke, nullptr);
  // The smoke has to leave the vehicle before going back to the pool, or another vehicle would
  // receive it under a foreign parent.
  EXPECT_EQ(smoke->transform().parent(), nullptr);
  EXPECT_FALSE(smoke->gameObject().activeSelf());
  // The real turret is hidden and a separate wreck object is thrown up in its place.
  EXPECT_FALSE(turret->activeSelf());
  engine::GameObject* wreck = view->_deadObj->_deadObj.Get();
  ASSERT_NE(wreck, nullptr);
  EXPECT_TRUE(wreck->activeSelf());
  EXPECT_GT(view->_deadObj->_rb->velocity.y, 0.0f);
  EXPECT_EQ(Ragdolls(), 1);
  EXPECT_EQ(ActiveCopies(Str::VehicleExplosion), 1);
  EXPECT_EQ(ActiveCopies(Str::VehicleFire), 1);
  EXPECT_EQ(ActiveCopies(Str::BombCrater), 1);
  EXPECT_EQ(shake_->_shake, CameraShake::_numberOfShakesTiny);
  // The wreck is expected to go with OnDestroyUnit, the last call, when the view itself returns to
  // the pool.
  view->OnSetState(STATE::DEAD);
  view->OnDestroyUnit();
  EXPECT_FALSE(wreck->activeSelf());

  auto* again = View<VehicleTurretController>(UID::U_Sherman);
  ASSERT_EQ(again, view);
  again->OnInit(Unit(UID::U_Sherman, ATTACK_TYPE::C), d2::Vector(0, 0), 9000, 0);
  // Reuse reverses the exchange: the turret is back and the wreck stays hidden.
  EXPECT_TRUE(turret->activeSelf());
  EXPECT_FALSE(wreck->activeSelf());
  EXPECT_TRUE(AllEnabled(*again));
  // The smoke was given up at death, so OnInit has to fetch one again and attach it.
  ASSERT_NE(again->_brownSmoke, nullptr);
  EXPECT_EQ(again->_brownSmoke->transform().parent(), &again->transform());
  EXPECT_TRUE(again->_brownSmoke->gameObject().activeInHierarchy());
}

TEST_F(ViewTest, HullGunVehicleFlashesOncePerMachineGunBurst) {
  auto* view = View<VehicleController>(UID::U_Jeep);
  ASSERT_NE(view, nullptr);
  game::BaseUnit* jeep = Unit(UID::U_Jeep, ATTACK_TYPE::G, 3);
  view->OnInit(jeep, d2::Vector(0, 0), 9000, 0);
  view->OnAttack(9000, 0, 0, 0);
  // Later shots of a burst are recognised by this state, so it is set only after the first shot.
  jeep->_state = STATE::ATTACK;
  view->OnAttack(9000, 0, 0, 1);
  view->OnAttack(9000, 0, 0, 2);
  EXPECT_EQ(ActiveCopies(Str::GunShotMulti), 1);
  EXPECT_EQ(view->_deadObj.get(), nullptr) << "no thrown part in this template";
}

TEST_F(ViewTest, BulletLeavesItsEffectAtTheHitOrOnTheGround) {
  auto* bullet = View<GunProjectileController>(UID::GunProjectile);
  ASSERT_NE(bullet, nullptr);
  game::BaseUnit* target = Unit(UID::U_Rifle, ATTACK_TYPE::G);
  bullet->OnInit(Unit(UID::GunProjectile, ATTACK_TYPE::N), d2::Vector(0, 0), 9000, 120);
  // The last argument is the height: 120 becomes 1.2.
  EXPECT_EQ(bullet->transform().position(), glm::vec3(0, 1.2f, 0));
  bullet->OnMove(d2::Vector(0, 300), 110);
  // A hit on a unit leaves GunHit at the height of the hit, here 0.9. Without a target the bullet
  // struck the ground and leaves GunDebris at 0.01.
  bullet->OnExplode(target, d2::Vector(0, 320), 90);
  // The same bullet explodes twice here just to compare both outcomes; no crater may come of
  // either.
  bullet->OnExplode(nullptr, d2::Vector(50, 330), 0);
  ASSERT_EQ(ActiveCopies(Str::GunHit), 1);
  ASSERT_EQ(ActiveCopies(Str::GunDebris), 1);
  EXPECT_EQ(ActiveCopies(Str::BombCrater), 0);
  for (auto* e : engine::GameObject::FindObjectsOfType<AutoRelease>()) {
    // The copies are picked out by the name the pool gives them, the template's name followed by
    // (Clone).
    if (e->gameObject().name() == std::string(Str::GunHit) + "(Clone)") {
      EXPECT_EQ(e->transform().position(), glm::vec3(0, 0.9f, 3.2f));
    } else if (e->gameObject().name() == std::string(Str::GunDebris) + "(Clone)") {
      EXPECT_EQ(e->transform().position(), glm::vec3(0.5f, 0.01f, 3.3f));
      // The absolute value is taken because a quaternion and its negative describe the same
      // rotation.
      EXPECT_NEAR(std::abs(glm::dot(e->transform().rotation(), VIEW_CONSTANT::DEBRIS_ROTATION())), 1.0f, 1e-5f);
    }
  }
}

TEST_F(ViewTest, ReusedTracerStartsAfresh) {
  auto* bullet = View<GunProjectileController>(UID::GunProjectile);
  bullet->OnInit(Unit(UID::GunProjectile, ATTACK_TYPE::N), d2::Vector(0, 0), 9000, 100);
  // Ten moves of one unit each, with a frame after every one, give the trail several points to
  // leave behind.
  for (int i = 1; i <= 10; ++i) {
    bullet->OnMove(d2::Vector(0, i * 100), 100);
    engine_.Frame(0.04);
  }
  EXPECT_GT(bullet->_trailRenderer->positionCount(), 2);
  bullet->OnDestroyUnit();
  auto* again = View<GunProjectileController>(UID::GunProjectile);
  ASSERT_EQ(again, bullet);
  again->OnInit(Unit(UID::GunProjectile, ATTACK_TYPE::N), d2::Vector(2000, 0), 9000, 100);
  // Old points must be dropped in OnInit, otherwise a streak would run from the last flight to the
  // new start at x = 20.
  EXPECT_EQ(again->_trailRenderer->positionCount(), 0);
  engine_.Frame(0.04);
  for (int i = 0; i < again->_trailRenderer->positionCount(); ++i) {
    EXPECT_NEAR(again->_trailRenderer->GetPosition(i).x, 20.0f, 1e-4f);
  }
}

TEST_F(ViewTest, CannonAndRocketLeaveACraterWhateverTheyHit) {
  for (UID uid : {UID::CannonProjectile, UID::RocketProjectile}) {
    for (bool hitUnit : {true, false}) {
      // Both kinds are handled through the type they share; the parts only a rocket has need a
      // further cast below.
      auto* view = dynamic_cast<GunProjectileController*>(view_testing::CreateView(uid));
      ASSERT_NE(view, nullptr);
      view->OnInit(Unit(uid, ATTACK_TYPE::N), d2::Vector(0, 0), 9000, 100);
      view->OnMove(d2::Vector(100, 700), 50);
      // Craters from earlier turns of the loop are still lying there, so only the increase is
      // checked.
      const int before = ActiveCopies(Str::BombCrater);
      view->OnExplode(hitUnit ? Unit(UID::U_Sherman, ATTACK_TYPE::C) : nullptr, d2::Vector(100, 720), 50);
      EXPECT_EQ(ActiveCopies(Str::BombCrater), before + 1);
      if (uid == UID::RocketProjectile) {
        auto* rocket = dynamic_cast<RocketProjectileController*>(view);
        // Trail and smoke must stop at the explosion itself, before the view is returned.
        EXPECT_FALSE(rocket->_trailRenderer->enabled());
        EXPECT_FALSE(rocket->_whiteSmoke->isEmitting());
      }
      view->OnDestroyUnit();
    }
  }
  BombCraterController* crater = engine::GameObject::FindObjectOfType<BombCraterController>();
  ASSERT_NE(crater, nullptr);
  // The crater lies where the projectile stood after its last move, z = 700 / 100 = 7, and not at
  // the 720 handed to OnExplode. All four turns use the same place, so any crater found will do.
  EXPECT_EQ(crater->transform().position(), glm::vec3(1, 0, 7));
}

TEST_F(ViewTest, ShellFollowsItsArcNoseFirstAndBurstsWhereItLands) {
  auto* view = View<BallisticController>(UID::MortarShell);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->_type, BallisticController::TYPE::MORTAR);
  ASSERT_NE(view->_audio, nullptr);
  game::BaseUnit* shell = Unit(UID::MortarShell, ATTACK_TYPE::N);
  // The unit's own position is kept equal to the argument passed to the view, here and in every
  // step below.
  shell->_pos = d2::Vector(0, -1000);
  view->OnInit(shell, shell->_pos, 9000, 0);
  EXPECT_TRUE(view->_whiteSmoke->isEmitting());
  // Launch: nose 60 degrees up, heading +z.
  const glm::vec3 nose = view->transform().forward();
  EXPECT_NEAR(nose.y, std::sin(glm::radians(60.0f)), 1e-4f);
  EXPECT_NEAR(nose.x, 0.0f, 1e-5f);
  glm::vec3 last = view->transform().position();
  for (int step = 1; step <= 20; ++step) {
    const int y = -1000 + step * 100;
    // The height is an arc over 20 steps: 190 after the first, 10 * 10 * 10 = 1000 at the middle
    // and 0 on landing.
    const int alt = step * (20 - step) * 10;
    shell->_pos = d2::Vector(0, y);
    view->OnMove(shell->_pos, alt);
    const glm::vec3 now = view->transform().position();
    EXPECT_EQ(now, glm::vec3(0, Util::ToFloat(alt), Util::ToFloat(y)));
    // The nose must point along the line just flown, from the last position to this one.
    EXPECT_NEAR(glm::dot(view->transform().forward(), glm::normalize(now - last)), 1.0f, 1e-4f);
    last = now;
  }
  view->OnDie(ATTACK_TYPE::N);
  // The shell came down at height 0, and the burst places the view slightly above the ground at
  // 0.1.
  EXPECT_EQ(view->transform().position(), glm::vec3(0, 0.1f, 10));
  EXPECT_EQ(ActiveCopies(Str::HowitzerDebris), 1);
  EXPECT_TRUE(NoneEnabled(*view));
  EXPECT_FALSE(view->_whiteSmoke->isEmitting());
  EXPECT_EQ(shake_->_shake, 0) << "only howitzer shells shake the camera";
}

TEST_F(ViewTest, ShellKindsDifferInSmokeWhistleAndShake) {
  // Views of all shells share one class; the kind decides which parts exist, so a missing smoke or
  // sound source is null and valid.
  auto* grenade = View<BallisticController>(UID::U_GrenadeShell);
  EXPECT_EQ(grenade->_whiteSmoke, nullptr);
  EXPECT_EQ(grenade->_audio, nullptr);
  auto* howitzer = View<BallisticController>(UID::CannonBallistic);
  EXPECT_NE(howitzer->_whiteSmoke, nullptr);
  EXPECT_EQ(howitzer->_audio, nullptr);
  game::BaseUnit* shell = Unit(UID::CannonBallistic, ATTACK_TYPE::N);
  howitzer->OnInit(shell, d2::Vector(0, 0), 9000, 0);
  howitzer->OnDie(ATTACK_TYPE::N);
  EXPECT_EQ(shake_->_shake, CameraShake::_numberOfShakesTiny);
}

// Whether a view asked the sound manager for a sound: every request leaves
// its record, also one dropped as a repeat within its simulation frame.
bool Asked(UID uid, SoundManager::TYPE type) { return SoundManager::_map.count(SoundManager::GetSoundId(uid, type)) != 0; }

TEST_F(ViewTest, FiringSoundAtTheFirstShotOfABurstOrEveryShot) {
  struct Row {
    bool everyTime;
    STATE state;
    bool asked;
  };
  // Without everyTime a sound is requested only if the unit was not yet attacking; with it the
  // state makes no difference.
  const Row rows[] = {{false, STATE::STOP, true}, {false, STATE::ATTACK, false}, {true, STATE::ATTACK, true}};
  for (const Row& row : rows) {
    // Clears the records of the last row, which would otherwise still answer for this one.
    SoundManager::Reset();
    auto* jeep = View<VehicleController>(UID::U_Jeep);
    jeep->_fireSoundEveryTime = row.everyTime;
    game::BaseUnit* unit = Unit(UID::U_Jeep, ATTACK_TYPE::G, 3);
    jeep->OnInit(unit, d2::Vector(0, 0), 9000, 0);
    unit->_state = row.state;
    jeep->OnAttack(9000, 0, 0, 1);
    EXPECT_EQ(Asked(UID::U_Jeep, SoundManager::TYPE::FIRE), row.asked) << row.everyTime << " " << int(row.state);
    jeep->OnDie(ATTACK_TYPE::C);
    // The death sound is requested in every row, whatever the firing rule.
    EXPECT_TRUE(Asked(UID::U_Jeep, SoundManager::TYPE::DIE));
    jeep->OnDestroyUnit();
  }
}

TEST_F(ViewTest, OnlyMortarShellsWhistle) {
  SoundManager::Reset();
  for (UID uid : {UID::MortarShell, UID::CannonBallistic, UID::U_GrenadeShell}) {
    auto* shell = View<BallisticController>(uid);
    shell->OnInit(Unit(uid, ATTACK_TYPE::N), d2::Vector(0, 0), 9000, 0);
    // The whistle is requested under the MOVE type, although it is OnAttack that is called here.
    shell->OnAttack(0, 0, 0, 0);
  }
  EXPECT_TRUE(Asked(UID::MortarShell, SoundManager::TYPE::MOVE));
  EXPECT_FALSE(Asked(UID::CannonBallistic, SoundManager::TYPE::MOVE));
  EXPECT_FALSE(Asked(UID::U_GrenadeShell, SoundManager::TYPE::MOVE));
}

TEST_F(ViewTest, MissingTemplateGivesNoViewAndOneLogLine) {
  // Empties the slot by hand, as if the template's file had been missing when the catalogue was
  // loaded.
  Res::_unitTemplates[static_cast<size_t>(UID::U_Sniper)].Reset();
  PooledViewFactory factory;
  engine::LogCapture log;
  EXPECT_EQ(factory.OnCreate(UID::U_Sniper), nullptr);
  EXPECT_EQ(factory.OnCreate(UID::U_Sniper), nullptr);
  // Two failed requests leave one line, so a missing template does not flood the log each time
  // such a unit appears.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u) << log.Dump();
  EXPECT_TRUE(log.Has(">>>>> no template for U_Sniper")) << log.Dump();
  // The failure concerns that one kind; the factory goes on making others.
  EXPECT_NE(factory.OnCreate(UID::U_Rifle), nullptr);
}

TEST_F(ViewTest, ViewsOfAKindComeFromOnePool) {
  std::vector<UnitController*> views;
  for (int i = 0; i < 3; ++i) views.push_back(dynamic_cast<UnitController*>(view_testing::CreateView(UID::U_Rifle)));
  // All three are returned before three more are requested, so the pool can serve the second round
  // without a new copy.
  for (UnitController* v : views) v->OnDestroyUnit();
  for (int i = 0; i < 3; ++i) view_testing::CreateView(UID::U_Rifle);
  // Six requests, three copies, listed under the template's instance id.
  EXPECT_EQ(pool_->_pool.at(Res::GetTemplate(UID::U_Rifle)->GetInstanceID()).size(), 3u);
}

}  // namespace
