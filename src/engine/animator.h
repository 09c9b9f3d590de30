#pragma once
// Procedural keyframe animation.
//
// A clip moves parts of a model, named by child path from the animated
// object, through keyframes of local position, rotation (Euler degrees,
// each angle interpolated on its own, or quaternions, interpolated along the
// shortest arc) or scale, linearly interpolated. An animator controller is the set of clips
// (states) a model has; an Animator plays one state per layer, started by
// name from a normalised time (0 is the start, 1 the end of one cycle).
// Layers are applied in order, so a higher layer overrides the parts it
// animates. A looping state wraps; a non-looping one holds its last pose.

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/component.h"

namespace engine {

// LocalRotation keys hold a quaternion: the choice for poses reached by
// turning about several axes at once (an arm raised forward), where Euler
// angles pass near their singular pitch of 90 degrees.
enum class AnimatedProperty { LocalPosition, LocalEulerAngles, LocalScale, LocalRotation };

struct Keyframe {
  float time = 0;
  glm::vec3 value{0};
  glm::quat rotation{1, 0, 0, 0};  // LocalRotation tracks only
};

struct AnimationTrack {
  std::string path;  // child path from the animated object ("" is the object)
  AnimatedProperty property = AnimatedProperty::LocalPosition;
  std::vector<Keyframe> keys;  // ascending time
  glm::vec3 Evaluate(float time) const;
  glm::quat EvaluateRotation(float time) const;
};

struct AnimationClip {
  std::string name;
  float length = 1;
  bool loop = true;
  std::vector<AnimationTrack> tracks;
};

class AnimatorController {
 public:
  explicit AnimatorController(int layerCount = 1) : layerCount_(layerCount < 1 ? 1 : layerCount) {}
  void Add(std::shared_ptr<const AnimationClip> clip);
  const AnimationClip* Find(std::string_view state) const;
  int layerCount() const { return layerCount_; }
  const std::vector<std::shared_ptr<const AnimationClip>>& clips() const { return clips_; }

 private:
  int layerCount_;
  std::vector<std::shared_ptr<const AnimationClip>> clips_;
};

struct AnimatorStateInfo {
  std::string_view name;   // empty when the layer plays nothing
  float normalizedTime = 0;  // cycles played, including whole ones
  float length = 0;
  bool loop = false;
  bool IsName(std::string_view n) const { return name == n; }
};

class Animator : public ComponentOf<Animator> {
 public:
  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

  std::shared_ptr<const AnimatorController> controller;
  float speed = 1;

  // Plays a state on a layer (-1: layer 0). With the default time, a state
  // that is already playing on that layer goes on undisturbed and another
  // starts from its beginning; a given normalizedTime starts it there. An
  // unknown state or layer logs a warning and changes nothing.
  void Play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);
  bool HasState(int layer, std::string_view state) const;
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  int layerCount() const { return controller ? controller->layerCount() : 0; }
  // Poses the model for the current times now (Update does it every frame).
  void Evaluate();

 protected:
  void Update() override;
  void OnCloned(const CloneMap& map) override;

 private:
  struct Layer {
    const AnimationClip* clip = nullptr;
    std::shared_ptr<const AnimatorController> owner;  // keeps clip alive
    float time = 0;  // seconds
    std::vector<WeakRef<GameObject>> targets;  // one per track
  };
  std::vector<Layer> layers_;
};

}  // namespace engine
