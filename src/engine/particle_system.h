#pragma once
// Particle systems simulated on the CPU, and the renderer that shows them.
//
// A system emits at a rate per second and in bursts at given times of its
// cycle (duration seconds; looping or once), each particle with a random
// lifetime, speed, size and colour from its start ranges, moving under
// gravity (gravityModifier times 9.81 down) and drag, with size and colour
// scaled over its life. Shapes emit from the object's position along its +z
// (a cone spreads by shapeAngle degrees; a sphere emits in every direction).
// Particles live in the object's space (they follow it) or in world space
// (they stay where they were emitted).
//
// Over its life a particle's size and colour follow curves of a few keys (or
// the plain start-to-end blend when no key is given), and a texture sheet of
// tiles gives each particle a random tile or plays the tiles as a flip-book.
// Sub-emitters hand a particle's birth, death or path to another system,
// which emits there (debris trailing smoke, sparks where a fragment lands).
//
// Playing starts the cycle; what it emits comes out from the next step on
// (bursts at time 0 included), so that an object placed right after it was
// activated emits where it was placed.
//
// States, as the effects code reads them: playing (Play until Stop, or until
// a non-looping cycle has ended and its last particle died); emitting (playing
// and inside the cycle); stopped (not playing and no particle left). Stop
// ends emission and lets live particles finish. Enabling the object plays a
// playOnAwake system from the start; disabling it clears everything.
//
// A world-space system that moves spreads what it emits in a frame along the
// way it came (a fast shell leaves a trail rather than a row of puffs), and
// keeps doing so for a moment after its last move, for objects moved at a
// slower clock than the frames.
//
// Particles are kept in a buffer of maxParticles made once, so nothing is
// allocated while the system runs.

#include <array>
#include <initializer_list>
#include <vector>

#include <glm/glm.hpp>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/renderers.h"

namespace engine {

struct MinMax {
  float min = 0, max = 0;
  MinMax() = default;
  MinMax(float v) : min(v), max(v) {}  // NOLINT: a constant
  MinMax(float lo, float hi) : min(lo), max(hi) {}
  float Sample() const;
};

// count particles at time, and again every interval seconds until cycles
// bursts have come out (those falling past the cycle's end are dropped).
struct ParticleBurst {
  float time = 0;  // seconds into the cycle
  int count = 1;
  int cycles = 1;
  float interval = 0.1f;
};

// A factor over a particle's life: keys of (age / lifetime, value), linear
// between them and flat beyond the first and last. No key: not used.
struct LifetimeCurve {
  static constexpr int kMaxKeys = 6;
  std::array<glm::vec2, kMaxKeys> keys{};
  int count = 0;

  LifetimeCurve() = default;
  // Keys past kMaxKeys are dropped; times are expected in ascending order.
  LifetimeCurve(std::initializer_list<glm::vec2> points);
  bool empty() const { return count == 0; }
  float Evaluate(float t) const;
};

// A colour over a particle's life, keyed like LifetimeCurve.
struct LifetimeGradient {
  static constexpr int kMaxKeys = 6;
  struct Key {
    float time = 0;
    Color color;
  };
  std::array<Key, kMaxKeys> keys{};
  int count = 0;

  LifetimeGradient() = default;
  LifetimeGradient(std::initializer_list<Key> points);
  bool empty() const { return count == 0; }
  Color Evaluate(float t) const;
};

// The renderer's texture cut into tilesX by tilesY tiles, numbered row by
// row from the top left. Random: each particle shows one tile of the first
// frames, drawn at birth. OverLifetime: the frames play cycles times over
// each particle's life.
struct TextureSheet {
  enum class Mode { Random, OverLifetime };
  int tilesX = 1, tilesY = 1;
  int frames = 0;  // 0: every tile
  Mode mode = Mode::Random;
  float cycles = 1;

  bool enabled() const { return tilesX * tilesY > 1; }
  int FrameCount() const;
};

class ParticleSystem;

// When a particle of the owning system is born, dies, or (Trail) for as long
// as it lives, rate per second, the target system emits at its position;
// the target's own shape and speeds apply from there, plus inheritVelocity
// times the particle's velocity. Trail sub-emitters of one system share the
// first one's rate, each emitting count per emission. Targets are usually children that do not
// play on their own (playOnAwake false, rate 0) and simulate in world space.
struct SubEmitter {
  enum class Trigger { Birth, Death, Trail };
  ParticleSystem* system = nullptr;
  Trigger trigger = Trigger::Death;
  int count = 1;
  float rate = 10;
  float inheritVelocity = 0;
};

enum class ParticleShape { Point, Cone, Sphere, Hemisphere, Box };
enum class SimulationSpace { Local, World };
enum class StopBehavior { StopEmitting, StopEmittingAndClear };

struct Particle {
  glm::vec3 position{0};
  glm::vec3 velocity{0};
  float startSize = 1;
  float size = 1;
  float rotation = 0;
  float angularVelocity = 0;
  float lifetime = 1;
  float age = 0;
  Color startColor = Color::White();
  Color color = Color::White();
  float frame = 0;     // texture sheet tile
  float trailDebt = 0;  // Trail sub-emission owed
};

class ParticleSystem : public ComponentOf<ParticleSystem> {
 public:
  ParticleSystem() { JoinList(ComponentList::ParticleSystems); }
  float duration = 5;
  bool looping = true;
  bool playOnAwake = true;
  float startDelay = 0;
  MinMax startLifetime{5};
  MinMax startSpeed{5};
  MinMax startSize{1};
  MinMax startRotation{0};        // degrees
  MinMax angularVelocity{0};      // degrees per second
  Color startColor = Color::White();
  Color startColorMax = Color::White();  // each particle blends randomly between the two
  float gravityModifier = 0;
  float drag = 0;                 // fraction of speed lost per second
  int maxParticles = 1000;
  SimulationSpace simulationSpace = SimulationSpace::Local;

