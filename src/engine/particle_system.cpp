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
  // Even z and even angle cover the sphere evenly. For z = 0.6 the circle at that height has
  // radius 0.8.
  const float z = Random::Range(-1.0f, 1.0f);
  const float a = Random::Range(0.0f, 6.2831853f);
  const float r = std::sqrt(std::max(0.0f, 1 - z * z));
  return {r * std::cos(a), r * std::sin(a), z};
}
}  // namespace

// Equal ends return without drawing a random number.
float MinMax::Sample() const { return min == max ? min : Random::Range(min, max); }

LifetimeCurve::LifetimeCurve(std::initializer_list<glm::vec2> points) {
  for (const glm::vec2& k : points) {
    // Keys beyond the fixed capacity are dropped. Evaluate scans in order, so they must be given
    // with rising x.
    if (count == kMaxKeys) break;
    keys[static_cast<size_t>(count++)] = k;
  }
}

// Holds the first and last values outside the keys and interpolates between them: keys (0, 1) and
// (1, 0) give 0.75 at t = 0.25. Two keys at the same x make a step, with the earlier value still
// valid at x itself. No keys give the neutral factor 1.
float LifetimeCurve::Evaluate(float t) const {
  if (count == 0) return 1;
  if (t <= keys[0].x) return keys[0].y;
  for (int i = 1; i < count; ++i) {
    const glm::vec2& a = keys[static_cast<size_t>(i - 1)];
    const glm::vec2& b = keys[static_cast<size_t>(i)];
    if (t <= b.x) return b.x > a.x ? a.y + (b.y - a.y) * (t - a.x) / (b.x - a.x) : b.y;
  }
  return keys[static_cast<size_t>(count - 1)].y;
}

LifetimeGradient::LifetimeGradient(std::initializer_list<Key> points) {
  for (const Key& k : points) {
    if (count == kMaxKeys) break;
    keys[static_cast<size_t>(count++)] = k;
  }
}

// Works like LifetimeCurve::Evaluate, with white as the neutral tint.
Color LifetimeGradient::Evaluate(float t) const {
  if (count == 0) return Color::White();
  if (t <= keys[0].time) return keys[0].color;
  for (int i = 1; i < count; ++i) {
    const Key& a = keys[static_cast<size_t>(i - 1)];
    const Key& b = keys[static_cast<size_t>(i)];
    if (t <= b.time) return b.time > a.time ? Color::Lerp(a.color, b.color, (t - a.time) / (b.time - a.time)) : b.color;
  }
  return keys[static_cast<size_t>(count - 1)].color;
}

// At least 1, which Collect needs for its clamp. A 4 by 2 sheet gives 8 when frames is 0, 6 when
// it is 6, and 8 again when it is 20.
int TextureSheet::FrameCount() const {
  const int tiles = std::max(1, tilesX) * std::max(1, tilesY);
  return frames > 0 ? std::min(frames, tiles) : tiles;
}

template <typename Fn>
void ParticleSystem::ForTree(bool withChildren, Fn&& fn) {
  if (!withChildren) {
    fn(*this);
    return;
  }
  // Gathered first: fn may not change the tree, but the walk must not see
  // half of a change either. The scratch list is reused to avoid allocating.
  static thread_local std::vector<ParticleSystem*> systems;
  // Entries from base onwards belong to this call. A nested walk through the same list adds behind
  // them and cuts back to its own base, and indexing still works if the list is reallocated
  // meanwhile.
  const size_t base = systems.size();
  gameObject().GetComponentsInChildren<ParticleSystem>(systems, true);
  for (size_t i = base; i < systems.size(); ++i) fn(*systems[i]);
  systems.resize(base);
}

void ParticleSystem::OnAttached() {
  // Drawing goes through the renderer component, so one is added unless the object already has it.
  if (!gameObject().GetComponent<ParticleSystemRenderer>()) gameObject().AddComponent<ParticleSystemRenderer>();
}

void ParticleSystem::OnCloned(const CloneMap& map) {
  for (SubEmitter& sub : subEmitters) {
    // The copied pointer still names the original's sub-system; without remapping, the clone would
    // emit into that one.
    if (sub.system != nullptr) sub.system = static_cast<ParticleSystem*>(map.Map(static_cast<Component*>(sub.system)));
  }
}

