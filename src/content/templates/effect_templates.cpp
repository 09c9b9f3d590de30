// Stand-in battlefield effects: particle bursts sized and coloured by what
// they show (a muzzle flash by weapon, a hit, a burst by charge, the vehicle
// explosion and its burning wreck, exhaust smoke). Each is a root system
// with its longest-lived layer (the smoke) on the root, so that AutoRelease,
// which watches the root, lets the whole effect play out.

#include <string>

#include "content/templates/unit_templates.h"
#include "engine/game_object.h"
#include "engine/particle_system.h"
#include "engine/resources.h"
#include "view/auto_release.h"
#include "view/brown_smoke.h"
#include "view/explosion_controller.h"
#include "view/str.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::ParticleSystem;

// The settings of one single-burst layer. The effects below fill it with designated initialisers,
// which must follow the order of declaration, so reordering fields breaks them; a field they omit
// keeps its default here.
struct Layer {
  int count = 8;               // particles of the one burst
  engine::MinMax life{0.3f};
  engine::MinMax speed{1.0f};
  engine::MinMax size{0.3f};
  float grow = 1.0f;           // size at death / size at birth
  Color from = Color::White();
  Color to = Color::White().WithAlpha(0);
  float gravity = 0;
  float angle = 25;            // cone half-angle; 180 for every direction
  bool additive = false;
  // In world space, particles already emitted stay behind when the object moves; in local space
  // they move with it.
  bool worldSpace = true;
};

// Turns a Layer into a system that fires once and stops. The object is passed too because blending
// and shadows belong to its renderer, not to the system.
void Configure(ParticleSystem& ps, GameObject& object, const Layer& l) {
  ps.looping = false;
  ps.duration = 0.1f;
  ps.rateOverTime = 0;
  // With the rate at 0, this burst at time 0 is the only source of particles. The limit below
  // equals its count, so the burst fits whole and changing count alone is enough.
  ps.bursts = {{0, l.count}};
  ps.maxParticles = l.count;
  ps.startLifetime = l.life;
  ps.startSpeed = l.speed;
  ps.startSize = l.size;
  ps.sizeOverLifetimeEnd = l.grow;
  ps.startColor = l.from;
  // Both ends of the start colour range are equal, so all particles of a layer begin in the same
  // colour.
  ps.startColorMax = l.from;
  ps.colorOverLifetimeEnd = l.to;
  ps.gravityModifier = l.gravity;
  // 180 or more selects a sphere, for bursts with no preferred direction; a smaller angle gives a
  // cone around the object's own axis.
  ps.shape = l.angle >= 180 ? engine::ParticleShape::Sphere : engine::ParticleShape::Cone;
  ps.shapeAngle = l.angle;
  ps.shapeRadius = 0.05f;
  ps.startRotation = {0, 360};
  ps.simulationSpace = l.worldSpace ? engine::SimulationSpace::World : engine::SimulationSpace::Local;
  if (auto* r = object.GetComponent<engine::ParticleSystemRenderer>()) {
    r->material.blend = l.additive ? engine::BlendMode::Additive : engine::BlendMode::Alpha;
    r->castShadows = false;
  }
}

void Root(GameObject& root, const Layer& l) { Configure(*root.AddComponent<ParticleSystem>(), root, l); }

// The child gets no rotation of its own, so its cone points the same way as the root's. A layer
// that must point elsewhere has to be built by hand, as the dirt in Burst is.
void Child(GameObject& root, const char* name, const Layer& l) {
  GameObject* child = GameObject::Create(name, &root.transform());
  Configure(*child->AddComponent<ParticleSystem>(), *child, l);
}

const Color kFlash(1.0f, 0.85f, 0.4f, 1.0f);
const Color kFire(1.0f, 0.55f, 0.15f, 0.95f);
const Color kSmoke(0.35f, 0.33f, 0.3f, 0.7f);
const Color kDirt(0.42f, 0.33f, 0.22f, 0.9f);

// A muzzle flash of the given size: a short bright cone along the barrel
// and a wisp of smoke.
void MuzzleFlash(GameObject& root, float size, int smoke) {
  // Sizes follow the weapon, lifetimes do not. With size 0.15 the puffs start 0.12 to 0.18 wide
  // and swell 2.5 times, to between 0.3 and 0.45. They live up to 0.8 seconds against 0.09 for the
  // flash, so the root is the last to finish.
  Root(root, {.count = smoke, .life = {0.4f, 0.8f}, .speed = {0.4f, 1.0f}, .size = {size * 0.8f, size * 1.2f},
              .grow = 2.5f, .from = kSmoke.WithAlpha(0.45f), .to = kSmoke.WithAlpha(0), .angle = 20});
  // Local space keeps the flash on the muzzle while the barrel moves; the smoke keeps the default
  // and stays behind in the world.
  Child(root, "Flash", {.count = 4, .life = {0.05f, 0.09f}, .speed = {size * 2, size * 5}, .size = {size, size * 1.6f},
                        .grow = 0.4f, .from = kFlash, .to = kFire.WithAlpha(0), .angle = 12, .additive = true,
                        .worldSpace = false});
}

