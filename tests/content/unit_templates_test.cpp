/*
 * Checks that each unit, ragdoll, crater and effect template comes out of loading with the
 * components and part references its view class needs. The fixture starts an engine, registers and
 * loads the templates and adds a pool; the tests then look templates up in Res, instantiate them,
 * mostly through MyPool, and inspect the copies. Res and MyPool are reached through static calls,
 * so the set-up has to finish before a test asks for a copy. The last test also runs frames, to
 * see effects end by themselves.
 */
#include "content/templates/unit_templates.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "view/auto_release.h"
#include "view/ballistic_controller.h"
#include "view/bomb_crater_controller.h"
#include "view/brown_smoke.h"
#include "view/explosion_controller.h"
#include "view/field_gun_controller.h"
#include "view/gun_projectile_controller.h"
#include "view/my_pool.h"
#include "view/ragdoll_controller.h"
#include "view/rebounder.h"
#include "view/res.h"
#include "view/soldier_controller.h"
#include "view/soldier_mortar_controller.h"
#include "view/str.h"
#include "view/vehicle_turret_controller.h"

namespace {

using game::UID;

// The game's templates loaded as start-up loads them, in a scene with a pool.
class TemplatesTest : public ::testing::Test {
 protected:
  // Registration comes before Load, and the pool is added last because Copy goes through it.
  // Res::_loaded is static and outlives a fixture, so it is cleared to make each test load against
  // its own engine.
  TemplatesTest() : engine_(engine::EngineConfig{BS_ASSET_DIR, ":memory:"}) {
    content::RegisterTemplates();
    Res::_loaded = false;
    Res::Load();
    engine::GameObject::Create("MyPool")->AddComponent<MyPool>();
  }
  // A live copy, with its creation-time set-up run.
  engine::GameObject* Copy(UID uid) { return MyPool::Instantiate(Res::GetTemplate(uid)); }

