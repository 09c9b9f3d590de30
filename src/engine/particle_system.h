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
// States, as the effects code reads them: playing (Play until Stop, or until
// a non-looping cycle has ended and its last particle died); emitting (playing
// and inside the cycle); stopped (not playing and no particle left). Stop
// ends emission and lets live particles finish. Enabling the object plays a
// playOnAwake system from the start; disabling it clears everything.
//
// Particles are kept in a buffer of maxParticles made once, so nothing is
// allocated while the system runs.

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

struct ParticleBurst {
  float time = 0;  // seconds into the cycle
  int count = 1;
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
};

class ParticleSystem : public ComponentOf<ParticleSystem> {
 public:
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

  // Multipliers at birth and at death, blended linearly over each life.
  float sizeOverLifetimeStart = 1, sizeOverLifetimeEnd = 1;
  Color colorOverLifetimeStart = Color::White(), colorOverLifetimeEnd = Color::White();

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  void Emit(int count);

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

 private:
  enum class State { Stopped, Playing, Paused };
  void PlaySelf();
  void StopSelf(StopBehavior behavior);
  void SpawnOne();
  template <typename Fn>
  void ForTree(bool withChildren, Fn&& fn);

  std::vector<Particle> particles_;
  size_t count_ = 0;
  State state_ = State::Stopped;
  bool emitting_ = false;
  float cycleTime_ = 0;
  float delayLeft_ = 0;
  float emitDebt_ = 0;
};

class ParticleSystemRenderer : public ComponentOf<ParticleSystemRenderer, Renderer> {
 public:
  ParticleSystemRenderer() { material.blend = BlendMode::Alpha; }
  void Collect(RenderFrame& frame) const override;
};

}  // namespace engine
