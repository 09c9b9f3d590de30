#include "engine/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/random.h"
#include "engine/time.h"

namespace engine {
namespace {
constexpr float kGravity = 9.81f;
// A buffer bigger than this is a content mistake; capping keeps one typo
// from taking all memory.
constexpr int kMaxBuffer = 100000;

glm::vec3 RandomUnit() {
  const float z = Random::Range(-1.0f, 1.0f);
  const float a = Random::Range(0.0f, 6.2831853f);
  const float r = std::sqrt(std::max(0.0f, 1 - z * z));
  return {r * std::cos(a), r * std::sin(a), z};
}
}  // namespace

float MinMax::Sample() const { return min == max ? min : Random::Range(min, max); }

template <typename Fn>
void ParticleSystem::ForTree(bool withChildren, Fn&& fn) {
  if (!withChildren) {
    fn(*this);
    return;
  }
  // Gathered first: fn may not change the tree, but the walk must not see
  // half of a change either. The scratch list is reused to avoid allocating.
  static thread_local std::vector<ParticleSystem*> systems;
  const size_t base = systems.size();
  gameObject().GetComponentsInChildren<ParticleSystem>(systems, true);
  for (size_t i = base; i < systems.size(); ++i) fn(*systems[i]);
  systems.resize(base);
}

void ParticleSystem::OnAttached() {
  if (!gameObject().GetComponent<ParticleSystemRenderer>()) gameObject().AddComponent<ParticleSystemRenderer>();
}

void ParticleSystem::Awake() {
  particles_.resize(static_cast<size_t>(std::clamp(maxParticles, 0, kMaxBuffer)));
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
  StopSelf(StopBehavior::StopEmittingAndClear);
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::Play(bool withChildren) {
  ForTree(withChildren, [](ParticleSystem& s) { s.PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
  ForTree(withChildren, [behavior](ParticleSystem& s) { s.StopSelf(behavior); });
}

void ParticleSystem::Pause(bool withChildren) {
  ForTree(withChildren, [](ParticleSystem& s) {
    if (s.state_ == State::Playing) s.state_ = State::Paused;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForTree(withChildren, [](ParticleSystem& s) { s.count_ = 0; });
}

void ParticleSystem::PlaySelf() {
  if (state_ == State::Paused) {
    state_ = State::Playing;
    return;
  }
  if (state_ == State::Playing) return;
  if (particles_.size() != static_cast<size_t>(std::clamp(maxParticles, 0, kMaxBuffer))) {
    particles_.resize(static_cast<size_t>(std::clamp(maxParticles, 0, kMaxBuffer)));
    count_ = std::min(count_, particles_.size());
  }
  state_ = State::Playing;
  emitting_ = true;
  cycleTime_ = 0;
  delayLeft_ = startDelay;
  emitDebt_ = 0;
  // A burst at time 0 comes out at once.
  for (const ParticleBurst& b : bursts) {
    if (b.time <= 0) Emit(b.count);
  }
}

void ParticleSystem::StopSelf(StopBehavior behavior) {
  if (state_ != State::Stopped) state_ = State::Stopped;
  emitting_ = false;
  if (behavior == StopBehavior::StopEmittingAndClear) count_ = 0;
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  if (isEmitting() || count_ > 0) return true;
  if (!withChildren) return false;
  static thread_local std::vector<ParticleSystem*> systems;
  const size_t base = systems.size();
  gameObject().GetComponentsInChildren<ParticleSystem>(systems, true);
  bool alive = false;
  for (size_t i = base; i < systems.size() && !alive; ++i) {
    alive = systems[i] != this && (systems[i]->isEmitting() || systems[i]->count_ > 0);
  }
  systems.resize(base);
  return alive;
}

glm::vec3 ParticleSystem::WorldPosition(const Particle& p) const {
  return simulationSpace == SimulationSpace::World ? p.position : transform().TransformPoint(p.position);
}

void ParticleSystem::SpawnOne() {
  if (count_ >= particles_.size()) return;
  Particle& p = particles_[count_++];
  glm::vec3 dir(0, 0, 1);
  glm::vec3 offset(0);
  switch (shape) {
    case ParticleShape::Point:
      break;
    case ParticleShape::Cone: {
      const float spread = glm::radians(std::clamp(shapeAngle, 0.0f, 90.0f));
      const float a = Random::Range(0.0f, 6.2831853f);
      const float r = std::sqrt(Random::value());
      const glm::vec2 disc(std::cos(a) * r, std::sin(a) * r);
      offset = glm::vec3(disc * shapeRadius, 0);
      const float tilt = spread * r;
      dir = glm::vec3(std::cos(a) * std::sin(tilt), std::sin(a) * std::sin(tilt), std::cos(tilt));
      break;
    }
    case ParticleShape::Sphere:
      dir = RandomUnit();
      offset = dir * shapeRadius * std::cbrt(Random::value());
      break;
    case ParticleShape::Hemisphere:
      dir = RandomUnit();
      dir.z = std::abs(dir.z);
      offset = dir * shapeRadius * std::cbrt(Random::value());
      break;
    case ParticleShape::Box:
      offset = glm::vec3(Random::Range(-0.5f, 0.5f), Random::Range(-0.5f, 0.5f), Random::Range(-0.5f, 0.5f)) *
               shapeBoxSize;
      break;
  }
  const float speed = startSpeed.Sample();
  if (simulationSpace == SimulationSpace::World) {
    p.position = transform().TransformPoint(offset);
    p.velocity = transform().TransformDirection(dir) * speed;
  } else {
    p.position = offset;
    p.velocity = dir * speed;
  }
  p.lifetime = std::max(startLifetime.Sample(), 1e-4f);
  p.age = 0;
  p.startSize = startSize.Sample();
  p.size = p.startSize * sizeOverLifetimeStart;
  p.rotation = startRotation.Sample();
  p.angularVelocity = angularVelocity.Sample();
  p.startColor = startColor == startColorMax ? startColor : Color::Lerp(startColor, startColorMax, Random::value());
  p.color = p.startColor * colorOverLifetimeStart;
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) SpawnOne();
}

void ParticleSystem::Simulate(float dt) {
  if (state_ == State::Paused || dt <= 0) return;
  // Gravity pulls down in world space, whichever space the particles use.
  glm::vec3 gravity(0, -kGravity * gravityModifier, 0);
  if (simulationSpace == SimulationSpace::Local) gravity = transform().InverseTransformDirection(gravity);
  const float keep = drag > 0 ? std::max(0.0f, 1 - drag * dt) : 1.0f;
  size_t alive = 0;
  for (size_t i = 0; i < count_; ++i) {
    Particle p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position += p.velocity * dt;
    p.rotation += p.angularVelocity * dt;
    const float t = p.age / p.lifetime;
    p.size = p.startSize * (sizeOverLifetimeStart + (sizeOverLifetimeEnd - sizeOverLifetimeStart) * t);
    p.color = p.startColor * Color::Lerp(colorOverLifetimeStart, colorOverLifetimeEnd, t);
    particles_[alive++] = p;
  }
  count_ = alive;

  if (state_ == State::Playing && emitting_) {
    float step = dt;
    if (delayLeft_ > 0) {
      const float used = std::min(delayLeft_, step);
      delayLeft_ -= used;
      step -= used;
    }
    while (step > 0 && emitting_) {
      const float before = cycleTime_;
      const float room = duration > 0 ? duration - before : 0;
      const float advance = std::min(step, std::max(room, 0.0f));
      cycleTime_ = before + advance;
      step -= advance;
      for (const ParticleBurst& b : bursts) {
        if (b.time > before && b.time <= cycleTime_) Emit(b.count);
      }
      emitDebt_ += rateOverTime * advance;
      const int whole = static_cast<int>(emitDebt_);
      if (whole > 0) {
        Emit(whole);
        emitDebt_ -= static_cast<float>(whole);
      }
      if (cycleTime_ >= duration) {
        if (looping && duration > 0) {
          cycleTime_ = 0;
          for (const ParticleBurst& b : bursts) {
            if (b.time <= 0) Emit(b.count);
          }
        } else {
          emitting_ = false;
        }
      }
      if (advance <= 0 && !looping) break;
    }
  }
  if (state_ == State::Playing && !emitting_ && count_ == 0) state_ = State::Stopped;
}

void ParticleSystemRenderer::Collect(RenderFrame& frame) const {
  const ParticleSystem* system = gameObject().GetComponent<ParticleSystem>();
  if (!system || system->particleCount() == 0) return;
  ParticleDraw d;
  d.first = static_cast<uint32_t>(frame.particlePoints.size());
  const Particle* ps = system->particles();
  for (int i = 0; i < system->particleCount(); ++i) {
    ParticlePoint pt;
    pt.position = system->WorldPosition(ps[i]);
    pt.size = ps[i].size;
    pt.color = ps[i].color * material.color;
    pt.rotation = ps[i].rotation;
    frame.particlePoints.push_back(pt);
  }
  d.count = static_cast<uint32_t>(system->particleCount());
  d.blend = material.blend;
  d.texture = material.texture.get();
  d.layer = gameObject().layer();
  frame.particles.push_back(d);
}

}  // namespace engine