// A burst on the ground or a unit: fireball, dirt thrown up, smoke.
void Burst(GameObject& root, float size, bool dirt) {
  // Slightly negative gravity lets the smoke drift upward. Its 1.8 seconds at most outlast the
  // fireball (0.3) and the dirt (0.9), which is why it sits on the root; a longer child layer
  // could be cut off. Size scales speeds and widths, but not these times.
  Root(root, {.count = 10, .life = {1.0f, 1.8f}, .speed = {0.3f * size, 1.0f * size}, .size = {0.7f * size, 1.1f * size},
              .grow = 2.2f, .from = kSmoke, .to = kSmoke.WithAlpha(0), .gravity = -0.03f, .angle = 180});
  Child(root, "Fireball", {.count = 8, .life = {0.15f, 0.3f}, .speed = {0.5f * size, 2.0f * size},
                           .size = {0.6f * size, 1.0f * size}, .grow = 1.6f, .from = kFire, .to = kFire.WithAlpha(0),
                           .angle = 180, .additive = true});
  if (dirt) {
    GameObject* debris = GameObject::Create("Dirt", &root.transform());
    // Turns the cone to point up whatever way the root's own cone faces, provided the root is
    // unrotated; full gravity then brings the dirt back down.
    debris->transform().SetLocalEulerAngles({-90, 0, 0});
    Configure(*debris->AddComponent<ParticleSystem>(), *debris,
              {.count = 12, .life = {0.5f, 0.9f}, .speed = {2.5f * size, 5.0f * size}, .size = {0.12f * size, 0.25f * size},
               .from = kDirt, .to = kDirt.WithAlpha(0.3f), .gravity = 1.0f, .angle = 35});
  }
}

// The copy is placed with no rotation, so the rising layers are children
// turned to emit upward.
void BurningWreck(GameObject& root) {
  // Unlike the bursts, this root carries no particle system itself, only two looping children and
  // the release component.
  GameObject* smokeObject = GameObject::Create("Smoke", &root.transform());
  smokeObject->transform().SetLocalEulerAngles({-90, 0, 0});
  auto* smoke = smokeObject->AddComponent<ParticleSystem>();
  smoke->looping = true;
  smoke->duration = 5;
  smoke->rateOverTime = 8;
  // Must stay above rate times longest life, or emission would stall: 8 a second for up to 4
  // seconds is 32 alive, under 40. The fire below needs 20 times 0.8, which is 16 of its 20.
  smoke->maxParticles = 40;
  smoke->startLifetime = {2.5f, 4.0f};
  smoke->startSpeed = {0.8f, 1.5f};
  smoke->startSize = {0.6f, 1.0f};
  smoke->sizeOverLifetimeEnd = 3.0f;
  smoke->startColor = Color(0.2f, 0.19f, 0.18f, 0.6f);
  // Differs from startColor, so the puffs vary in shade, unlike those made through Configure.
  smoke->startColorMax = Color(0.35f, 0.33f, 0.3f, 0.5f);
  smoke->colorOverLifetimeEnd = Color(1, 1, 1, 0);
  smoke->shapeAngle = 12;
  smoke->shapeRadius = 0.3f;
  smoke->startRotation = {0, 360};
  // Smoke already risen stays where it is if the wreck moves.
  smoke->simulationSpace = engine::SimulationSpace::World;
  GameObject* fireObject = GameObject::Create("Fire", &root.transform());
  fireObject->transform().SetLocalEulerAngles({-90, 0, 0});
  auto* fire = fireObject->AddComponent<ParticleSystem>();
  fire->looping = true;
  fire->rateOverTime = 20;
  fire->maxParticles = 20;
  fire->startLifetime = {0.4f, 0.8f};
  fire->startSpeed = {0.8f, 1.6f};
  fire->startSize = {0.3f, 0.6f};
  fire->sizeOverLifetimeEnd = 0.3f;
  fire->startColor = kFire;
  fire->startColorMax = Color(1.0f, 0.8f, 0.3f, 0.8f);
  fire->colorOverLifetimeEnd = Color(0.8f, 0.2f, 0.05f, 0);
  fire->shapeAngle = 18;
  fire->shapeRadius = 0.4f;
  if (auto* r = fireObject->GetComponent<engine::ParticleSystemRenderer>()) r->material.blend = engine::BlendMode::Additive;
  // Burns for a while after the wreck is gone, then goes out.
  root.AddComponent<AutoRelease>()->_releaseDelay = 12.0f;
}