void ParticleSystem::Awake() {
  // Sized once to full capacity, so spawning needs no allocation.
  particles_.resize(static_cast<size_t>(std::clamp(maxParticles, 0, kMaxBuffer)));
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
  StopSelf(StopBehavior::StopEmittingAndClear);
  // Forgetting the origin keeps an object enabled again elsewhere from emitting along the way from
  // its old place.
  hasLastOrigin_ = false;
  lastPath_ = glm::vec3(0);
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
    // Only a playing system pauses; a stopped one must not be set to Paused, or the next Play
    // would resume it without a fresh cycle.
    if (s.state_ == State::Playing) s.state_ = State::Paused;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForTree(withChildren, [](ParticleSystem& s) { s.count_ = 0; });
}

// Resumes a paused system where it was and leaves a playing one alone; only a stopped one starts a
// new cycle. Particles left over from an earlier run stay alive.
void ParticleSystem::PlaySelf() {
  if (state_ == State::Paused) {
    state_ = State::Playing;
    return;
  }
  if (state_ == State::Playing) return;
  // maxParticles may have changed since the buffer was sized. After shrinking, count_ has to
  // follow so that it does not point past the end.
  if (particles_.size() != static_cast<size_t>(std::clamp(maxParticles, 0, kMaxBuffer))) {
    particles_.resize(static_cast<size_t>(std::clamp(maxParticles, 0, kMaxBuffer)));
    count_ = std::min(count_, particles_.size());
  }
  state_ = State::Playing;
  emitting_ = true;
  hasLastOrigin_ = false;
  lastPath_ = glm::vec3(0);
  cycleTime_ = 0;
  delayLeft_ = startDelay;
  emitDebt_ = 0;
  startBursts_ = true;
}

// Bursts due in (before, after], and with atStart those due at the cycle's
// start as well.
void ParticleSystem::EmitBursts(float before, float after, bool atStart) {
  for (const ParticleBurst& b : bursts) {
    for (int k = 0; k < std::max(1, b.cycles); ++k) {
      // Time 0.5, interval 0.25 and 3 cycles fire at 0.5, 0.75 and 1.0. The interval is kept from
      // being negative, so once one repeat lies past the duration the later ones do too and the
      // loop can stop.
      const float at = b.time + static_cast<float>(k) * std::max(b.interval, 0.0f);
      if (duration > 0 && at > duration) break;
      // The open lower end makes a burst on a step boundary fire once: one at 0.5 belongs to the
      // step ending there, not to the next. Time 0 is never inside such a range, hence atStart.
      if ((atStart && at <= 0) || (at > before && at <= after)) Emit(b.count);
    }
  }
}

void ParticleSystem::StopSelf(StopBehavior behavior) {
  if (state_ != State::Stopped) state_ = State::Stopped;
  // Without clearing, live particles still age out, since Simulate skips only paused systems.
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
    // This system was already checked at the top.
    alive = systems[i] != this && (systems[i]->isEmitting() || systems[i]->count_ > 0);
  }
  systems.resize(base);
  return alive;
}

void ParticleSystem::Trail(Particle& p, float dt) {
  bool owed = false;
  int whole = 0;
  for (const SubEmitter& sub : subEmitters) {
    if (sub.trigger != SubEmitter::Trigger::Trail || sub.system == nullptr || sub.system == this) continue;
    // A particle has a single trailDebt, so it advances once per step, at the rate of the first
    // trail sub-emitter; the others share the resulting whole number. At rate 30 and steps of
    // 0.025 s the debt goes 0.75, then 1.5, which emits 1 and carries 0.5 over.
    if (!owed) {
      owed = true;
      p.trailDebt += std::max(sub.rate, 0.0f) * dt;
      whole = static_cast<int>(p.trailDebt);
      p.trailDebt -= static_cast<float>(whole);
    }
    if (whole <= 0 || sub.count <= 0) continue;
    // EmitAt takes its velocity in world space, so a local one is turned first.
    const glm::vec3 velocity =
        simulationSpace == SimulationSpace::World ? p.velocity : transform().TransformDirection(p.velocity);
    sub.system->EmitAt(WorldPosition(p), velocity * sub.inheritVelocity, whole * sub.count);
  }
}

// Local particles are stored relative to the transform and so move along with the object.
glm::vec3 ParticleSystem::WorldPosition(const Particle& p) const {
  return simulationSpace == SimulationSpace::World ? p.position : transform().TransformPoint(p.position);
}

