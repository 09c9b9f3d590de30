/*
 * Builds small models in code and registers them as templates under the resource paths the views
 * load from, then sets up a scene around them for each test. BuildUnit picks a model function by
 * unit id, and those functions assemble named children and hand the same names to the controllers,
 * so a child's name and the string given to a controller must stay equal. The ViewTest constructor
 * registers the templates before Res loads them; after that tests create views and unit records
 * and step the engine with Run.
 */
#include "view_fixture.h"

#include "engine/animator.h"
#include "engine/mesh.h"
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
#include "view/ragdoll_controller.h"
#include "view/rebounder.h"
#include "view/res.h"
#include "view/soldier_controller.h"
#include "view/soldier_mortar_controller.h"
#include "view/str.h"
#include "view/unit_view_factory.h"
#include "view/vehicle_turret_controller.h"

namespace view_testing {
namespace {

using engine::GameObject;
using game::UID;

// Two opposite corners are enough to give the mesh bounds: one unit wide and deep, standing on y =
// 0. The static pointer means the parts share one mesh, which is built on the first call.
std::shared_ptr<const engine::Mesh> Box() {
  static auto mesh = [] {
    auto m = std::make_shared<engine::Mesh>();
    m->positions = {{-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}};
    m->RecalculateBounds();
    return std::shared_ptr<const engine::Mesh>(m);
  }();
  return mesh;
}

// Adds a visible child; the position is local to the parent, so a part of a part moves along with
// it.
GameObject* Part(GameObject& parent, const std::string& name, const glm::vec3& at = glm::vec3(0)) {
  GameObject* part = GameObject::Create(name, &parent.transform());
  part->transform().SetLocalPosition(at);
  part->AddComponent<engine::MeshRenderer>()->mesh = Box();
  return part;
}

// Adds a child with a transform but no renderer, for fire points, holders of other components and
// steps in a path.
GameObject* Empty(GameObject& parent, const std::string& name, const glm::vec3& at = glm::vec3(0)) {
  GameObject* part = GameObject::Create(name, &parent.transform());
  part->transform().SetLocalPosition(at);
  return part;
}

// Builds one controller on first use and shares it among the figures, so changing a clip in one
// test would show up in later ones.
std::shared_ptr<const engine::AnimatorController> Figure() {
  static auto controller = [] {
    auto c = std::make_shared<engine::AnimatorController>();
    for (const char* name : {"guard_run", "combat_idle", "combat_shoot", "combat_throw", "death1", "death2", "death3"}) {
      auto clip = std::make_shared<engine::AnimationClip>();
      clip->name = name;
      // rfind with start 0 can only match at the beginning, so this is true for names that do not
      // start with "death": "death2" plays once, "combat_idle" loops.
      clip->loop = std::string(name).rfind("death", 0) != 0;
      engine::AnimationTrack track;
      track.path = "Body";
      track.property = engine::AnimatedProperty::LocalEulerAngles;
      // Both keys span the clip's default length. A looping clip holds angle 0, while a death clip
      // tips "Body" 90 degrees about X, which gives a test a pose to observe.
      track.keys = {{0, glm::vec3(0)}, {clip->length, glm::vec3(clip->loop ? 0 : 90, 0, 0)}};
      clip->tracks.push_back(track);
      c->Add(clip);
    }
    return std::shared_ptr<const engine::AnimatorController>(c);
  }();
  return controller;
}

// Builds the figure on foot. The mortar variant adds a standing and a moving mortar part, and a
// recoil whose invoker and target are both the standing one.
void Soldier(GameObject& root, bool mortar) {
  Part(root, "Body");
  Part(root, "Shadow");
  Empty(root, "FirePoint", {0, 1, 0.5f});
  root.AddComponent<engine::Animator>()->controller = Figure();
  UnitController* view;
  if (mortar) {
    Part(root, "MortarStop", {0, 0, 0.5f});
    Part(root, "MortarMove", {0, 1, 0});
    auto* m = root.AddComponent<SoldierMortarController>();
    m->_mortarStop = "MortarStop";
    m->_mortarMove = "MortarMove";
    auto* recoil = root.AddComponent<Rebounder2>();
    recoil->_invoker = "MortarStop";
    recoil->_target = "MortarStop";
    view = m;
  } else {
    view = root.AddComponent<SoldierController>();
  }
  view->_objs = {"Body"};
  // The ragdoll's side comes from the first letter of the root's name: 'G' takes the G_ ragdoll,
  // anything else the U_ one.
  view->_ragdoll = root.name()[0] == 'G' ? Str::G_RagdollA : Str::U_RagdollA;
}

void FieldGun(GameObject& root) {
  Part(root, "Gun");
  Empty(root, "FirePoint", {0, 0.5f, 1});
  auto* view = root.AddComponent<FieldGunController>();
  view->_objs = {"Gun"};
  // Each crew member has an animator on its own object with a "Body" below it, since the clips
  // address the path "Body". Its shadow hangs on the root instead. Both name lists are filled in
  // the same pass, so index i means the same man in each.
  for (int i = 0; i < 2; ++i) {
    GameObject* crew = Part(root, "Crew" + std::to_string(i), {static_cast<float>(i), 0, -1});
    Part(*crew, "Body");
    crew->AddComponent<engine::Animator>()->controller = Figure();
    Part(root, "CrewShadow" + std::to_string(i));
    view->_soldiers.push_back("Crew" + std::to_string(i));
    view->_shadows.push_back("CrewShadow" + std::to_string(i));
  }
  auto* recoil = root.AddComponent<Rebounder2>();
  recoil->_invoker = "Gun";
  recoil->_target = "Gun";
}

// The two variants differ in where "FirePoint" hangs: below the turret, so that it turns with it,
// or directly on the root. _turretObj and _throwObject name the same part.
void Vehicle(GameObject& root, bool turret) {
  Part(root, "Hull");
  VehicleViewBase* view;
  if (turret) {
    GameObject* t = Part(root, "Turret", {0, 1, 0});
    Empty(*t, "FirePoint", {0, 0.3f, 2});
    auto* v = root.AddComponent<VehicleTurretController>();
    v->_turretObj = "Turret";
    v->_throwObject = "Turret";
    v->_objs = {"Hull", "Turret"};
    view = v;
  } else {
    Empty(root, "FirePoint", {0, 0.5f, 1.5f});
    view = root.AddComponent<VehicleController>();
    view->_objs = {"Hull"};
  }
  view->_ragdoll = root.name()[0] == 'G' ? Str::G_RagdollB : Str::U_RagdollB;
  auto* recoil = root.AddComponent<Rebounder>();
  recoil->_invoker = "Hull";
  recoil->_target = "Hull";
}

// The three kinds share the tracer and differ in controller; the rocket also gets a smoke emitter.
void Projectile(GameObject& root, UID uid) {
  GameObject* tracer = Empty(root, "Tracer");
  tracer->AddComponent<engine::TrailRenderer>();
  if (uid == UID::RocketProjectile) {
    Empty(root, "WhiteSmoke")->AddComponent<engine::ParticleSystem>();
    root.AddComponent<RocketProjectileController>();
  } else if (uid == UID::CannonProjectile) {
    root.AddComponent<CannonProjectileController>();
  } else {
    root.AddComponent<GunProjectileController>();
  }
}

void Shell(GameObject& root, BallisticController::TYPE type) {
  Part(root, "Shell");
  Empty(root, "WhiteSmoke")->AddComponent<engine::ParticleSystem>();
  auto* view = root.AddComponent<BallisticController>();
  view->_type = type;
  view->_objs = {"Shell"};
}

// Chooses the model for an id. The soldier range is tested first, and the switch sorts out the
// rest.
void BuildUnit(GameObject& root, UID uid) {
  const int v = static_cast<int>(uid);
  // Ids 1 to 14 are plain soldiers except 7 and 14, which fall through to the switch. The test
  // works on raw numbers, so renumbering UID would change who is built as a soldier.
  if ((v >= 1 && v <= 14 && v != 7 && v != 14)) return Soldier(root, false);
  switch (uid) {
    case UID::U_Mortar:
      return Soldier(root, true);
    case UID::G_Pak40:
      return FieldGun(root);
    case UID::U_Jeep:
    case UID::U_HalfTrack:
    case UID::G_Hanomag:
    case UID::U_Calliope:
    case UID::G_StugIII:
    case UID::U_Priest:
    case UID::G_Wespe:
    case UID::G_StrumTiger:
    case UID::U_GMC:
    case UID::G_Sig33:
      return Vehicle(root, false);
    case UID::GunProjectile:
    case UID::CannonProjectile:
    case UID::RocketProjectile:
      return Projectile(root, uid);
    case UID::U_Grenade:
    case UID::G_Grenade:
    case UID::U_GrenadeShell:
    case UID::G_GrenadeShell:
      return Shell(root, BallisticController::TYPE::GRENADE);
    case UID::MortarShell:
      return Shell(root, BallisticController::TYPE::MORTAR);
    case UID::CannonBallistic:
      return Shell(root, BallisticController::TYPE::HOWITZER);
    // An id not named above becomes a turreted vehicle, so a new kind without a turret needs its
    // own case.
    default:
      return Vehicle(root, true);
  }
}

// Effects release themselves half a second after they start; the muzzle
// flash of pistols carries a short particle burst instead.
void BuildEffect(GameObject& root, const std::string& name) {
  // AutoRelease is added in both branches, but GunShot keeps the default delay and gets a system
  // that does not loop: a 0.1 s duration and particles living 0.2 s.
  auto* release = root.AddComponent<AutoRelease>();
  if (name == Str::GunShot) {
    auto* ps = root.AddComponent<engine::ParticleSystem>();
    ps->looping = false;
    ps->duration = 0.1f;
    ps->rateOverTime = 0;
    ps->startLifetime = 0.2f;
    ps->bursts = {{0, 3}};
  } else {
    release->_releaseDelay = 0.5f;
  }
  // The crater template is looked up while the debris is being built, so its builder must be
  // registered by then.
  if (name == Str::CannonDebris || name == Str::HowitzerDebris) {
    root.AddComponent<ExplosionController>()->_bombCrater = engine::Resources::LoadTemplate("Prefabs/BombCrater");
  }
}

}  // namespace

void RegisterTestTemplates() {
  // The ids 1 to 43 must stay valid UIDs. Each lambda copies its uid, because it outlives the loop
  // pass.
  for (int v = 1; v <= 43; ++v) {
    const auto uid = static_cast<UID>(v);
    engine::Templates::AddBuilder("Prefabs/" + game::ToString(uid), [uid](GameObject& root) { BuildUnit(root, uid); });
  }
  for (const char* name :
       {Str::GunHit, Str::GunDebris, Str::GunShot, Str::GunShotMulti, Str::CannonHit, Str::CannonDebris,
        Str::CannonShot, Str::CannonHeavyShot, Str::HowitzerDebris, Str::RocketShot, Str::VehicleExplosion,
        Str::VehicleFire, Str::GrenadeDebris}) {
    // The lambda keeps its own string instead of a pointer into the list.
    const std::string n = name;
    engine::Templates::AddBuilder("Prefabs/Effects/" + n, [n](GameObject& root) { BuildEffect(root, n); });
  }
  engine::Templates::AddBuilder("Prefabs/Effects/BrownSmoke", [](GameObject& root) {
    root.AddComponent<engine::ParticleSystem>()->rateOverTime = 5;
    root.AddComponent<BrownSmoke>();
  });
  // The nested calls make the path ToonSoldier/Bip001/Bip001 Pelvis, with body and collider on the
  // pelvis, one unit above the ground.
  for (const char* name : {Str::G_RagdollA, Str::G_RagdollB, Str::U_RagdollA, Str::U_RagdollB}) {
    engine::Templates::AddBuilder(std::string("Prefabs/") + name, [](GameObject& root) {
      GameObject* pelvis = Empty(*Empty(*Empty(root, "ToonSoldier"), "Bip001"), "Bip001 Pelvis", {0, 1, 0});
      Part(*pelvis, "Torso");
      pelvis->AddComponent<engine::Rigidbody>();
      pelvis->AddComponent<engine::BoxCollider>();
      root.AddComponent<RagDollController>();
    });
  }
  engine::Templates::AddBuilder("Prefabs/BombCrater", [](GameObject& root) {
    GameObject* sprite = Empty(root, "SpriteRenderer");
    // A quarter turn about X lays the sprite flat on the ground.
    sprite->transform().SetLocalEulerAngles({90, 0, 0});
    sprite->AddComponent<engine::SpriteRenderer>()->SetColor(engine::Color(0.3f, 0.2f, 0.1f, 1));
    root.AddComponent<BombCraterController>();
  });
}

// The order matters: the engine exists first as a member, then come the builders, then Res::Load,
// which needs them.
ViewTest::ViewTest() : engine_(engine::EngineConfig{BS_ASSET_DIR, ":memory:"}) {
  RegisterTestTemplates();
  // The flag is static and survives from the previous test, whose engine is gone. Clearing it lets
  // Load run again for this one.
  Res::_loaded = false;
  Res::Load();
  pool_ = GameObject::Create("MyPool")->AddComponent<MyPool>();
  GameObject* camera = GameObject::Create("Camera");
  shake_ = Empty(*camera, "Shake")->AddComponent<CameraShake>();
}

ViewTest::~ViewTest() = default;

// Adding 0.5 rounds to the nearest frame count. Run(0.3, 0.1) divides to just under 3, which a
// plain cast would cut to 2 frames.
void ViewTest::Run(double seconds, double dt) {
  const int frames = static_cast<int>(seconds / dt + 0.5);
  for (int i = 0; i < frames; ++i) engine_.Frame(dt);
}

// An id of 0 takes the next free number from nextId_; a given id is used as it is and does not
// advance the counter.
game::BaseUnit* ViewTest::Unit(UID uid, game::ATTACK_TYPE attack, int multiFire, int id) {
  auto props = std::make_unique<game::Props>();
  props->_uid = uid;
  props->_attackType = attack;
  props->_multiFireSize = multiFire;
  auto unit = std::make_unique<game::BaseUnit>();
  // The unit keeps a bare pointer to props. It stays good when props_ grows, since only the
  // unique_ptr moves, and props_ is declared before units_, so the units are destroyed first.
  unit->_props = props.get();
  unit->_id = id != 0 ? id : nextId_++;
  unit->_state = game::STATE::STOP;
  props_.push_back(std::move(props));
  units_.push_back(std::move(unit));
  return units_.back().get();
}

// Gives -1 when the template is unknown and 0 when nothing was pooled for it yet, so a misspelled
// name does not pass for "no copies".
int ViewTest::ActiveCopies(const std::string& resName) const {
  GameObject* original = Res::GetTemplate(resName);
  if (original == nullptr) return -1;
  const auto it = pool_->_pool.find(original->GetInstanceID());
  if (it == pool_->_pool.end()) return 0;
  int n = 0;
  // The pool can still list copies that have been destroyed, so the reference is tested before
  // use.
  for (const auto& copy : it->second) n += copy.Get() != nullptr && copy->activeInHierarchy() ? 1 : 0;
  return n;
}

// Defined here so that the View template in the header can call it without including the factory.
// View casts the result dynamically and yields null if the controller is of another type.
game::IUnitView* CreateView(UID uid) { return PooledViewFactory::Create(uid); }

}  // namespace view_testing
