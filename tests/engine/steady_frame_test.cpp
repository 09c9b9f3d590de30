// A busy scene allocates nothing per frame once it is warm: meshes, trails,
// particles, animation, physics, UI, input and audio all run on buffers that
// keep their capacity. Every heap allocation of the process is counted.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/animator.h"
#include "engine/application.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/mesh.h"
#include "engine/particle_system.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/renderers.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine_fixture.h"

// The replacement pair uses malloc and free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
// Atomic because the replaced operator new can be entered from any thread. Constant-initialised,
// so it is already valid for allocations made before main.
std::atomic<long> g_allocations{0};
// Off during setup and warm-up, so building the scene and growing its buffers are not counted.
std::atomic<bool> g_counting{false};
}  // namespace

// Replaces the global allocator for the whole test binary, so engine code and standard containers
// both pass through here. The default array form of new forwards to it as well.
void* operator new(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // Debugging aid: with this variable set, the process stops at the first counted allocation and
    // the stack shows who made it.
    if (std::getenv("BS_ABORT_ON_ALLOC")) std::abort();
  }
  // malloc(0) may return null, which would look like a failure here, so an empty request asks for
  // one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Memory from the operator above came from malloc, so it has to go back through free; replace both
// or neither.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace engine::test {
namespace {

// Changes a rotation every frame, so transforms in the measured frames are not all static. At 90
// per second, a frame of 1/30 s adds 3 degrees.
class Spinner : public ComponentOf<Spinner> {
 protected:
  void Update() override { transform().Rotate(glm::vec3(0, 1, 0), 90 * Time::deltaTime()); }
};

// Builds the scene, runs 120 frames for buffers to reach their full size, then counts allocations
// over 60 more. The size checks at the end prove that the scene was really drawn, since an empty
// one would also allocate nothing.
TEST_F(EngineTest, WarmBusySceneAllocatesNothingPerFrame) {
  // A fixed seed keeps random choices the same from run to run, so buffer sizes do not vary.
  Random::InitState(3);
  Screen::SetSize(1280, 720);
  // One mesh is shared by every MeshRenderer in the scene.
  auto mesh = MeshBuilder().AddBox({0, 0, 0}, {1, 1, 1}, Color::Gray()).Build();
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<Camera>();
  GameObject::Create("Sun")->AddComponent<Light>();
  GameObject::Create("Ground")->AddComponent<GroundPlane>();

  auto controller = std::make_shared<AnimatorController>();
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "guard_run";
  // The track names its target by path below the animated object. "Leg" matches the child created
  // for every tenth unit, which swings from 0 to 60 about x between time 0 and 1.
  clip->tracks.push_back({"Leg", AnimatedProperty::LocalEulerAngles, {{0, {0, 0, 0}}, {1, {60, 0, 0}}}});
  controller->Add(clip);

  // Lays the units out 40 to a row: unit 0 stands at (0, 0, 0) and unit 999 at (39, 0, 24).
  for (int i = 0; i < 1000; ++i) {
    GameObject* unit = GameObject::Create("Unit");
    unit->transform().SetPosition({static_cast<float>(i % 40), 0, static_cast<float>(i / 40)});
    unit->AddComponent<MeshRenderer>()->mesh = mesh;
    if (i % 10 == 0) {
      GameObject* leg = GameObject::Create("Leg", &unit->transform());
      leg->AddComponent<MeshRenderer>()->mesh = mesh;
      Animator* a = unit->AddComponent<Animator>();
      a->controller = controller;
      a->Play("guard_run", 0, 0.3f);
      unit->AddComponent<Spinner>();
    }
  }
  // Emission is 100 per second with a lifetime of 1 second, so about 100 particles live at once
  // from the steady rate, under the cap of 200.
  for (int i = 0; i < 20; ++i) {
    GameObject* fx = GameObject::Create("Smoke");
    ParticleSystem* ps = fx->AddComponent<ParticleSystem>();
    ps->maxParticles = 200;
    ps->rateOverTime = 100;
    ps->startLifetime = 1;
    if (i % 2 == 0) {
      // The features effects use: curves, a texture sheet, stretched quads
      // and a trail sub-emitter into a child.
      ps->simulationSpace = SimulationSpace::World;
      ps->sizeOverLifetime = {{0, 0.5f}, {0.5f, 2}, {1, 3}};
      ps->colorOverLifetime = {{0, Color::White().WithAlpha(0)}, {0.2f, Color::White()}, {1, Color::Clear()}};
      ps->textureSheet = {4, 2, 0, TextureSheet::Mode::OverLifetime, 1};
      ps->bursts = {{0, 10, 3, 0.2f}};
      auto* renderer = fx->GetComponent<ParticleSystemRenderer>();
      auto texture = std::make_shared<Texture>();
      texture->width = texture->height = 8;
      texture->rgba.assign(8 * 8 * 4, 255);
      renderer->material.texture = texture;
      renderer->renderMode = ParticleRenderMode::Stretched;
      renderer->speedScale = 0.1f;
      // The child does not start by itself; its particles come from the two sub-emitter entries
      // below, which share it.
      ParticleSystem* trail = GameObject::Create("Trail", &fx->transform())->AddComponent<ParticleSystem>();
      trail->playOnAwake = false;
      trail->maxParticles = 800;
      trail->startLifetime = 0.5f;
      trail->simulationSpace = SimulationSpace::World;
      ps->subEmitters = {{trail, SubEmitter::Trigger::Trail, 1, 8, 0.2f}, {trail, SubEmitter::Trigger::Death, 2, 0, 0}};
      fx->AddComponent<Spinner>();
    }
    GameObject* tracer = GameObject::Create("Tracer");
    tracer->AddComponent<TrailRenderer>();
    tracer->AddComponent<Spinner>();
    GameObject* body = GameObject::Create("Wreck");
    // Start heights run from 5 to 24, so the bodies do not all begin in the same place.
    body->transform().SetPosition({0, 5.0f + static_cast<float>(i), 0});
    body->AddComponent<BoxCollider>();
    body->AddComponent<Rigidbody>()->angularVelocity = {1, 0, 0};
  }
  GameObject* canvasObj = GameObject::Create("Canvas");
  canvasObj->AddComponent<Canvas>();
  for (int i = 0; i < 30; ++i) {
    GameObject* b = GameObject::Create("Button", &canvasObj->transform());
    b->AddComponent<RectTransform>()->Place({0.1f + 0.02f * static_cast<float>(i), 0.5f}, {50, 20});
    b->AddComponent<Image>();
    b->AddComponent<Button>();
    GameObject* label = GameObject::Create("Text", &b->transform());
    label->AddComponent<RectTransform>()->Stretch();
    label->AddComponent<Text>()->text = "Label";
  }
  auto sound = std::make_shared<AudioClip>();
  sound->samples.assign(44100 * 30, 0.0f);
  AudioSource* music = GameObject::Create("BGM")->AddComponent<AudioSource>();
  music->clip = sound;
  music->SetLoop(true);
  music->Play();

  PlatformEvent move;
  move.type = PlatformEvent::Type::MouseMove;
  // Warm-up covers 4 simulated seconds, well past the 1 second particle lifetime, so births and
  // deaths balance before counting begins. A mouse event per frame also warms the input queue.
  for (int i = 0; i < 120; ++i) {
    move.position = {static_cast<float>(i), 300};
    engine->input().Queue(move);
    engine->Frame(1.0 / 30);
  }

  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 60; ++i) {
    move.position = {static_cast<float>(i * 10), 300};
    engine->input().Queue(move);
    engine->Frame(1.0 / 30);
  }
  // Counting stops before the checks, because the assertions may allocate themselves.
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  // 1000 units plus the 100 legs.
  EXPECT_EQ(engine->renderFrame().meshes.size(), 1100u);
  // 30 button images plus their 30 labels.
  EXPECT_EQ(engine->renderFrame().ui.size(), 60u);
  EXPECT_GT(engine->renderFrame().particlePoints.size(), 1000u);
}

}  // namespace
}  // namespace engine::test