void ParticleSystem::SpawnOne(const glm::vec3* worldOrigin, const glm::vec3& extraVelocity) {
  // When the buffer is full, new particles are dropped and the living ones stay.
  if (count_ >= particles_.size()) return;
  // The slot may still hold a dead particle's values, so they are set anew below.
  Particle& p = particles_[count_++];
  // Shapes that do not choose a direction, Point and Box, shoot along +z.
  glm::vec3 dir(0, 0, 1);
  glm::vec3 offset(0);
  switch (shape) {
    case ParticleShape::Point:
      break;
    case ParticleShape::Cone: {
      const float spread = glm::radians(std::clamp(shapeAngle, 0.0f, 90.0f));
      const float a = Random::Range(0.0f, 6.2831853f);
      // The square root spreads particles evenly over the disc; without it they would crowd the
      // centre. The tilt grows with r: for an angle of 30 degrees, a particle halfway out leans
      // 15.
      const float r = std::sqrt(Random::value());
      const glm::vec2 disc(std::cos(a) * r, std::sin(a) * r);
      offset = glm::vec3(disc * shapeRadius, 0);
      const float tilt = spread * r;
      dir = glm::vec3(std::cos(a) * std::sin(tilt), std::sin(a) * std::sin(tilt), std::cos(tilt));
      break;
    }
    case ParticleShape::Sphere:
      dir = RandomUnit();
      // The cube root fills the volume evenly: a draw of 0.125 lands at half the radius, within
      // which an eighth of the volume lies.
      offset = dir * shapeRadius * std::cbrt(Random::value());
      break;
    case ParticleShape::Hemisphere:
      dir = RandomUnit();
      // Folds the lower half onto +z, which keeps the spread even.
      dir.z = std::abs(dir.z);
      offset = dir * shapeRadius * std::cbrt(Random::value());
      break;
    case ParticleShape::Box:
      offset = glm::vec3(Random::Range(-0.5f, 0.5f), Random::Range(-0.5f, 0.5f), Random::Range(-0.5f, 0.5f)) *
               shapeBoxSize;
      break;
  }
  // The shape turns about its own centre before shapePosition moves it, so the position itself is
  // not rotated.
  if (shapeRotation != glm::vec3(0)) {
    const glm::quat turn = Euler(shapeRotation);
    offset = turn * offset;
    dir = turn * dir;
  }
  offset += shapePosition;
  const float speed = startSpeed.Sample();
  // A given origin replaces the emitter's position, but the emitter's rotation still applies.
  // Otherwise the start is spread along pathBack_: after a move from x = 0 to x = 2 it is (-2, 0,
  // 0), and a draw of 0.25 starts the particle at 1.5.
  if (simulationSpace == SimulationSpace::World) {
    p.position = worldOrigin ? *worldOrigin + transform().TransformDirection(offset)
                             : transform().TransformPoint(offset) + pathBack_ * Random::value();
    p.velocity = transform().TransformDirection(dir) * speed + extraVelocity;
  } else {
    p.position = worldOrigin ? transform().InverseTransformPoint(*worldOrigin) + offset : offset;
    p.velocity = dir * speed + transform().InverseTransformDirection(extraVelocity);
  }
  // The floor keeps age / lifetime from dividing by zero.
  p.lifetime = std::max(startLifetime.Sample(), 1e-4f);
  p.age = 0;
  p.startSize = startSize.Sample();
  p.size = p.startSize * sizeOverLifetimeStart;
  p.rotation = startRotation.Sample();
  p.angularVelocity = angularVelocity.Sample();
  // One random value mixes all channels, so the result lies on the line between the two colours.
  p.startColor = startColor == startColorMax ? startColor : Color::Lerp(startColor, startColorMax, Random::value());
  // Size and colour are set for age 0 here because a new particle can be drawn before its first
  // simulation step.
  p.color = p.startColor * (colorOverLifetime.empty() ? colorOverLifetimeStart : colorOverLifetime.Evaluate(0));
  if (!sizeOverLifetime.empty()) p.size = p.startSize * sizeOverLifetime.Evaluate(0);
  // Random mode picks a frame once and keeps it; OverLifetime works its frame out in Collect.
  p.frame = textureSheet.enabled() && textureSheet.mode == TextureSheet::Mode::Random
                ? static_cast<float>(Random::Range(0, textureSheet.FrameCount()))
                : 0.0f;
  p.trailDebt = 0;
  // Last, because SubEmit reads the position and velocity set above.
  if (!subEmitters.empty()) SubEmit(p, SubEmitter::Trigger::Birth);
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) SpawnOne();
}

