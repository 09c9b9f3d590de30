/*
 * Builds the demo battlefield in code: meshes and sprites are made first, then camera, sun, field,
 * units, wrecks, craters, shell and interface are put together from them. Registration only stores
 * a callback, and the building happens when the scene is loaded. From then on small components
 * move things each frame, computing positions from the engine's clock instead of adding up steps.
 * Placement, tints and movement phases come from one shared random generator, so the order of the
 * draws is part of the result. An extra draw early on shifts everything placed after it.
 */
#include "demo_scene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/mesh.h"
#include "engine/particle_system.h"
#include "engine/portrait.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui.h"

namespace app {
namespace {

using engine::Color;
using engine::GameObject;

// Presentation-only randomness with a fixed seed, so that every run (and
// every screenshot) of the demo looks the same.
std::minstd_rand& Random() {
  // The generator lives as long as the program and keeps its state between scene loads, which is
  // why BuildDemo seeds it again.
  static std::minstd_rand rng(20240611u);
  return rng;
}

// Each call advances the shared generator, so adding or removing one changes every value drawn
// later in the same build.
float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(Random()); }

// Fills a square RGBA texture, four bytes a pixel, by asking the callback for the colour at each
// pixel's centre. The callback sees coordinates from -1 to 1 with the middle at 0, so the drawing
// functions don't depend on the size.
std::shared_ptr<engine::Texture> MakeTexture(const char* name, int size,
                                             const std::function<Color(float, float)>& pixel) {
  auto t = std::make_shared<engine::Texture>();
  t->name = name;
  t->width = t->height = size;
  // The cast comes first so that the whole product is computed as size_t; a size of 64 gives 16384
  // bytes.
  t->rgba.resize(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // The half moves the sample to the pixel's centre, which keeps the picture symmetric: for
      // size 64, x = 0 gives -0.984 and x = 63 gives 0.984.
      const Color c = pixel((static_cast<float>(x) + 0.5f) / size * 2 - 1, (static_cast<float>(y) + 0.5f) / size * 2 - 1);
      std::uint8_t* p = &t->rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      // Clamping keeps the conversion within a byte, and adding 0.5 rounds to nearest: 1.0 becomes
      // 255.5 and is cut to 255.
      p[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255.0f + 0.5f);
      p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255.0f + 0.5f);
      p[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255.0f + 0.5f);
      p[3] = static_cast<std::uint8_t>(std::clamp(c.a, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
  }
  return t;
}

// One set is made per build, and all units of a kind take the same mesh from it.
struct Assets {
  std::shared_ptr<const engine::Mesh> ground, hull, turret, soldier, gun, shell, wreck;
  std::shared_ptr<const engine::Sprite> blob, crater, panel;
};

// The ground draws 208 random shades here, before any unit is placed, so changing the number of
// tiles also moves the army.
Assets MakeAssets() {
  Assets a;
  engine::MeshBuilder ground;
  // Tiles of slightly different greens: the flat-shaded field of the game.
  for (int i = 0; i < 13; ++i) {
    for (int j = 0; j < 16; ++j) {
      // One shade shifts all three channels together, blue by half as much, so tiles differ in
      // brightness more than in hue. The tiles are 5 across and cover x from -30 to 35 and z from
      // -40 to 40.
      const float shade = Uniform(-0.035f, 0.035f);
      const Color c(0.36f + shade, 0.47f + shade, 0.25f + shade * 0.5f);
      ground.AddQuadXZ({-30.0f + 5.0f * i + 2.5f, 0, -40.0f + 5.0f * j + 2.5f}, 5, 5, c);
    }
  }
  a.ground = ground.Build("Ground");

  const Color steel(0.9f, 0.9f, 0.9f);
  const Color dark(0.35f, 0.35f, 0.33f);
  a.hull = engine::MeshBuilder()
               .AddBox({0, 0.55f, 0}, {1.7f, 0.6f, 2.8f}, steel)
               .AddBox({-0.95f, 0.35f, 0}, {0.45f, 0.7f, 3.0f}, dark)
               .AddBox({0.95f, 0.35f, 0}, {0.45f, 0.7f, 3.0f}, dark)
               .Build("Hull");
  // Modelled around its own origin with the barrel along +z, so that turning the part about y
  // alone swings the barrel. The height on the hull comes from the object that carries it.
  a.turret = engine::MeshBuilder()
                 .AddCylinder({0, 0, 0}, 0.62f, 0.5f, 10, steel)
                 .AddCylinderBetween({0, 0.05f, 0.3f}, {0, 0.05f, 2.1f}, 0.09f, 8, dark)
                 .Build("Turret");
  a.soldier = engine::MeshBuilder()
                  .AddCylinder({0, 0.45f, 0}, 0.18f, 0.9f, 8, steel)
                  .AddSphere({0, 1.05f, 0}, 0.16f, 4, 8, Color(0.93f, 0.78f, 0.62f))
                  .AddSphere({0, 1.12f, 0}, 0.19f, 3, 8, dark)
                  .AddCylinderBetween({0.15f, 0.75f, -0.1f}, {0.15f, 0.85f, 0.55f}, 0.03f, 5, dark)
                  .Build("Soldier");
  a.gun = engine::MeshBuilder()
              .AddBox({0, 0.35f, 0}, {1.1f, 0.12f, 0.8f}, steel)
              .AddBox({0, 0.7f, 0.2f}, {0.9f, 0.6f, 0.06f}, steel)
              .AddCylinderBetween({0, 0.6f, 0}, {0, 0.65f, 1.6f}, 0.07f, 8, dark)
              .AddCylinderBetween({-0.55f, 0.3f, 0}, {0.55f, 0.3f, 0}, 0.05f, 6, dark)
              .AddCylinder({-0.6f, 0.3f, 0}, 0.3f, 0.1f, 10, dark)
              .AddCylinder({0.6f, 0.3f, 0}, 0.3f, 0.1f, 10, dark)
              .Build("FieldGun");
  a.shell = engine::MeshBuilder().AddSphere({0, 0, 0}, 0.12f, 3, 6, Color(1, 0.85f, 0.4f)).Build("Shell");
  a.wreck = engine::MeshBuilder()
                .AddBox({0, 0.4f, 0}, {1.8f, 0.6f, 2.9f}, Color(0.18f, 0.16f, 0.15f))
                .AddBox({0.3f, 0.9f, -0.2f}, {1.0f, 0.35f, 1.0f}, Color(0.2f, 0.18f, 0.16f))
                .Build("Wreck");

  // The darkness falls off with the square of the distance: 0.55 in the middle, about 0.41 at r =
  // 0.5 and nothing from r = 1 outwards. Limiting r to 1 gives the corners, where it would reach
  // 1.4, zero alpha.
  const auto blob = MakeTexture("Blob", 64, [](float x, float y) {
    const float r = std::min(1.0f, std::sqrt(x * x + y * y));
    return Color(0, 0, 0, 0.55f * (1 - r * r));
  });
  a.blob = engine::Sprite::FromTexture(blob, "Blob");
  // Two shapes are added: a pit that fades linearly from the centre to r = 0.7, and a bell-shaped
  // rim around r = 0.72. Alpha is 0.9 in the centre and 0.8 on the rim. At r = 1 the rim has
  // dropped to about 0.004, so the cut to zero there leaves no visible edge.
  const auto crater = MakeTexture("BombCrater", 128, [](float x, float y) {
    const float r = std::sqrt(x * x + y * y);
    const float rim = std::exp(-std::pow((r - 0.72f) / 0.12f, 2.0f));
    const float pit = std::clamp(1.0f - r / 0.7f, 0.0f, 1.0f);
    const float alpha = std::clamp(pit * 0.9f + rim * 0.8f, 0.0f, 1.0f) * (r < 1 ? 1.0f : 0.0f);
    return Color(0.22f + rim * 0.2f, 0.18f + rim * 0.15f, 0.12f + rim * 0.08f, alpha);
  });
  a.crater = engine::Sprite::FromTexture(crater, "BombCrater");
  // The larger of |x| and |y| gives square rings. At 32 pixels the outermost pixel (0.969) is the
  // bright line, the next two (0.906 and 0.844) are the dark band, and the rest is the translucent
  // fill.
  const auto panel = MakeTexture("Panel", 32, [](float x, float y) {
    const float edge = std::max(std::abs(x), std::abs(y));
    if (edge > 0.94f) return Color(0.85f, 0.78f, 0.55f, 1);
    if (edge > 0.82f) return Color(0.18f, 0.2f, 0.16f, 0.92f);
    return Color(0.08f, 0.09f, 0.08f, 0.78f);
  });
  auto panelSprite = engine::Sprite::FromTexture(panel, "Panel");
  // The border is wider than the three-pixel frame, so slicing keeps the frame out of the
  // stretched middle. It is set through the non-const pointer, since Assets holds the sprite as
  // const.
  panelSprite->border = glm::vec4(6, 6, 6, 6);
  a.panel = panelSprite;
  return a;
}

// Drives a unit slowly back and forth along z, the turret searching.
class DemoUnit : public engine::ComponentOf<DemoUnit> {
 public:
  // Radians added to the angle; a different value per unit keeps the army from moving in step.
  float phase = 0;
  // Distance travelled to each side of home; 0 makes the unit stand still.
  float range = 3;
  // Radians per second: at 0.25 a full trip there and back takes about 25 seconds.
  float speed = 0.25f;
  glm::vec3 home{0};
  engine::PartRef turret;

 protected:
  // The place the unit was given becomes the centre of its path, so it must be positioned before
  // Start runs. Update writes an absolute position, and a later move from outside would be
  // overwritten.
  void Start() override { home = transform().position(); }
  void Update() override {
    const float t = engine::Time::time() * speed + phase;
    transform().SetPosition(home + glm::vec3(0, 0, std::sin(t) * range));
    // Units without a turret leave the reference unset and skip this part.
    if (GameObject* part = turret.Resolve(*this)) {
      // The turret swings 50 degrees to each side, 1.7 times as fast as the unit moves, so the two
      // motions don't line up on every trip.
      part->transform().SetLocalEulerAngles({0, std::sin(t * 1.7f) * 50.0f, 0});
    }
  }
};

// Flies along a ballistic arc between two points, again and again.
class DemoShell : public engine::ComponentOf<DemoShell> {
 public:
  glm::vec3 from{0}, to{0};
  // Seconds in the air.
  float flight = 1.6f;
  // Height added at the middle of the flight, on top of the straight line between the two points.
  float apex = 6;

 protected:
  void Update() override {
    // A cycle is the flight plus a pause of 0.6 seconds, 2.2 seconds in all. Dividing by the
    // flight time alone makes t pass 1 during the pause: at 0.8 seconds t is 0.5, at 2.0 seconds
    // it is 1.25 and the shell rests at its target.
    const float t = std::fmod(engine::Time::time(), flight + 0.6f) / flight;
    if (t > 1) {
      transform().SetPosition(to);
      return;
    }
    glm::vec3 p = from + (to - from) * t;
    // 4t(1 - t) is 0 at both ends and 1 halfway, so the arc starts and lands exactly on the given
    // points. With the demo's heights of 1.2 and 0.3 the middle is at 0.75 + 6 = 6.75.
    p.y += apex * 4 * t * (1 - t);
    transform().SetPosition(p);
  }
};

// Circles the battlefield slowly, looking at its middle.
class DemoOrbit : public engine::ComponentOf<DemoOrbit> {
 public:
  float radius = 30;
  float height = 17;
  float speed = 0.05f;
  // Starting angle in radians; -1.9 puts the camera near x = -10, z = -28, behind the half with
  // negative z.
  float start = -1.9f;

 protected:
  // One lap takes about 126 seconds at the default speed. The position is set before LookAt,
  // because the direction to the middle depends on it.
  void LateUpdate() override {
    const float a = start + engine::Time::time() * speed;
    transform().SetPosition({std::cos(a) * radius, height, std::sin(a) * radius});
    transform().LookAt({0, 0, 0});
  }
};

// Asks the callback for fresh text every frame and writes it to the Text on the same object;
// without a callback or a Text it does nothing.
class DemoStatus : public engine::ComponentOf<DemoStatus> {
 public:
  std::function<std::string()> status;

 protected:
  void Update() override {
    if (status) {
      if (auto* text = GetComponent<engine::Text>()) text->text = status();
    }
  }
};

// Uses the anchor as the pivot too, so the offset runs from a point of the parent to the same
// point of the widget. Anchor {0, 1} with offset {24, -24} puts the top left corner 24 in from the
// left and 24 down.
GameObject* Widget(const char* name, engine::Transform* parent, const glm::vec2& anchor, const glm::vec2& size,
                   const glm::vec2& offset) {
  GameObject* go = GameObject::Create(name, parent);
  auto* rt = go->AddComponent<engine::RectTransform>();
  rt->Place(anchor, size, offset);
  rt->pivot = anchor;
  return go;
}

// Hangs a line of text from the parent's top left corner, so y offsets are negative going down.
// The box is 1.6 times the font size high, 32 for size 20, and long text is not wrapped.
engine::Text* Label(engine::Transform* parent, const char* name, const std::string& text, float size,
                    const glm::vec2& offset, const Color& color, bool bold = false) {
  GameObject* go = Widget(name, parent, {0, 1}, {400, size * 1.6f}, offset);
  auto* t = go->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->bold = bold;
  t->wrap = false;
  return t;
}

// The shadow is a child and follows the unit without code of its own. Dividing by the sprite's
// width makes size the shadow's width in world units, provided the unit itself isn't scaled.
void AddShadow(GameObject* unit, const Assets& a, float size) {
  GameObject* shadow = GameObject::Create("Shadow", &unit->transform());
  // Raised slightly, since a sprite level with the ground would flicker against it.
  shadow->transform().SetLocalPosition({0, 0.01f, 0});
  shadow->transform().SetLocalEulerAngles({90, 0, 0});
  shadow->transform().SetLocalScale(glm::vec3(size / a.blob->worldSize().x));
  shadow->AddComponent<engine::SpriteRenderer>()->sprite = a.blob;
}

void AddFire(const glm::vec3& at, int smokeBudget, int fireBudget) {
  // Set up while inactive, as templates are: a system starts playing (and
  // sizes its buffer) when its object becomes active.
  GameObject* smokeObj = GameObject::Create("Smoke");
  smokeObj->SetActive(false);
  smokeObj->transform().SetPosition(at + glm::vec3(0, 0.8f, 0));
  // Tilts the emitter's forward axis, +z, to point straight up.
  smokeObj->transform().SetEulerAngles({-90, 0, 0});
  auto* smoke = smokeObj->AddComponent<engine::ParticleSystem>();
  // At least one particle, so even a budget of 0 leaves a working system with a rate above zero.
  smoke->maxParticles = std::max(smokeBudget, 1);
  smoke->startLifetime = {3.0f, 4.5f};
  // 3.75 is the mean of the lifetimes 3.0 and 4.5, so births balance deaths just as the buffer is
  // full: 240 particles give 64 a second. Change the lifetimes and this divisor together.
  smoke->rateOverTime = static_cast<float>(smoke->maxParticles) / 3.75f;
  smoke->startSpeed = {1.2f, 2.0f};
  smoke->startSize = {0.6f, 1.1f};
  smoke->sizeOverLifetimeEnd = 3.5f;
  smoke->startRotation = {0, 360};
  smoke->angularVelocity = {-30, 30};
  smoke->startColor = Color(0.25f, 0.24f, 0.23f, 0.55f);
  smoke->startColorMax = Color(0.45f, 0.43f, 0.4f, 0.5f);
  smoke->colorOverLifetimeEnd = Color(1, 1, 1, 0);
  smoke->shapeAngle = 12;
  smoke->shapeRadius = 0.4f;
  smoke->simulationSpace = engine::SimulationSpace::World;
  // Negative, so the smoke is pulled gently upwards.
  smoke->gravityModifier = -0.02f;

  GameObject* fireObj = GameObject::Create("Fire");
  fireObj->SetActive(false);
  fireObj->transform().SetPosition(at + glm::vec3(0, 0.6f, 0));
  fireObj->transform().SetEulerAngles({-90, 0, 0});
  auto* fire = fireObj->AddComponent<engine::ParticleSystem>();
  fire->maxParticles = std::max(fireBudget, 1);
  fire->startLifetime = {0.5f, 0.9f};
  // The same balance as for the smoke, with 0.7 as the mean of 0.5 and 0.9.
  fire->rateOverTime = static_cast<float>(fire->maxParticles) / 0.7f;
  fire->startSpeed = {1.0f, 2.2f};
  fire->startSize = {0.35f, 0.7f};
  fire->sizeOverLifetimeEnd = 0.3f;
  fire->startColor = Color(1.0f, 0.55f, 0.15f, 0.9f);
  fire->startColorMax = Color(1.0f, 0.8f, 0.3f, 0.8f);
  fire->colorOverLifetimeEnd = Color(0.8f, 0.2f, 0.05f, 0);
  fire->shapeAngle = 18;
  fire->shapeRadius = 0.5f;
  if (auto* r = fireObj->GetComponent<engine::ParticleSystemRenderer>()) r->material.blend = engine::BlendMode::Additive;
  // Activation comes after every setting above, for both objects.
  smokeObj->SetActive(true);
  fireObj->SetActive(true);
}

// Puts the whole scene together. The assets come first because everything after takes meshes and
// sprites from them, and the random draws run in a fixed order from the seed.
void BuildDemo(const DemoOptions& options) {
  // Starts the sequence over, so loading the scene a second time gives the same field.
  Random().seed(20240611u);
  const Assets a = MakeAssets();

  GameObject* cameraObj = GameObject::Create("Main Camera");
  cameraObj->SetTag("MainCamera");
  auto* camera = cameraObj->AddComponent<engine::Camera>();
  camera->backgroundColor = Color(0.58f, 0.69f, 0.80f);
  camera->fieldOfView = 50;
  camera->nearClipPlane = 0.5f;
  camera->farClipPlane = 300;
  if (options.overview) {
    cameraObj->transform().SetPosition({0, 62, -52});
    cameraObj->transform().LookAt({0, 0, 3});
  } else {
    // Added only for the moving view: its LateUpdate sets the position every frame and would
    // override a fixed camera.
    cameraObj->AddComponent<DemoOrbit>();
  }

  GameObject* sun = GameObject::Create("Directional Light");
  sun->transform().SetEulerAngles({50, -30, 0});
  auto* light = sun->AddComponent<engine::Light>();
  light->color = Color(1.0f, 0.96f, 0.88f);
  light->intensity = 0.75f;

  GameObject* ground = GameObject::Create("Ground");
  ground->AddComponent<engine::MeshRenderer>()->mesh = a.ground;

  // The placement grid of the player's half, as the lobby draws it.
  GameObject* grid = GameObject::Create("Grid");
  // Each line is an object of its own under the grid, drawn between two points with the same width
  // at both ends.
  const auto line = [&](const glm::vec3& p, const glm::vec3& q, const Color& c) {
    GameObject* go = GameObject::Create("DrawLine", &grid->transform());
    auto* lr = go->AddComponent<engine::LineRenderer>();
    lr->material = engine::Material::ForShader("Particles/Alpha Blended Premultiply", c);
    lr->startWidth = lr->endWidth = 0.05f;
    lr->SetPositions({p, q});
  };
  const Color down(0.25f, 0.35f, 0.55f, 0.55f);
  // 14 lines along z and 11 along x make cells of 4 by 4, lifted 0.1 above the ground.
  for (int x = -26; x < 27; x += 4) line({x, 0.1f, -40}, {x, 0.1f, 0}, down);
  for (int z = -40; z <= 0; z += 4) line({-26, 0.1f, z}, {26, 0.1f, z}, down);

  // Units, both sides, until the mesh budget is spent: a tank is two meshes
  // (hull, turret), a soldier and a gun one each.
  const Color sides[2] = {Color(0.45f, 0.52f, 0.33f), Color(0.55f, 0.56f, 0.58f)};
  // Rows close up as the army grows, so that every unit stays on its half
  // of the field (and in view).
  const int rowsPerSide = std::max(1, (options.meshes * 4 / 5 / 2 + 21) / 22);
  // Four slots in a row use five meshes, hence the 4/5 above; half of the units go to each side,
  // rounded up to rows of 22. 120 meshes give 48 units a side in 3 rows, 3.2 apart. 1000 meshes
  // give 400 in 19 rows, which close up to about 1.47.
  const float rowStep = std::min(3.2f, 28.0f / static_cast<float>(rowsPerSide));
  int meshes = 0;
  int index = 0;
  // The count is checked only between units, so a tank as the last one can exceed the budget by
  // one mesh. A budget of 0 places no units.
  while (meshes < options.meshes) {
    // Even indices go to one side and odd ones to the other with the same slot, so both armies
    // have the same make-up, give or take the last unit.
    const int side = index % 2;
    const int slot = index / 2;
    const int kind = slot % 4;  // tank, soldier, soldier, gun
    // 7 and 22 share no factor, so 22 slots in a row visit each column once while neighbouring
    // slots land far apart: slots 0 to 4 take columns 0, 7, 14, 21 and 6. The columns run from x =
    // -23 to 23.2.
    const float col = static_cast<float>((slot * 7) % 22) * 2.2f - 23.0f;
    const float row = 6.0f + static_cast<float>(slot / 22) * rowStep;
    const glm::vec3 at(col + Uniform(-0.4f, 0.4f), 0, (side == 0 ? -row : row) + Uniform(-0.5f, 0.5f));
    GameObject* unit = GameObject::Create(kind == 0 ? "Tank" : kind == 3 ? "FieldGun" : "Soldier");
    unit->transform().SetPosition(at);
    // The models point along +z, so the side at negative z already faces the enemy and the other
    // is turned around.
    unit->transform().SetEulerAngles({0, side == 0 ? 0.0f : 180.0f, 0});
    auto* body = unit->AddComponent<engine::MeshRenderer>();
    body->SetColor(sides[side]);
    auto* mover = unit->AddComponent<DemoUnit>();
    mover->phase = Uniform(0, 6.28f);
    // Guns stay in place, and no random number is drawn for them.
    mover->range = kind == 3 ? 0.0f : Uniform(1.0f, 3.0f);
    ++meshes;
    if (kind == 0) {
      body->mesh = a.hull;
      GameObject* turret = GameObject::Create("Turret", &unit->transform());
      turret->transform().SetLocalPosition({0, 1.1f, -0.1f});
      auto* tr = turret->AddComponent<engine::MeshRenderer>();
      tr->mesh = a.turret;
      tr->SetColor(sides[side]);
      // Must match the name of the child object created above, which the mover looks up to turn
      // it.
      mover->turret = "Turret";
      ++meshes;
      AddShadow(unit, a, 3.6f);
    } else if (kind == 3) {
      body->mesh = a.gun;
      AddShadow(unit, a, 2.0f);
    } else {
      body->mesh = a.soldier;
      AddShadow(unit, a, 0.8f);
    }
    ++index;
  }

  // Two burning wrecks share the particle budget, smoke taking the larger part.
  const glm::vec3 wrecks[2] = {{-6, 0, 2}, {9, 0, -3}};
  for (const glm::vec3& w : wrecks) {
    GameObject* wreck = GameObject::Create("Wreck");
    wreck->transform().SetPosition(w);
    wreck->transform().SetEulerAngles({0, 25, 0});
    wreck->AddComponent<engine::MeshRenderer>()->mesh = a.wreck;
    AddShadow(wreck, a, 3.6f);
    // Shares per wreck: of 800 particles each gets 240 for smoke and 160 for fire, so the two
    // wrecks together use all 800. Multiplying before dividing keeps the integer rounding small.
    AddFire(w, options.particles * 3 / 10, options.particles / 5);
    // The fire's glow on the wreck and the ground around it.
    GameObject* glow = GameObject::Create("FireLight", &wreck->transform());
    glow->transform().SetLocalPosition({0, 1.8f, 0});
    auto* fireLight = glow->AddComponent<engine::Light>();
    fireLight->type = engine::LightType::Point;
    fireLight->color = Color(1.0f, 0.55f, 0.2f);
    fireLight->intensity = 1.4f;
    fireLight->range = 7;
  }

  // Craters where shells fell.
  for (int i = 0; i < 7; ++i) {
    GameObject* crater = GameObject::Create("BombCrater");
    // Values in braces are evaluated from left to right, so x is always drawn before z.
    crater->transform().SetPosition({Uniform(-18, 18), 0, Uniform(-8, 8)});
    crater->transform().SetEulerAngles({90, Uniform(0, 360), 0});
    // Makes the crater 1.6 to 3.2 world units wide, whatever the sprite's own size.
    crater->transform().SetLocalScale(glm::vec3(Uniform(1.6f, 3.2f) / a.crater->worldSize().x));
    crater->AddComponent<engine::SpriteRenderer>()->sprite = a.crater;
  }

  // A shell with its tracer, lobbed over the field.
  GameObject* shell = GameObject::Create("CannonShell");
  shell->AddComponent<engine::MeshRenderer>()->mesh = a.shell;
  auto* flight = shell->AddComponent<DemoShell>();
  flight->from = {-14, 1.2f, -14};
  flight->to = {12, 0.3f, 15};
  auto* trail = shell->AddComponent<engine::TrailRenderer>();
  trail->material = engine::Material::ForShader("Particles/Additive", Color(1, 0.8f, 0.45f));
  trail->time = 0.45f;
  trail->minVertexDistance = 0.2f;
  trail->startWidth = 0.28f;
  trail->endWidth = 0.02f;
  trail->startColor = Color(1, 0.95f, 0.7f, 1);
  trail->endColor = Color(1, 0.5f, 0.1f, 0);

  // The UI: a panel with the title in the three languages of the game, a
  // unit card and the status line.
  GameObject* canvasObj = GameObject::Create("Canvas");
  auto* canvas = canvasObj->AddComponent<engine::Canvas>();
  canvas->referenceResolution = {1280, 720};
  canvas->matchWidthOrHeight = 1;
  GameObject* panel = Widget("Panel", &canvasObj->transform(), {0, 1}, {440, 188}, {24, -24});
  auto* panelImage = panel->AddComponent<engine::Image>();
  panelImage->sprite = a.panel;
  panelImage->type = engine::ImageType::Sliced;
  const Color ink(0.96f, 0.93f, 0.84f);
  Label(&panel->transform(), "Title", "battlesim", 34, {22, -14}, Color(1.0f, 0.84f, 0.45f), true);
  // The escapes spell out UTF-8 bytes, so the text doesn't depend on the character set the
  // compiler assumes for the source.
  Label(&panel->transform(), "English", "Battle simulator \xe2\x80\x94 renderer demo", 20, {22, -66}, ink);
  Label(&panel->transform(), "Chinese", "\xe6\x88\x98\xe6\x96\x97\xe6\xa8\xa1\xe6\x8b\x9f\xe5\x99\xa8", 22,
        {22, -100}, ink);
  Label(&panel->transform(), "Korean", "\xec\xa0\x84\xed\x88\xac \xec\x8b\x9c\xeb\xae\xac\xeb\xa0\x88\xec\x9d\xb4\xed\x84\xb0",
        22, {22, -136}, ink);

  // The card's picture is the card's own model, drawn by a portrait camera.
  GameObject* tank = engine::Templates::Create("Prefabs/Demo/Tank");
  auto* hull = tank->AddComponent<engine::MeshRenderer>();
  hull->mesh = a.hull;
  hull->SetColor(sides[0]);
  GameObject* tankTurret = GameObject::Create("Turret", &tank->transform());
  tankTurret->transform().SetLocalPosition({0, 1.1f, -0.1f});
  auto* turretRenderer = tankTurret->AddComponent<engine::MeshRenderer>();
  turretRenderer->mesh = a.turret;
  turretRenderer->SetColor(sides[0]);
  engine::PortraitSettings portraitSettings;
  // The same size as the picture on the card, so the portrait isn't scaled at the canvas's
  // reference resolution.
  portraitSettings.width = portraitSettings.height = 96;
  const engine::Portrait* portrait = engine::Portrait::Create("Prefabs/Demo/Tank", portraitSettings);

  GameObject* card = Widget("UnitCard", &canvasObj->transform(), {1, 0}, {320, 104}, {-24, 24});
  auto* cardImage = card->AddComponent<engine::Image>();
  cardImage->sprite = a.panel;
  cardImage->type = engine::ImageType::Sliced;
  GameObject* picture = Widget("Portrait", &card->transform(), {0, 0.5f}, {96, 96}, {4, 0});
  // Without a portrait the card is still built, and its image simply has no sprite.
  picture->AddComponent<engine::Image>()->sprite = portrait ? portrait->sprite() : nullptr;
  // Moved 50 right of the card's centre to clear the picture: the text box spans 110 to 310 of the
  // card's 320, and the picture ends at 100.
  GameObject* cardTitle = Widget("Name", &card->transform(), {0.5f, 1}, {200, 36}, {50, -10});
  auto* name = cardTitle->AddComponent<engine::Text>();
  name->text = "M4 Sherman";
  name->fontSize = 22;
  name->alignment = engine::TextAnchor::UpperCenter;
  name->color = ink;
  GameObject* cardCost = Widget("Cost", &card->transform(), {0.5f, 0}, {200, 40}, {50, 8});
  auto* cost = cardCost->AddComponent<engine::Text>();
  cost->text = "\xea\xb0\x80\xea\xb2\xa9 350 \xc2\xb7 \xe4\xbb\xb7\xe6\xa0\xbc 350";
  cost->fontSize = 18;
  cost->alignment = engine::TextAnchor::LowerCenter;
  cost->color = Color(1.0f, 0.84f, 0.45f);

  // No callback, no status object at all.
  if (options.status) {
    GameObject* status = Widget("Status", &canvasObj->transform(), {0, 0}, {700, 30}, {24, 18});
    auto* text = status->AddComponent<engine::Text>();
    text->fontSize = 16;
    text->color = Color(1, 1, 1, 0.9f);
    text->alignment = engine::TextAnchor::LowerLeft;
    text->wrap = false;
    status->AddComponent<DemoStatus>()->status = options.status;
  }
}

}  // namespace

// The options are captured by value, because the building happens at load time, when the caller's
// object may be gone. Whatever the status callback itself refers to must still outlive the scene.
void RegisterDemoScene(const DemoOptions& options) {
  engine::SceneManager::AddScene(kDemoScene, [options](engine::Scene&) { BuildDemo(options); });
}

}  // namespace app