// A looping trail on the root itself, with BrownSmoke in place of AutoRelease. At 10 a second for
// up to 1.4 seconds about 14 puffs are alive, within the limit of 16.
void ExhaustSmoke(GameObject& root) {
  auto* smoke = root.AddComponent<ParticleSystem>();
  smoke->looping = true;
  smoke->rateOverTime = 10;
  smoke->maxParticles = 16;
  smoke->startLifetime = {0.8f, 1.4f};
  smoke->startSpeed = {0.4f, 0.8f};
  smoke->startSize = {0.15f, 0.25f};
  smoke->sizeOverLifetimeEnd = 3.0f;
  smoke->startColor = Color(0.45f, 0.38f, 0.3f, 0.45f);
  smoke->startColorMax = Color(0.55f, 0.48f, 0.38f, 0.35f);
  smoke->colorOverLifetimeEnd = Color(1, 1, 1, 0);
  smoke->shapeAngle = 10;
  smoke->shapeRadius = 0.05f;
  // Needed for a trail: in local space the puffs would travel along with the vehicle.
  smoke->simulationSpace = engine::SimulationSpace::World;
  root.AddComponent<BrownSmoke>();
}

}  // namespace

// Picks the recipe by name and fills root. The copy into a string makes the comparisons below go
// by characters. A name that matches no branch is not reported: root then gets only an
// AutoRelease.
void BuildEffectTemplate(GameObject& root, const char* strName) {
  const std::string name = strName;
  // The two looping effects return early, so they skip the AutoRelease added at the end: exhaust
  // has none, and the wreck has already added one with its own delay.
  if (name == Str::BrownSmoke) return ExhaustSmoke(root);
  if (name == Str::VehicleFire) return BurningWreck(root);
  if (name == Str::GunShot) {
    MuzzleFlash(root, 0.15f, 2);
  } else if (name == Str::GunShotMulti) {
    MuzzleFlash(root, 0.22f, 3);
  } else if (name == Str::CannonShot) {
    MuzzleFlash(root, 0.45f, 6);
  } else if (name == Str::CannonHeavyShot) {
    MuzzleFlash(root, 0.7f, 8);
  } else if (name == Str::RocketShot) {
    MuzzleFlash(root, 0.5f, 10);
  } else if (name == Str::GunHit) {
    // No end colour is given, so the default applies: white with alpha 0.
    Root(root, {.count = 6, .life = {0.15f, 0.3f}, .speed = {0.8f, 1.6f}, .size = {0.08f, 0.15f},
                .from = Color(0.55f, 0.1f, 0.08f, 0.9f), .angle = 180});
  } else if (name == Str::GunDebris) {
    Root(root, {.count = 6, .life = {0.3f, 0.5f}, .speed = {1.0f, 2.0f}, .size = {0.08f, 0.16f}, .grow = 1.5f,
                .from = kDirt, .gravity = 0.6f, .angle = 30});
  } else if (name == Str::CannonHit) {
    Burst(root, 1.0f, false);
  } else if (name == Str::CannonDebris) {
    Burst(root, 1.0f, true);
  } else if (name == Str::GrenadeDebris) {
    Burst(root, 0.7f, true);
  } else if (name == Str::HowitzerDebris) {
    Burst(root, 1.5f, true);
    // Loads another template while this one is being built, so the crater's builder must be
    // registered before this effect is first loaded, though not before this effect is registered.
    root.AddComponent<ExplosionController>()->_bombCrater =
        engine::Resources::LoadTemplate(std::string("Prefabs/") + Str::BombCrater);
  } else if (name == Str::VehicleExplosion) {
    // The largest burst: its smoke starts 1.54 to 2.42 wide and grows 2.2 times, to about 5.3 at
    // most.
    Burst(root, 2.2f, true);
  }
  // Shared by all the one-shot effects; it is added after their layers, when the root already has
  // its particle system.
  root.AddComponent<AutoRelease>();
}

void RegisterEffectTemplates() {
  for (const char* name :
       {Str::GunHit, Str::GunDebris, Str::GunShot, Str::GunShotMulti, Str::CannonHit, Str::CannonDebris,
        Str::CannonShot, Str::CannonHeavyShot, Str::HowitzerDebris, Str::RocketShot, Str::VehicleExplosion,
        Str::VehicleFire, Str::GrenadeDebris, Str::BrownSmoke}) {
    // The lambda keeps the pointer and not the text, so the names must outlive the registered
    // builders. A new effect needs both an entry in this list and a branch in BuildEffectTemplate.
    engine::Templates::AddBuilder(std::string("Prefabs/Effects/") + name,
                                  [name](GameObject& root) { BuildEffectTemplate(root, name); });
  }
}

}  // namespace content