// Does not look at state_, so a system used as a sub-emitter need not be playing.
void ParticleSystem::EmitAt(const glm::vec3& worldPosition, const glm::vec3& extraVelocity, int count) {
  for (int i = 0; i < count; ++i) SpawnOne(&worldPosition, extraVelocity);
}

void ParticleSystem::SubEmit(const Particle& p, SubEmitter::Trigger trigger) {
  for (const SubEmitter& sub : subEmitters) {
    // A system feeding itself would grow without end.
    if (sub.trigger != trigger || sub.system == nullptr || sub.system == this || sub.count <= 0) continue;
    const glm::vec3 velocity =
        simulationSpace == SimulationSpace::World ? p.velocity : transform().TransformDirection(p.velocity);
    sub.system->EmitAt(WorldPosition(p), velocity * sub.inheritVelocity, sub.count);
  }
}

void ParticleSystem::Simulate(float dt) {
  if (state_ == State::Paused || dt <= 0) return;
  // Gravity pulls down in world space, whichever space the particles use.
  glm::vec3 gravity(0, -kGravity * gravityModifier, 0);
  if (simulationSpace == SimulationSpace::Local) gravity = transform().InverseTransformDirection(gravity);
  // Clamped at 0 so a long step stops a particle instead of reversing it: drag 5 keeps half the
  // speed over 0.1 s and none over 0.3 s.
  const float keep = drag > 0 ? std::max(0.0f, 1 - drag * dt) : 1.0f;
  size_t alive = 0;
  const bool subs = !subEmitters.empty();
  // Survivors slide down over the dead and keep their order: if entry 1 of 4 dies, entries 2 and 3
  // move to 1 and 2. The write index never passes the read index.
  for (size_t i = 0; i < count_; ++i) {
    Particle p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // Fires where the particle stood after the previous step, as this step's motion is not
      // applied.
      if (subs) SubEmit(p, SubEmitter::Trigger::Death);
      continue;
    }
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position += p.velocity * dt;
    p.rotation += p.angularVelocity * dt;
    const float t = p.age / p.lifetime;
    p.size = p.startSize * (sizeOverLifetime.empty()
                                ? sizeOverLifetimeStart + (sizeOverLifetimeEnd - sizeOverLifetimeStart) * t
                                : sizeOverLifetime.Evaluate(t));
    p.color = p.startColor * (colorOverLifetime.empty() ? Color::Lerp(colorOverLifetimeStart, colorOverLifetimeEnd, t)
                                                        : colorOverLifetime.Evaluate(t));
    if (subs) Trail(p, dt);
    particles_[alive++] = p;
  }
  count_ = alive;

  // Farther than this in one step is a jump (a reused copy placed anew),
  // not a path to fill.
  constexpr float kMaxPath = 4.0f;
  // Objects moved at a slower clock (the simulation's 25 steps a second)
  // stand still for a frame or two between moves; those frames emit along
  // the last move too, so the puffs do not gather at the steps.
  constexpr float kHoldPath = 0.1f;
  const glm::vec3 origin = transform().position();
  if (simulationSpace == SimulationSpace::World && hasLastOrigin_) {
    // Points backwards, from the new origin to the old one, ready to be added to a start position.
    const glm::vec3 moved = lastOrigin_ - origin;
    const float distance = glm::length(moved);
    if (distance > 1e-5f) {
      lastPath_ = distance < kMaxPath ? moved : glm::vec3(0);
      sinceMoved_ = 0;
    } else {
      sinceMoved_ += dt;
      if (sinceMoved_ > kHoldPath) lastPath_ = glm::vec3(0);
    }
    pathBack_ = lastPath_;
  }
  // Recorded on steps without emission too, so a path covers just the latest move.
  lastOrigin_ = origin;
  hasLastOrigin_ = true;
  if (state_ == State::Playing && emitting_) {
    float step = dt;
    if (delayLeft_ > 0) {
      // The delay may end inside a step: with 0.03 s left and a step of 0.05 s, the remaining 0.02
      // s already emit.
      const float used = std::min(delayLeft_, step);
      delayLeft_ -= used;
      step -= used;
    }
    // The cycle's first bursts wait for the first step past the delay: a
    // copy is placed after it is activated, and its particles must start
    // where it was placed.
    if (startBursts_ && delayLeft_ <= 0) {
      startBursts_ = false;
      EmitBursts(0, 0, true);
    }
    // A step can cross the end of a cycle. With duration 1, cycle time 0.9 and step 0.3, the first
    // pass advances 0.1 and wraps, the next one 0.2.
    while (step > 0 && emitting_) {
      const float before = cycleTime_;
      const float room = duration > 0 ? duration - before : 0;
      const float advance = std::min(step, std::max(room, 0.0f));
      cycleTime_ = before + advance;
      step -= advance;
      EmitBursts(before, cycleTime_, false);
      // Fractions carry over between steps: rate 10 with steps of 0.05 s owes half a particle each
      // time and emits one every second step.
      emitDebt_ += rateOverTime * advance;
      const int whole = static_cast<int>(emitDebt_);
      if (whole > 0) {
        Emit(whole);
        emitDebt_ -= static_cast<float>(whole);
      }
      if (cycleTime_ >= duration) {
        if (looping && duration > 0) {
          cycleTime_ = 0;
          // The ranges passed above leave out time 0, so bursts due at the start are fired on each
          // wrap.
          EmitBursts(0, 0, true);
        } else {
          emitting_ = false;
        }
      }
      if (advance <= 0 && !looping) break;
    }
  }
  // Emit calls made between steps then start at the emitter and not along an old path.
  pathBack_ = glm::vec3(0);
  // Once the last particle has died the system counts as stopped, so the next Play begins a new
  // cycle instead of returning early.
  if (state_ == State::Playing && !emitting_ && count_ == 0) state_ = State::Stopped;
}

