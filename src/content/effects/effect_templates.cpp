#include "content/effects/effect_templates.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "content/effects/effect_textures.h"
#include "content/effects/light_flash.h"
#include "engine/assets.h"
#include "engine/game_object.h"
#include "engine/particle_system.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "view/auto_release.h"
#include "view/bomb_crater_controller.h"
#include "view/brown_smoke.h"
#include "view/explosion_controller.h"
#include "view/str.h"

namespace content::effects {
namespace {

using engine::Color;
using engine::GameObject;
using engine::LifetimeCurve;
using engine::LifetimeGradient;
using engine::MinMax;
using engine::ParticleRenderMode;
using engine::ParticleShape;
using engine::ParticleSystem;
using engine::TextureSheet;

// Selects the texture in TextureOf and the tile layout in Configure, so a new value has to be
// handled in both.
enum class Look { Smoke, Flame, Flash, Streak, Debris, Ring };

// One particle layer of an effect. The effects are one-shot unless looping
// is set: everything comes out in bursts (count at time 0, and again for
// each of cycles, interval apart) and at rate over duration.
struct Layer {
  Look look = Look::Smoke;
  int count = 0;
  int cycles = 1;
  float interval = 0.1f;
  float rate = 0;
  float duration = 0.1f;
  bool looping = false;
  float delay = 0;
  MinMax life{1};
  MinMax speed{1};
  MinMax size{1};
  MinMax spin{0};
  LifetimeCurve sizeCurve{};
  LifetimeGradient colors{};
  Color tint = Color::White();     // start colour, blended randomly toward tint2
  Color tint2 = Color::White();
  // Negative values make smoke and flames rise.
  float gravity = 0;
  float drag = 0;
  ParticleShape shape = ParticleShape::Sphere;
  float angle = 25;
  float radius = 0.05f;
  glm::vec3 from{0};               // shape position
  bool upward = false;             // shape turned to emit up
  bool additive = false;
  // In world space particles stay where they were emitted when the object moves on; the muzzle
  // flash turns this off to stay on the gun.
  bool worldSpace = true;
  ParticleRenderMode mode = ParticleRenderMode::Billboard;
  // This and speedScale are set by the stretched layers, to draw sparks and dirt as streaks.
  float lengthScale = 1;
  float speedScale = 0;
  bool flipbook = false;           // flame tiles played over life (else a random tile)
  // Off for a layer that should emit only when another system triggers it.
  bool playOnAwake = true;
};

glm::vec4 RegionOf(Look look) {
  const EffectTextures& t = Textures();
  switch (look) {
    case Look::Smoke: return t.smoke;
    case Look::Flame: return t.flame;
    case Look::Flash: return t.flash;
    case Look::Streak: return t.streak;
    case Look::Debris: return t.debris;
    case Look::Ring: return t.ring;
  }
  return t.smoke;
}

// Bounds the particle pool by what the layer's own bursts and rate can keep alive. The exhaust has
// no burst, rate 14 and a longest life of 1.3: 14 * 1.3 + 1.5 is cut to 19, and the spare 2 make
// 21.
int MaxAlive(const Layer& l) {
  const int bursts = l.count * std::max(1, l.cycles);
  const int steady = static_cast<int>(l.rate * std::min(l.looping ? 1e9f : l.duration, l.life.max) + 1.5f);
  return std::max(1, bursts + steady + 2);
}

ParticleSystem* Configure(GameObject& object, const Layer& l) {
  auto* ps = object.AddComponent<ParticleSystem>();
  ps->playOnAwake = l.playOnAwake;
  ps->looping = l.looping;
  ps->duration = l.duration;
  ps->startDelay = l.delay;
  ps->rateOverTime = l.rate;
  if (l.count > 0) ps->bursts = {{0, l.count, l.cycles, l.interval}};
  ps->maxParticles = MaxAlive(l);
  ps->startLifetime = l.life;
  ps->startSpeed = l.speed;
  ps->startSize = l.size;
  ps->startRotation = {0, 360};
  ps->angularVelocity = l.spin;
  ps->sizeOverLifetime = l.sizeCurve;
  ps->colorOverLifetime = l.colors;
  ps->startColor = l.tint;
  ps->startColorMax = l.tint2;
  ps->gravityModifier = l.gravity;
  ps->drag = l.drag;
  ps->shape = l.shape;
  ps->shapeAngle = l.angle;
  ps->shapeRadius = l.radius;
  ps->shapePosition = l.from;
  if (l.upward) ps->shapeRotation = glm::vec3(-90, 0, 0);
  ps->simulationSpace = l.worldSpace ? engine::SimulationSpace::World : engine::SimulationSpace::Local;
  switch (l.look) {
    case Look::Smoke:
      ps->textureSheet = {4, 2, 0, TextureSheet::Mode::Random, 1};
      break;
    case Look::Flame:
      ps->textureSheet = {4, 2, 0, l.flipbook ? TextureSheet::Mode::OverLifetime : TextureSheet::Mode::Random, 1};
      break;
    case Look::Debris:
      ps->textureSheet = {2, 2, 0, TextureSheet::Mode::Random, 1};
      break;
    default:
      break;
  }
  auto* r = object.GetComponent<engine::ParticleSystemRenderer>();
  r->material.blend = l.additive ? engine::BlendMode::Additive : engine::BlendMode::Alpha;
  r->material.texture = Textures().atlas;
  r->textureRegion = RegionOf(l.look);
  r->castShadows = false;
  r->renderMode = l.mode;
  r->lengthScale = l.lengthScale;
  r->speedScale = l.speedScale;
  return ps;
}

// A child layer; euler turns its +z (the direction cones and hemispheres
// emit along).
ParticleSystem* Child(GameObject& root, const char* name, const Layer& l, const glm::vec3& euler = glm::vec3(0),
                      const glm::vec3& offset = glm::vec3(0)) {
  // Parented to the root, so the layer moves and turns with it; euler and offset are relative to
  // the root. The system is returned so that a recipe can link layers.
  GameObject* child = GameObject::Create(name, &root.transform());
  child->transform().SetLocalEulerAngles(euler);
  child->transform().SetLocalPosition(offset);
  return Configure(*child, l);
}

const glm::vec3 kUp(-90, 0, 0);  // +z turned to point up
// Half a turn about y, so +z points behind the firer.
const glm::vec3 kBack(0, 180, 0);

// Adds a point light slightly above the root, so that it shines down on the ground around. The
// brightness is not set here: LightFlash receives the peak and the duration.
void Light(GameObject& root, const Color& color, float peak, float range, float duration) {
  GameObject* glow = GameObject::Create("Glow", &root.transform());
  glow->transform().SetLocalPosition({0, 0.8f, 0});
  auto* light = glow->AddComponent<engine::Light>();
  light->type = engine::LightType::Point;
  light->color = color;
  light->range = range;
  auto* flash = glow->AddComponent<LightFlash>();
  flash->peak = peak;
  flash->duration = duration;
}

// Colours read from far away: fire saturated, smoke grey-brown, dirt the
// brown of the battlefield's earth.
const Color kFlashColor(1.0f, 0.9f, 0.6f, 1.0f);
// Used with kDirtLight as the two ends of a random blend, so the clods and streaks of one burst
// differ in shade.
const Color kDirt(0.36f, 0.28f, 0.19f, 1.0f);
const Color kDirtLight(0.52f, 0.42f, 0.3f, 1.0f);

// From near white through orange to dark red. alpha scales all keys but the last, which is 0 so
// that flames vanish smoothly; with 0.9 the third key has 0.54.
LifetimeGradient FireColors(float alpha = 1) {
  return {{0.0f, Color(1.0f, 0.95f, 0.75f, alpha)},
          {0.25f, Color(1.0f, 0.62f, 0.2f, alpha)},
          {0.65f, Color(0.85f, 0.28f, 0.06f, alpha * 0.6f)},
          {1.0f, Color(0.4f, 0.1f, 0.02f, 0.0f)}};
}

// Fades in quickly (a puff that pops in at full strength looks like a
// sticker), holds, thins away.
LifetimeGradient SmokeFade(float alpha) {
  // The keys are white, so the colour comes from the layer's tint and only the opacity changes.
  // With alpha 0.4 it peaks at 0.4 and has thinned to 0.3 at 45 percent of life.
  return {{0.0f, Color::White().WithAlpha(0)},
          {0.08f, Color::White().WithAlpha(alpha)},
          {0.45f, Color::White().WithAlpha(alpha * 0.75f)},
          {1.0f, Color::White().WithAlpha(0)}};
}

// Smoke born hot: lit orange by the fire at first, then its own grey.
LifetimeGradient FierySmoke(float alpha) {
  // Factors above 1 brighten the tint: a smoke red of 0.16 becomes 0.224 at the second key while a
  // blue of 0.14 drops to 0.07, which gives the orange. From 0.22 on the factors are 1 and the
  // tint shows unchanged.
  return {{0.0f, Color(1.6f, 0.9f, 0.45f, 0.0f)},
          {0.06f, Color(1.4f, 0.85f, 0.5f, alpha)},
          {0.22f, Color(1.0f, 1.0f, 1.0f, alpha)},
          {0.6f, Color(1.0f, 1.0f, 1.0f, alpha * 0.6f)},
          {1.0f, Color(1.0f, 1.0f, 1.0f, 0.0f)}};
}

// Full strength up to the fraction hold of the life, then a straight fade to nothing. hold has to
// stay below 1 to keep the keys in order.
LifetimeGradient Fade(float hold = 0.6f) {
  return {{0.0f, Color::White()}, {hold, Color::White()}, {1.0f, Color::White().WithAlpha(0)}};
}

// Covers 55 percent of the growth in the first quarter of life, so puffs swell fast and then
// slowly. Grow(3.2) runs from 1 to 2.21 at 0.25 and to 3.2 at the end.
LifetimeCurve Grow(float to, float from = 1.0f) { return {{0, from}, {0.25f, from + (to - from) * 0.55f}, {1, to}}; }

// The flash of a shot: a bright star on the muzzle, a tongue of flame along
// the barrel, and (root) the puff of smoke that hangs there.
void MuzzleFlash(GameObject& root, float size, int smoke, int shots, float smokeAlpha) {
  // The three layers share cycles and interval, so each shot of a salvo gets its flash, flame and
  // smoke together. smoke is the number of puffs per shot: 2 with 3 shots makes 6. Life, speed and
  // size grow with size, so a heavy gun's cloud is larger and hangs longer.
  Configure(root, {.count = smoke, .cycles = shots, .interval = 0.08f, .life = {0.6f + size * 0.8f, 0.9f + size * 1.6f},
                   .speed = {0.3f + size, 0.8f + size * 3.0f}, .size = {size * 0.9f, size * 1.4f}, .spin = {-30, 30},
                   .sizeCurve = Grow(3.2f), .colors = SmokeFade(smokeAlpha), .tint = Color(0.78f, 0.76f, 0.72f),
                   .tint2 = Color(0.62f, 0.6f, 0.57f), .gravity = -0.04f, .drag = 2.5f, .shape = ParticleShape::Cone,
                   .angle = 30, .radius = size * 0.2f});
  // No speed and a point shape hold the single star on the muzzle, and local space keeps it there
  // while the gun moves.
  Child(root, "Flash", {.look = Look::Flash, .count = 1, .cycles = shots, .interval = 0.08f, .life = {0.05f, 0.07f},
                        .speed = 0, .size = {size * 1.6f, size * 2.0f}, .sizeCurve = {{0, 0.8f}, {1, 1.2f}},
                        .colors = Fade(0.3f), .tint = kFlashColor, .tint2 = kFlashColor, .shape = ParticleShape::Point,
                        .additive = true, .worldSpace = false});
  // The narrow cone along +z forms the tongue. At size 0.5 the speed is 3 to 6 and the life 0.06
  // to 0.1, so flames travel about 0.2 to 0.6 units.
  Child(root, "Flame", {.look = Look::Flame, .count = 3, .cycles = shots, .interval = 0.08f, .life = {0.06f, 0.1f},
                        .speed = {size * 6, size * 12}, .size = {size * 0.7f, size * 1.1f},
                        .sizeCurve = {{0, 0.6f}, {1, 1.3f}}, .colors = FireColors(), .shape = ParticleShape::Cone,
                        .angle = 8, .additive = true, .worldSpace = false});
}

// A ground burst: flash, fireball, a fountain of dirt (streaks and clods),
// a ring of dust rolling out, and the smoke that stays (root). charge scales
// the whole burst; scorch darkens the smoke (explosive rather than dust).
struct Burst {
  float charge = 1;
  float dirt = 1;       // 0: no dirt (a hit on a unit)
  float sparks = 0;     // metal sparks (hits on armour)
  // 0 gives pale, dusty smoke and 1 the darkest.
  float smokeDark = 0.5f;
  float height = 1;     // how high the dirt column goes
};

// Layers are scaled by charge in count, speed and size together, so one recipe serves everything
// from a grenade to a howitzer shell. Particle counts are cut to whole numbers, so a very small
// charge can leave a layer without particles.
void GroundBurst(GameObject& root, const Burst& b) {
  const float c = b.charge;
  // Two shades are blended separately and become the ends of the random tint. At smokeDark 0.5 the
  // red of the first is halfway between 0.55 and 0.22, which is 0.385.
  const Color smokeA = Color::Lerp(Color(0.55f, 0.5f, 0.44f), Color(0.22f, 0.21f, 0.2f), b.smokeDark);
  const Color smokeB = Color::Lerp(Color(0.66f, 0.6f, 0.52f), Color(0.32f, 0.3f, 0.28f), b.smokeDark);
  // A charge of 0.6 bursts 8 + 3.6, cut to 11 puffs, and the rate adds a few more over 0.4 seconds
  // so that the cloud does not appear all at once. The root is not turned, so upward aims the
  // hemisphere.
  Configure(root, {.count = static_cast<int>(8 + 6 * c), .rate = 6 * c, .duration = 0.4f,
                   .life = {2.2f + 0.8f * c, 3.2f + 1.2f * c}, .speed = {0.6f * c, 2.2f * c},
                   .size = {0.8f * c, 1.3f * c}, .spin = {-20, 20}, .sizeCurve = Grow(3.0f, 0.6f),
                   .colors = FierySmoke(0.85f), .tint = smokeA, .tint2 = smokeB, .gravity = -0.06f, .drag = 1.6f,
                   .shape = ParticleShape::Hemisphere, .radius = 0.4f * c, .from = {0, 0.5f * c, 0}, .upward = true});
  Child(root, "Flash", {.look = Look::Flash, .count = 1, .life = {0.09f, 0.12f}, .speed = 0,
                        .size = {2.0f * c, 2.4f * c}, .sizeCurve = {{0, 0.6f}, {0.3f, 1.1f}, {1, 1.3f}},
                        .colors = Fade(0.2f), .tint = kFlashColor, .tint2 = kFlashColor,
                        .shape = ParticleShape::Point, .additive = true},
        glm::vec3(0), {0, 0.4f * c, 0});
  // Strong drag stops the flames soon after they burst out, which keeps the ball compact. The
  // flipbook plays the tiles over each flame's life instead of freezing one at random.
  Child(root, "Fireball", {.look = Look::Flame, .count = static_cast<int>(6 + 5 * c), .life = {0.3f, 0.55f},
                           .speed = {1.0f * c, 3.0f * c}, .size = {0.8f * c, 1.3f * c}, .spin = {-90, 90},
                           .sizeCurve = {{0, 0.5f}, {0.3f, 1.2f}, {1, 1.5f}}, .colors = FireColors(),
                           .gravity = -0.15f, .drag = 3.0f, .shape = ParticleShape::Hemisphere, .radius = 0.25f * c,
                           .additive = true, .flipbook = true},
        kUp, {0, 0.2f, 0});
  // Without dirt the dust ring is dropped too, since a hit on a vehicle throws up no ground.
  if (b.dirt > 0) {
    // height raises the speed but not the count. The howitzer's values, charge 1.35, dirt 1.2 and
    // height 1.25, give 22 streaks at up to about 14.3 units per second.
    Child(root, "DirtSpray", {.look = Look::Streak, .count = static_cast<int>(14 * b.dirt * c), .life = {0.5f, 0.9f},
                              .speed = {4.0f * c * b.height, 8.5f * c * b.height}, .size = {0.12f * c, 0.22f * c},
                              .colors = Fade(0.5f), .tint = kDirt, .tint2 = kDirtLight, .gravity = 1.0f,
                              .shape = ParticleShape::Cone, .angle = 28, .radius = 0.2f * c,
                              .mode = ParticleRenderMode::Stretched, .lengthScale = 2, .speedScale = 0.09f},
          kUp);
    // Slower, heavier and in a wider cone than the spray, so the clods fall back sooner and spread
    // around the column.
    Child(root, "Clods", {.look = Look::Debris, .count = static_cast<int>(12 * b.dirt * c), .life = {0.8f, 1.3f},
                          .speed = {2.5f * c * b.height, 6.0f * c * b.height}, .size = {0.1f * c, 0.22f * c},
                          .spin = {-400, 400}, .colors = Fade(0.8f), .tint = kDirt, .tint2 = kDirtLight,
                          .gravity = 1.2f, .shape = ParticleShape::Cone, .angle = 40, .radius = 0.3f * c},
          kUp);
    // One flat quad that widens as it fades, instead of many particles. It is raised by 0.06 so
    // that it does not flicker against the ground it lies on.
    Child(root, "DustRing", {.look = Look::Ring, .count = 1, .life = {0.9f + 0.3f * c, 1.2f + 0.3f * c}, .speed = 0,
                             .size = {1.4f * c, 1.6f * c}, .sizeCurve = {{0, 0.5f}, {0.3f, 1.6f}, {1, 2.4f}},
                             .colors = {{0.0f, Color::White().WithAlpha(0.0f)},
                                        {0.1f, Color::White().WithAlpha(0.7f)},
                                        {1.0f, Color::White().WithAlpha(0.0f)}},
                             .tint = kDirtLight, .tint2 = kDirtLight, .shape = ParticleShape::Point,
                             .mode = ParticleRenderMode::Horizontal},
          glm::vec3(0), {0, 0.06f, 0});
  }
  // Sparks are independent of dirt. The cannon hit uses them alone, with 18 * 0.85 cut to 15.
  if (b.sparks > 0) {
    Child(root, "Sparks", {.look = Look::Streak, .count = static_cast<int>(18 * b.sparks * c), .life = {0.25f, 0.6f},
                           .speed = {4.0f * c, 9.0f * c}, .size = {0.05f * c, 0.08f * c}, .colors = FireColors(),
                           .gravity = 0.6f, .drag = 1.0f, .shape = ParticleShape::Hemisphere, .radius = 0.2f,
                           .additive = true, .mode = ParticleRenderMode::Stretched, .lengthScale = 2,
                           .speedScale = 0.06f},
          kUp);
  }
  // Strength, reach and time all follow the charge: 0.85 gives a peak of 2.125, a range of 4.25
  // and 0.435 seconds.
  Light(root, Color(1.0f, 0.62f, 0.28f), 2.5f * c, 5.0f * c, 0.35f + 0.1f * c);
}

// The vehicle's end: a great fireball, burning fragments flung out that
// trail black smoke, sparks, and a column of oily smoke.
void VehicleExplosion(GameObject& root) {
  // Fixed numbers rather than a Burst, as there is only one size. The tints are almost black, and
  // the smoke lives up to 5 seconds, well beyond the fire.
  Configure(root, {.count = 18, .rate = 12, .duration = 0.5f, .life = {3.8f, 5.0f}, .speed = {1.0f, 3.0f},
                   .size = {1.4f, 2.0f}, .spin = {-15, 15}, .sizeCurve = Grow(3.2f, 0.6f),
                   .colors = FierySmoke(0.92f), .tint = Color(0.16f, 0.15f, 0.14f), .tint2 = Color(0.28f, 0.26f, 0.24f),
                   .gravity = -0.09f, .drag = 1.4f, .shape = ParticleShape::Hemisphere, .radius = 0.8f,
                   .from = {0, 0.9f, 0}, .upward = true});
  Child(root, "Flash", {.look = Look::Flash, .count = 1, .life = {0.14f, 0.16f}, .speed = 0, .size = {5.0f, 5.5f},
                        .sizeCurve = {{0, 0.6f}, {0.3f, 1.1f}, {1, 1.3f}}, .colors = Fade(0.2f), .tint = kFlashColor,
                        .tint2 = kFlashColor, .shape = ParticleShape::Point, .additive = true},
        glm::vec3(0), {0, 1.0f, 0});
  // Three waves of 16 keep the fireball boiling instead of flashing once. MaxAlive counts all 48
  // as alive together.
  Child(root, "Fireball", {.look = Look::Flame, .count = 16, .cycles = 3, .interval = 0.12f, .life = {0.6f, 1.0f},
                           .speed = {1.5f, 4.0f}, .size = {1.5f, 2.3f}, .spin = {-60, 60},
                           .sizeCurve = {{0, 0.5f}, {0.3f, 1.2f}, {1, 1.6f}}, .colors = FireColors(),
                           .gravity = -0.25f, .drag = 2.5f, .shape = ParticleShape::Hemisphere, .radius = 0.6f,
                           .additive = true, .flipbook = true},
        kUp, {0, 0.4f, 0});
  // Created before the debris because the debris needs its pointer. It has no count or rate and
  // does not play on its own, so the smoke comes only from the link made below.
  ParticleSystem* trail =
      Child(root, "DebrisSmoke", {.count = 0, .life = {0.9f, 1.5f}, .speed = {0.0f, 0.3f}, .size = {0.35f, 0.5f},
                                  .spin = {-40, 40}, .sizeCurve = Grow(3.0f), .colors = FierySmoke(0.7f),
                                  .tint = Color(0.15f, 0.14f, 0.13f), .tint2 = Color(0.25f, 0.23f, 0.21f),
                                  .gravity = -0.03f, .shape = ParticleShape::Point, .playOnAwake = false});
  ParticleSystem* debris =
      Child(root, "Debris", {.look = Look::Debris, .count = 10, .life = {1.2f, 1.9f}, .speed = {5.0f, 9.0f},
                             .size = {0.22f, 0.42f}, .spin = {-500, 500}, .colors = Fade(0.85f),
                             .tint = Color(0.12f, 0.12f, 0.11f), .tint2 = Color(0.3f, 0.28f, 0.24f), .gravity = 1.0f,
                             .shape = ParticleShape::Cone, .angle = 55, .radius = 0.5f},
            kUp, {0, 0.5f, 0});
  // Makes the flying fragments emit the smoke layer along their path. Both systems hang under the
  // same root.
  debris->subEmitters = {{trail, engine::SubEmitter::Trigger::Trail, 1, 22, 0.0f}};
  Child(root, "Sparks", {.look = Look::Streak, .count = 30, .life = {0.4f, 0.9f}, .speed = {6.0f, 12.0f},
                         .size = {0.06f, 0.1f}, .colors = FireColors(), .gravity = 0.7f, .drag = 0.8f,
                         .shape = ParticleShape::Hemisphere, .radius = 0.5f, .additive = true,
                         .mode = ParticleRenderMode::Stretched, .lengthScale = 2, .speedScale = 0.05f},
        kUp, {0, 0.5f, 0});
  // The same flat ring as in GroundBurst, but about twice as wide and slower to fade, to match the
  // larger blast.
  Child(root, "DustRing", {.look = Look::Ring, .count = 1, .life = {1.6f, 1.8f}, .speed = 0, .size = {3.0f, 3.2f},
                           .sizeCurve = {{0, 0.5f}, {0.3f, 1.6f}, {1, 2.3f}},
                           .colors = {{0.0f, Color::White().WithAlpha(0.0f)}, {0.1f, Color::White().WithAlpha(0.6f)},
                                      {1.0f, Color::White().WithAlpha(0.0f)}},
                           .tint = kDirtLight, .tint2 = kDirtLight, .shape = ParticleShape::Point,
                           .mode = ParticleRenderMode::Horizontal},
        glm::vec3(0), {0, 0.06f, 0});
  // Stronger, wider and longer than the glow of the ground bursts built here, whose charges end at
  // 1.35.
  Light(root, Color(1.0f, 0.55f, 0.22f), 4.0f, 9.0f, 0.9f);
}

// The wreck burns for a quarter of a minute: flames licking up, embers,
// and a column of dark smoke drifting off (root), then it smoulders out.
void BurningWreck(GameObject& root) {
  // The delay lets the flames show before their smoke. Smoke is emitted for 16 seconds after it,
  // against 14 for the fire, so the column outlasts the flames by nearly 3 seconds.
  Configure(root, {.rate = 6, .duration = 16, .delay = 0.8f, .life = {3.5f, 5.0f}, .speed = {0.2f, 0.6f},
                   .size = {0.7f, 1.0f}, .spin = {-15, 15}, .sizeCurve = Grow(4.0f, 0.5f),
                   .colors = FierySmoke(0.75f), .tint = Color(0.16f, 0.15f, 0.14f), .tint2 = Color(0.3f, 0.28f, 0.26f),
                   .gravity = -0.12f, .drag = 0.6f, .shape = ParticleShape::Sphere, .radius = 0.4f,
                   .from = {0, 1.0f, 0}});
  // Each flame shrinks to about a third by its end, which draws the fire to a point. Flames
  // overlap constantly: 22 per second living up to 0.9 seconds is about 20 at once.
  Child(root, "Fire", {.look = Look::Flame, .rate = 22, .duration = 14, .life = {0.5f, 0.9f}, .speed = {0.8f, 1.6f},
                       .size = {0.75f, 1.2f}, .spin = {-30, 30}, .sizeCurve = {{0, 0.7f}, {0.4f, 1.0f}, {1, 0.35f}},
                       .colors = FireColors(0.9f), .gravity = -0.1f, .shape = ParticleShape::Cone, .angle = 15,
                       .radius = 0.6f, .additive = true, .flipbook = true},
        kUp, {0, 0.25f, 0});
  Child(root, "Embers", {.look = Look::Streak, .rate = 5, .duration = 14, .life = {0.6f, 1.2f}, .speed = {1.5f, 3.0f},
                         .size = {0.04f, 0.06f}, .colors = FireColors(), .gravity = -0.05f,
                         .shape = ParticleShape::Cone, .angle = 25, .radius = 0.4f, .additive = true,
                         .mode = ParticleRenderMode::Stretched, .lengthScale = 2, .speedScale = 0.05f},
        kUp, {0, 0.4f, 0});
}

// Exhaust: thin brownish puffs blown back from the engine deck; looping,
// started and stopped by its vehicle view.
void ExhaustSmoke(GameObject& root) {
  // Being in world space, the puffs stay behind when the vehicle drives on. duration is only the
  // length of one loop here.
  Configure(root, {.rate = 14, .duration = 1, .looping = true, .life = {0.8f, 1.3f}, .speed = {0.6f, 1.2f},
                   .size = {0.16f, 0.24f}, .spin = {-40, 40}, .sizeCurve = Grow(4.5f), .colors = SmokeFade(0.42f),
                   .tint = Color(0.42f, 0.36f, 0.3f), .tint2 = Color(0.55f, 0.5f, 0.44f), .gravity = -0.05f,
                   .drag = 1.2f, .shape = ParticleShape::Cone, .angle = 12, .radius = 0.06f});
  root.AddComponent<BrownSmoke>();
}

// A bullet striking a unit: a spark and a little puff.
void BulletHit(GameObject& root) {
  // No shape is given, so the puff leaves in all directions from the default sphere, whichever way
  // the effect is turned.
  Configure(root, {.count = 3, .life = {0.45f, 0.7f}, .speed = {0.3f, 0.8f}, .size = {0.14f, 0.2f},
                   .sizeCurve = Grow(3.0f), .colors = SmokeFade(0.5f), .tint = Color(0.6f, 0.56f, 0.5f),
                   .tint2 = Color(0.7f, 0.66f, 0.6f), .drag = 2.0f});
  Child(root, "Spark", {.look = Look::Flash, .count = 1, .life = {0.05f, 0.07f}, .speed = 0, .size = {0.35f, 0.45f},
                        .colors = Fade(0.3f), .tint = kFlashColor, .tint2 = kFlashColor, .shape = ParticleShape::Point,
                        .additive = true});
  // Also on the default sphere, with lives of 0.2 seconds at most, so the sparks are gone well
  // before the puff.
  Child(root, "Sparks", {.look = Look::Streak, .count = 4, .life = {0.1f, 0.2f}, .speed = {3.0f, 6.0f},
                         .size = {0.03f, 0.05f}, .colors = FireColors(), .gravity = 0.5f, .additive = true,
                         .mode = ParticleRenderMode::Stretched, .lengthScale = 2, .speedScale = 0.04f});
}

// A bullet in the dirt (placed with +z up): a spurt of earth and dust.
void BulletInDirt(GameObject& root) {
  // The cone emits along the root's +z, which already points up here, so neither upward nor kUp is
  // used; either would tip the spurt over.
  Configure(root, {.count = 3, .life = {0.7f, 1.0f}, .speed = {0.4f, 1.2f}, .size = {0.16f, 0.24f},
                   .sizeCurve = Grow(3.2f), .colors = SmokeFade(0.55f), .tint = kDirtLight,
                   .tint2 = Color(0.6f, 0.52f, 0.4f), .gravity = 0.02f, .drag = 2.0f, .shape = ParticleShape::Cone,
                   .angle = 20});
  Child(root, "Spurt", {.look = Look::Streak, .count = 4, .life = {0.25f, 0.4f}, .speed = {2.0f, 3.5f},
                        .size = {0.05f, 0.08f}, .colors = Fade(0.5f), .tint = kDirt, .tint2 = kDirtLight,
                        .gravity = 1.0f, .shape = ParticleShape::Cone, .angle = 15,
                        .mode = ParticleRenderMode::Stretched, .lengthScale = 2, .speedScale = 0.06f});
  // Wider and slower than the spurt, so the crumbs drop close to the point of impact.
  Child(root, "Clods", {.look = Look::Debris, .count = 4, .life = {0.35f, 0.6f}, .speed = {1.5f, 3.0f},
                        .size = {0.05f, 0.09f}, .spin = {-300, 300}, .colors = Fade(0.8f), .tint = kDirt,
                        .tint2 = kDirtLight, .gravity = 1.0f, .shape = ParticleShape::Cone, .angle = 30});
}

// The rocket's launch: flash at the tube's mouth and a blast of smoke and
// flame thrown out behind the firer.
void RocketLaunch(GameObject& root) {
  // Fills the root with the front smoke and adds its flash and flame. A second Configure on the
  // root would add another particle system to it, so the layers behind the firer are children.
  MuzzleFlash(root, 0.45f, 6, 1, 0.6f);
  // Turned and set back 0.6, so it leaves from the rear end of the tube. Strong drag makes the
  // fast smoke pile up close behind.
  Child(root, "Backblast", {.count = 9, .life = {1.0f, 1.6f}, .speed = {2.0f, 5.0f}, .size = {0.35f, 0.55f},
                            .spin = {-40, 40}, .sizeCurve = Grow(3.5f), .colors = FierySmoke(0.6f),
                            .tint = Color(0.75f, 0.73f, 0.7f), .tint2 = Color(0.6f, 0.58f, 0.55f), .gravity = -0.03f,
                            .drag = 3.0f, .shape = ParticleShape::Cone, .angle = 22},
        kBack, {0, 0, -0.6f});
  Child(root, "BackFlame", {.look = Look::Flame, .count = 4, .life = {0.08f, 0.14f}, .speed = {4.0f, 7.0f},
                            .size = {0.3f, 0.5f}, .colors = FireColors(), .shape = ParticleShape::Cone, .angle = 12,
                            .additive = true, .worldSpace = false},
        kBack, {0, 0, -0.6f});
}

// Must hold kEffectCount names: a missing one would leave a null pointer, which
// RegisterEffectTemplates would append to a string. Each name also needs a branch in BuildEffect,
// or its template stays empty.
const char* const kNames[kEffectCount] = {
    Str::GunHit,          Str::GunDebris,      Str::GunShot,          Str::GunShotMulti, Str::CannonHit,
    Str::CannonDebris,    Str::CannonShot,     Str::CannonHeavyShot,  Str::HowitzerDebris, Str::RocketShot,
    Str::VehicleExplosion, Str::VehicleFire,   Str::GrenadeDebris,    Str::BrownSmoke};

// Compares the text, so a name need not be the same pointer as the constant. Neither argument may
// be null.
bool Is(const char* name, const char* str) { return std::strcmp(name, str) == 0; }

}  // namespace

// The array has kEffectCount entries and no terminating null, so callers must loop by count.
const char* const* EffectNames() { return kNames; }

// Fills an empty root with the effect of that name. The numbers chosen here are the whole
// difference between the guns and between the shells, which share MuzzleFlash and GroundBurst.
void BuildEffect(GameObject& root, const char* name) {
  // Returns before AutoRelease is added, since the exhaust loops and is started and stopped with
  // its vehicle.
  if (Is(name, Str::BrownSmoke)) return ExhaustSmoke(root);
  if (Is(name, Str::GunShot)) {
    MuzzleFlash(root, 0.18f, 2, 1, 0.45f);
  } else if (Is(name, Str::GunShotMulti)) {
    // Three shots of 2 puffs each, a little larger but thinner than the single shot.
    MuzzleFlash(root, 0.22f, 2, 3, 0.4f);
  } else if (Is(name, Str::CannonShot)) {
    MuzzleFlash(root, 0.5f, 7, 1, 0.65f);
  } else if (Is(name, Str::CannonHeavyShot)) {
    MuzzleFlash(root, 0.8f, 10, 1, 0.7f);
  } else if (Is(name, Str::RocketShot)) {
    RocketLaunch(root);
  } else if (Is(name, Str::GunHit)) {
    BulletHit(root);
  } else if (Is(name, Str::GunDebris)) {
    BulletInDirt(root);
  } else if (Is(name, Str::GrenadeDebris)) {
    GroundBurst(root, {.charge = 0.6f, .dirt = 1.0f, .smokeDark = 0.35f, .height = 0.8f});
  } else if (Is(name, Str::CannonDebris)) {
    GroundBurst(root, {.charge = 0.85f, .dirt = 1.0f, .smokeDark = 0.45f});
  } else if (Is(name, Str::CannonHit)) {
    GroundBurst(root, {.charge = 0.85f, .dirt = 0.0f, .sparks = 1.0f, .smokeDark = 0.7f});
  } else if (Is(name, Str::HowitzerDebris)) {
    GroundBurst(root, {.charge = 1.35f, .dirt = 1.2f, .smokeDark = 0.5f, .height = 1.25f});
    // Only this burst gets a crater. The path must equal the one under which
    // RegisterEffectTemplates registers BuildCrater.
    root.AddComponent<ExplosionController>()->_bombCrater =
        engine::Resources::LoadTemplate(std::string("Prefabs/") + Str::BombCrater);
  } else if (Is(name, Str::VehicleExplosion)) {
    VehicleExplosion(root);
  } else if (Is(name, Str::VehicleFire)) {
    BurningWreck(root);
  } else {
    // An unknown name leaves the root as it came, without layers and without AutoRelease.
    return;
  }
  root.AddComponent<AutoRelease>();
}

// The picture sits on a child, so that its flat turn, lift and scale stay apart from the root,
// which carries the controller and can be placed freely.
void BuildCrater(GameObject& root) {
  // Made on the first call and shared by all later craters.
  static const std::shared_ptr<const engine::Sprite> sprite = engine::Sprite::FromTexture(Textures().crater, "BombCrater");
  GameObject* decal = GameObject::Create("SpriteRenderer", &root.transform());
  // Lifted just enough not to flicker against the ground, and below the dust ring at 0.06.
  decal->transform().SetLocalPosition({0, 0.02f, 0});
  decal->transform().SetLocalEulerAngles({90, 0, 0});
  // About 2.6 units across at scale 1, a little wider than a tank.
  decal->transform().SetLocalScale(glm::vec3(2.6f / std::max(sprite->worldSize().x, 1e-3f)));
  auto* r = decal->AddComponent<engine::SpriteRenderer>();
  r->sprite = sprite;
  r->castShadows = false;
  root.AddComponent<BombCraterController>();
}

// Has to run before one of these paths is loaded, which includes the crater that the howitzer
// burst asks for.
void RegisterEffectTemplates() {
  for (const char* name : kNames) {
    // The lambda copies the pointer, not a reference to the loop variable, which would be gone by
    // the time a builder runs later.
    engine::Templates::AddBuilder(std::string("Prefabs/Effects/") + name,
                                  [name](GameObject& root) { BuildEffect(root, name); });
  }
  engine::Templates::AddBuilder(std::string("Prefabs/") + Str::BombCrater, BuildCrater);
}

}  // namespace content::effects