  // Members are built in declaration order and destroyed in reverse, so the capture is in place
  // before the engine starts and stays until the engine is gone. Swapping the two would leave
  // start-up messages uncounted.
  engine::LogCapture log_;
  engine::Engine engine_;
};

TEST_F(TemplatesTest, EveryKindHasItsViewWiredToItsParts) {
  // The range is written out as numbers, so a kind added after 43 is not visited until the bound
  // is raised.
  for (int v = 1; v <= 43; ++v) {
    const auto uid = static_cast<UID>(v);
    const std::string name = game::ToString(uid);
    // ASSERT leaves the whole test at the first missing template, while the EXPECT checks further
    // down record a failure and go on to the next kind.
    ASSERT_NE(Res::GetTemplate(uid), nullptr) << name;
    engine::GameObject* copy = Copy(uid);
    auto* view = copy->GetComponent<UnitController>();
    ASSERT_NE(view, nullptr) << name;
    for (const engine::PartRef& part : view->_objs) EXPECT_NE(part.Resolve(*view), nullptr) << name << " " << part.path();
    // The first matching class decides which parts are checked, so a kind is judged under one
    // family only. Narrower classes, such as turret vehicles and rockets, are asked for inside
    // their family's branch.
    if (auto* soldier = dynamic_cast<SoldierController*>(view)) {
      EXPECT_NE(soldier->_anim, nullptr) << name;
      EXPECT_NE(soldier->_shadow, nullptr) << name;
      EXPECT_NE(soldier->_firePoint, nullptr) << name;
      EXPECT_FALSE(soldier->_renderers.empty()) << name;
      // _ragdoll is a key into Res and not an object, so it has to be looked up to prove that it
      // leads to a loaded template.
      EXPECT_NE(Res::GetTemplate(soldier->_ragdoll), nullptr) << name;
      // States are found by their text, so a renamed or missing one shows up only when the
      // animator is asked for it.
      for (const char* state : {"guard_run", "combat_idle", "combat_shoot", "combat_throw", "death1", "death2", "death3"}) {
        EXPECT_TRUE(soldier->_anim->HasState(0, state)) << name << " " << state;
      }
    } else if (auto* mortar = dynamic_cast<SoldierMortarController*>(view)) {
      EXPECT_NE(mortar->_mortarStop.Resolve(*mortar), nullptr);
      EXPECT_NE(mortar->_mortarMove.Resolve(*mortar), nullptr);
      EXPECT_NE(mortar->_firePoint, nullptr);
    } else if (auto* gun = dynamic_cast<FieldGunController*>(view)) {
      EXPECT_FALSE(gun->_anims.empty()) << name;
      for (engine::Animator* anim : gun->_anims) EXPECT_NE(anim, nullptr) << name;
      // The two lists must have equal length, one shadow for each soldier.
      EXPECT_EQ(gun->_shadows.size(), gun->_soldiers.size()) << name;
      EXPECT_NE(gun->_firePoint, nullptr) << name;
    } else if (auto* vehicle = dynamic_cast<VehicleViewBase*>(view)) {
      EXPECT_NE(vehicle->_firePoint, nullptr) << name;
      EXPECT_FALSE(vehicle->_renderers.empty()) << name;
      if (auto* turret = dynamic_cast<VehicleTurretController*>(view)) {
        EXPECT_NE(turret->_turret, nullptr) << name;
      }
    } else if (auto* shot = dynamic_cast<GunProjectileController*>(view)) {
      EXPECT_NE(shot->_trailRenderer, nullptr) << name;
      if (auto* rocket = dynamic_cast<RocketProjectileController*>(view)) {
        EXPECT_NE(rocket->_whiteSmoke, nullptr) << name;
      }
    } else if (auto* shell = dynamic_cast<BallisticController*>(view)) {
      // Grenades are let off the smoke check; shells of the other types must have it.
      if (shell->_type != BallisticController::TYPE::GRENADE) {
        EXPECT_NE(shell->_whiteSmoke, nullptr) << name;
      }
    } else {
      // A plain UnitController passes the null check at the top of the loop, so without this
      // branch a kind with no specific view would go through with few of its parts checked.
      ADD_FAILURE() << name << " carries a plain UnitController";
    }
  }
  // The count covers start-up, loading and all 43 copies, so an error logged without a failed
  // lookup still fails the test.
  EXPECT_EQ(log_.Count(engine::LogLevel::Error), 0u) << log_.Dump();
}

TEST_F(TemplatesTest, ViewClassesByKind) {
  struct Row {
    UID uid;
    // Lambdas without captures convert to this plain function pointer. A copy with no view passes
    // null, which dynamic_cast turns into null again, so the row fails instead of crashing.
    bool (*is)(UnitController*);
  };
  // dynamic_cast also accepts derived classes, so a row states the least specific class that its
  // kind may have.
  const Row rows[] = {
      {UID::U_Rifle, [](UnitController* v) { return dynamic_cast<SoldierController*>(v) != nullptr; }},
      // The grenadiers are soldiers; what they throw is a shell of its own kind.
      {UID::G_Grenade, [](UnitController* v) { return dynamic_cast<SoldierController*>(v) != nullptr; }},
      {UID::G_GrenadeShell,
       [](UnitController* v) {
         // Grenade, mortar and howitzer shells share one class and differ by _type, so the cast
         // alone would not tell them apart.
         auto* s = dynamic_cast<BallisticController*>(v);
         return s != nullptr && s->_type == BallisticController::TYPE::GRENADE;
       }},
      {UID::U_Mortar, [](UnitController* v) { return dynamic_cast<SoldierMortarController*>(v) != nullptr; }},
      {UID::G_Pak40, [](UnitController* v) { return dynamic_cast<FieldGunController*>(v) != nullptr; }},
      {UID::G_Tiger, [](UnitController* v) { return dynamic_cast<VehicleTurretController*>(v) != nullptr; }},
      {UID::U_Jeep, [](UnitController* v) { return dynamic_cast<VehicleController*>(v) != nullptr; }},
      {UID::G_StugIII, [](UnitController* v) { return dynamic_cast<VehicleController*>(v) != nullptr; }},
      {UID::RocketProjectile, [](UnitController* v) { return dynamic_cast<RocketProjectileController*>(v) != nullptr; }},
      {UID::CannonProjectile, [](UnitController* v) { return dynamic_cast<CannonProjectileController*>(v) != nullptr; }},
      {UID::MortarShell,
       [](UnitController* v) {
         auto* s = dynamic_cast<BallisticController*>(v);
         return s != nullptr && s->_type == BallisticController::TYPE::MORTAR && s->_audio != nullptr;
       }},
      {UID::CannonBallistic,
       [](UnitController* v) {
         auto* s = dynamic_cast<BallisticController*>(v);
         return s != nullptr && s->_type == BallisticController::TYPE::HOWITZER;
       }},
  };
  for (const Row& row : rows) {
    EXPECT_TRUE(row.is(Copy(row.uid)->GetComponent<UnitController>())) << game::ToString(row.uid);
  }
}

TEST_F(TemplatesTest, RagdollsCraterAndEffects) {
  // Ragdolls are looked up by name, not by UID, and copied straight from the template without the
  // pool.
  for (const char* name : {Str::G_RagdollA, Str::G_RagdollB, Str::U_RagdollA, Str::U_RagdollB}) {
    engine::GameObject* ragdoll = engine::GameObject::Instantiate(*Res::GetTemplate(name));
    auto* controller = ragdoll->GetComponent<RagDollController>();
    ASSERT_NE(controller, nullptr) << name;
    EXPECT_NE(controller->_rb, nullptr) << name;
  }
  auto* crater = BombCraterController::Create(glm::vec3(0));
  ASSERT_NE(crater, nullptr);
  EXPECT_NE(crater->GetComponent<BombCraterController>()->_spriteRenderer, nullptr);
  for (const char* name :
       {Str::GunHit, Str::GunDebris, Str::GunShot, Str::GunShotMulti, Str::CannonHit, Str::CannonDebris,
        Str::CannonShot, Str::CannonHeavyShot, Str::HowitzerDebris, Str::RocketShot, Str::VehicleExplosion,
        Str::VehicleFire, Str::GrenadeDebris}) {
    engine::GameObject* effect = MyPool::Instantiate(Res::GetTemplate(name));
    ASSERT_NE(effect, nullptr) << name;
    auto* release = effect->GetComponent<AutoRelease>();
    ASSERT_NE(release, nullptr) << name;
    // Either its particles end it or its delay does.
    auto* particles = effect->GetComponent<engine::ParticleSystem>();
    // A looping system with no delay fails here, as does an effect with neither particles nor a
    // delay, because nothing would ever end it.
    EXPECT_TRUE(release->_releaseDelay > 0 || (particles != nullptr && !particles->looping)) << name;
  }
  EXPECT_NE(Res::GetTemplate(Str::HowitzerDebris)->GetComponent<ExplosionController>(), nullptr);
  engine::GameObject* smoke = MyPool::Instantiate(Res::GetTemplate(Str::BrownSmoke));
  ASSERT_NE(smoke->GetComponent<BrownSmoke>(), nullptr);
  EXPECT_NE(smoke->GetComponent<BrownSmoke>()->_brownSmokeParticle, nullptr);
  EXPECT_EQ(smoke->GetComponent<AutoRelease>(), nullptr) << "the vehicle view releases its smoke";
}

// Every effect of a battle goes back to the pool by itself.
TEST_F(TemplatesTest, EffectsReturnToThePoolWhenTheyEnd) {
  std::vector<engine::GameObject*> effects;
  for (const char* name : {Str::GunHit, Str::GunShot, Str::CannonDebris, Str::VehicleExplosion, Str::GrenadeDebris}) {
    effects.push_back(MyPool::Instantiate(Res::GetTemplate(name), glm::vec3(0, 0, 5), glm::quat(1, 0, 0, 0)));
  }
  // 300 frames of 0.02 make 6 seconds of game time, so each of these effects must finish within
  // that.
  for (int i = 0; i < 6 * 50; ++i) engine_.Frame(0.02);
  // The pointers are read after the effects have ended, which relies on the pool switching objects
  // off and keeping them alive.
  for (engine::GameObject* effect : effects) EXPECT_FALSE(effect->activeSelf()) << effect->name();
}

}  // namespace