void ParticleSystemRenderer::Collect(RenderFrame& frame) const {
  const ParticleSystem* system = gameObject().GetComponent<ParticleSystem>();
  if (!system || system->particleCount() == 0) return;
  ParticleDraw d;
  d.first = static_cast<uint32_t>(frame.particlePoints.size());
  const Particle* ps = system->particles();
  const TextureSheet& sheet = system->textureSheet;
  const bool tiled = sheet.enabled() && material.texture != nullptr;
  const int tilesX = std::max(1, sheet.tilesX), tilesY = std::max(1, sheet.tilesY);
  const int frames = sheet.FrameCount();
  const bool local = system->simulationSpace == SimulationSpace::Local;
  const glm::vec4 region = material.texture ? textureRegion : glm::vec4(0, 0, 1, 1);
  const glm::vec2 regionSize(region.z - region.x, region.w - region.y);
  for (int i = 0; i < system->particleCount(); ++i) {
    const Particle& p = ps[i];
    ParticlePoint pt;
    pt.position = system->WorldPosition(p);
    pt.size = p.size;
    pt.color = p.color * material.color;
    pt.rotation = p.rotation;
    if (tiled) {
      int f = static_cast<int>(p.frame);
      if (sheet.mode == TextureSheet::Mode::OverLifetime) {
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 0.9999f) * std::max(sheet.cycles, 0.0f);
        f = static_cast<int>((t - std::floor(t)) * static_cast<float>(frames));
      }
      f = std::clamp(f, 0, frames - 1);
      const float u0 = static_cast<float>(f % tilesX) / static_cast<float>(tilesX);
      const float v0 = static_cast<float>(f / tilesX) / static_cast<float>(tilesY);
      const glm::vec4 tile(u0, v0, u0 + 1.0f / static_cast<float>(tilesX), v0 + 1.0f / static_cast<float>(tilesY));
      pt.uv = glm::vec4(region.x + tile.x * regionSize.x, region.y + tile.y * regionSize.y,
                        region.x + tile.z * regionSize.x, region.y + tile.w * regionSize.y);
    } else {
      pt.uv = region;
    }
    switch (renderMode) {
      case ParticleRenderMode::Billboard:
        break;
      case ParticleRenderMode::Stretched: {
        const glm::vec3 v = local ? system->transform().TransformDirection(p.velocity) : p.velocity;
        const float speed = glm::length(v);
        pt.align = ParticleAlign::Stretched;
        if (speed > 1e-5f) pt.axis = v / speed * (p.size * std::max(lengthScale - 1, 0.0f) + speed * speedScale);
        break;
      }
      case ParticleRenderMode::Horizontal:
        pt.align = ParticleAlign::Horizontal;
        break;
    }
    frame.particlePoints.push_back(pt);
  }
  d.count = static_cast<uint32_t>(system->particleCount());
  d.blend = material.blend;
  d.texture = material.texture.get();
  d.layer = gameObject().layer();
  frame.particles.push_back(d);
}

}  // namespace engine
