/*
 * Turns per-layer clocks into poses. Play binds a clip's tracks to game objects and sets the
 * layer's time, Update advances the times, and Evaluate samples the tracks and writes local
 * transforms, lowest layer first. Targets are weak references matched to tracks by index, so both
 * lists must keep the same order. Each layer also holds its controller, which keeps the raw clip
 * pointer valid after the controller field changes.
 */
#include "engine/animator.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/time.h"

namespace engine {

// Times outside the keys hold the first or last value. Between keys at 1 s (value 0) and 3 s
// (value 10), time 1.5 gives t = 0.25 and 2.5. Two inner keys at the same time make a step: the
// earlier applies at that instant, the later just after it.
glm::vec3 AnimationTrack::Evaluate(float time) const {
  if (keys.empty()) return glm::vec3(0);
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (time <= keys[i].time) {
      const Keyframe& a = keys[i - 1];
      const Keyframe& b = keys[i];
      const float span = b.time - a.time;
      const float t = span > 0 ? (time - a.time) / span : 1.0f;
      return a.value + (b.value - a.value) * t;
    }
  }
  // A NaN time fails the comparisons above and ends here.
  return keys.back().value;
}

glm::quat AnimationTrack::EvaluateRotation(float time) const {
  if (keys.empty()) return glm::quat(1, 0, 0, 0);
  if (time <= keys.front().time) return keys.front().rotation;
  if (time >= keys.back().time) return keys.back().rotation;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (time <= keys[i].time) {
      const Keyframe& a = keys[i - 1];
      const Keyframe& b = keys[i];
      const float span = b.time - a.time;
      const float t = span > 0 ? (time - a.time) / span : 1.0f;
      glm::quat to = b.rotation;
      // q and -q are the same rotation; a negative dot product means the stored signs would lead
      // the long way round.
      if (glm::dot(a.rotation, to) < 0) to = -to;
      return glm::normalize(glm::slerp(a.rotation, to, t));
    }
  }
  return keys.back().rotation;
}

// Dropping null here lets Find dereference each entry unchecked. With duplicate names the first
// clip added wins.
void AnimatorController::Add(std::shared_ptr<const AnimationClip> clip) {
  if (clip) clips_.push_back(std::move(clip));
}

const AnimationClip* AnimatorController::Find(std::string_view state) const {
  for (const auto& c : clips_) {
    if (c->name == state) return c.get();
  }
  return nullptr;
}

void Animator::OnCloned(const CloneMap&) {
  // Bindings point into the template; the copy binds its own parts when it
  // plays.
  layers_.clear();
}

// States belong to the controller, not to a layer, so the layer is only range-checked; -1 is
// accepted as in Play.
bool Animator::HasState(int layer, std::string_view state) const {
  return controller && layer >= -1 && layer < controller->layerCount() && controller->Find(state);
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  if (layer < 0) layer = 0;
  if (!controller || layer >= controller->layerCount()) {
    Debug::LogWarning("Animator on '" + name() + "': no layer " + std::to_string(layer));
    return;
  }
  const AnimationClip* clip = controller->Find(state);
  if (!clip) {
    Debug::LogWarning("Animator on '" + name() + "': no state '" + std::string(state) + "'");
    return;
  }
  // Grows on first use or after a switch to a controller with more layers; existing layers keep
  // their state.
  if (layers_.size() < static_cast<size_t>(controller->layerCount())) {
    layers_.resize(static_cast<size_t>(controller->layerCount()));
  }
  Layer& l = layers_[static_cast<size_t>(layer)];
  // The owner is compared too, so a clip shared by two controllers restarts and rebinds after a
  // switch. This early return also keeps the old bindings.
  if (l.clip == clip && l.owner == controller && normalizedTime == kKeepTime) return;
  l.clip = clip;
  l.owner = controller;
  // Normalised time becomes seconds: 0.5 of a 2 s clip is 1.
  l.time = normalizedTime == kKeepTime ? 0 : normalizedTime * clip->length;
  l.targets.clear();
  for (const AnimationTrack& track : clip->tracks) {
    Transform* t = track.path.empty() ? &transform() : transform().Find(track.path);
    // A path that finds nothing still adds an empty entry, which keeps targets[i] matched to
    // tracks[i].
    l.targets.emplace_back(t ? &t->gameObject() : nullptr);
  }
  Evaluate();
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  AnimatorStateInfo info;
  if (layer < 0 || static_cast<size_t>(layer) >= layers_.size() || !layers_[static_cast<size_t>(layer)].clip) {
    return info;
  }
  const Layer& l = layers_[static_cast<size_t>(layer)];
  info.name = l.clip->name;
  info.length = l.clip->length;
  info.loop = l.clip->loop;
  // Layer time is never wrapped, so 5 s into a 2 s clip reads 2.5. A clip of zero length counts as
  // finished.
  info.normalizedTime = l.clip->length > 0 ? l.time / l.clip->length : 1.0f;
  return info;
}

void Animator::Evaluate() {
  for (const Layer& l : layers_) {
    if (!l.clip) continue;
    float t = l.time;
    if (l.clip->length > 0) {
      t = l.clip->loop ? std::fmod(t, l.clip->length) : std::min(t, l.clip->length);
      // fmod keeps the sign, so a looping 2 s clip played backwards to -0.5 s is sampled at 1.5 s.
      if (t < 0) t += l.clip->length;
    }
    for (size_t i = 0; i < l.clip->tracks.size() && i < l.targets.size(); ++i) {
      GameObject* target = l.targets[i].Get();
      // Skips parts that were not found or have since been destroyed.
      if (!target) continue;
      const AnimationTrack& track = l.clip->tracks[i];
      Transform& tr = target->transform();
      if (track.property == AnimatedProperty::LocalRotation) {
        tr.SetLocalRotation(track.EvaluateRotation(t));
        continue;
      }
      const glm::vec3 v = track.Evaluate(t);
      switch (track.property) {
        case AnimatedProperty::LocalPosition:
          tr.SetLocalPosition(v);
          break;
        case AnimatedProperty::LocalEulerAngles:
          tr.SetLocalRotation(Euler(v));
          break;
        case AnimatedProperty::LocalScale:
          tr.SetLocalScale(v);
          break;
        case AnimatedProperty::LocalRotation:
          break;
      }
    }
  }
}

void Animator::Update() {
  const float dt = Time::deltaTime() * speed;
  for (Layer& l : layers_) {
    if (l.clip) l.time += dt;
  }
  Evaluate();
}

}  // namespace engine