  float rateOverTime = 10;
  std::vector<ParticleBurst> bursts;

  ParticleShape shape = ParticleShape::Cone;
  float shapeAngle = 25;          // cone half-angle, degrees
  float shapeRadius = 1;          // start offset from the centre
  glm::vec3 shapeBoxSize{1};
  // Where the shape sits in the object and how it is turned (Euler
  // degrees): an effect placed unturned can still emit upward, from above
  // the ground.
  glm::vec3 shapePosition{0};
  glm::vec3 shapeRotation{0};

  // Multipliers at birth and at death, blended linearly over each life;
  // a curve or gradient with keys replaces its pair.
  float sizeOverLifetimeStart = 1, sizeOverLifetimeEnd = 1;
  Color colorOverLifetimeStart = Color::White(), colorOverLifetimeEnd = Color::White();
  LifetimeCurve sizeOverLifetime;
  LifetimeGradient colorOverLifetime;

  TextureSheet textureSheet;
  std::vector<SubEmitter> subEmitters;

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  void Emit(int count);
  // One particle from the shape placed at a world point, its velocity
  // raised by extraVelocity (world); what sub-emitters call.
  void EmitAt(const glm::vec3& worldPosition, const glm::vec3& extraVelocity, int count = 1);

  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  bool isEmitting() const { return state_ == State::Playing && emitting_; }
  bool isStopped() const { return state_ == State::Stopped && count_ == 0; }
  // Emitting or with particles left, this system or (withChildren) any below.
  bool IsAlive(bool withChildren = true) const;
  int particleCount() const { return static_cast<int>(count_); }
  float time() const { return cycleTime_; }
  const Particle* particles() const { return particles_.data(); }
  // World position of a live particle.
  glm::vec3 WorldPosition(const Particle& p) const;

  // Advances the simulation by dt seconds (what Update does with the frame's
  // scaled time).
  void Simulate(float dt);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnAttached() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  enum class State { Stopped, Playing, Paused };
  void PlaySelf();
  void StopSelf(StopBehavior behavior);
  void SpawnOne(const glm::vec3* worldOrigin = nullptr, const glm::vec3& extraVelocity = glm::vec3(0));
  void EmitBursts(float before, float after, bool atStart);
  void SubEmit(const Particle& p, SubEmitter::Trigger trigger);
  void Trail(Particle& p, float dt);
  template <typename Fn>
  void ForTree(bool withChildren, Fn&& fn);

  std::vector<Particle> particles_;
  size_t count_ = 0;
  State state_ = State::Stopped;
  bool emitting_ = false;
  float cycleTime_ = 0;
  float delayLeft_ = 0;
  float emitDebt_ = 0;
  bool startBursts_ = false;
  glm::vec3 lastOrigin_{0};
  bool hasLastOrigin_ = false;
  glm::vec3 pathBack_{0};  // from here back along the last move, while it emits
  glm::vec3 lastPath_{0};
  float sinceMoved_ = 0;
};

// Billboard: squares facing the camera. Stretched: drawn along the
// particle's velocity, lengthScale times its size plus speedScale times its
// speed long (sparks, flying dirt). Horizontal: lying flat on the ground
// (dust rings, scorch flashes).
enum class ParticleRenderMode { Billboard, Stretched, Horizontal };

class ParticleSystemRenderer : public ComponentOf<ParticleSystemRenderer, Renderer> {
 public:
  ParticleSystemRenderer() { material.blend = BlendMode::Alpha; }
  ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
  float lengthScale = 1;
  float speedScale = 0;
  // The part of the material's texture the particles show (u0, v0, u1, v1,
  // v down), for a texture that is an atlas of several looks; the texture
  // sheet's tiles divide this region.
  glm::vec4 textureRegion{0, 0, 1, 1};
  void Collect(RenderFrame& frame) const override;
};

}  // namespace engine
