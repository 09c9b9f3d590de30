#pragma once
// Recoil animators: on a shot, the target part (a barrel, a hull) tilts
// about the invoker's right-hand axis through a short curve of key angles
// and comes back exactly to where it was. Rebounder is the vehicles' curve
// (a dip of 5 degrees, an overshoot of 1), Rebounder2 the guns' and the
// mortar's (a dip of 5, a bounce of 0.5).
//
// Each instance jitters the inner keys a little when it is created, so guns
// that fire together do not move in lockstep. Times run on the fixed-step
// clock. A new shot during a running recoil starts over from the current,
// still tilted pose and restores that pose at its end.
//
// Template data: _invoker and _target, child paths from the object that
// carries the component.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/component.h"

// The part both members share; not placed on templates itself.
class RecoilAnimator : public engine::Component {
 public:
  engine::PartRef _invoker;
  engine::PartRef _target;
  std::vector<float> _angles;
  std::vector<float> _diffs;
  std::vector<float> _times;
  int32_t _pace = 0;
  glm::vec3 _axis{1, 0, 0};
  glm::quat _orgRot{1, 0, 0, 0};
  float _oldAngle = 0;

  void StartRebound();
  bool running() const { return _pace != 0; }

 protected:
  // The class's key angles (degrees) and key times (seconds).
  virtual std::span<const float> Angles() const = 0;
  virtual std::span<const float> Diffs() const = 0;
  void Awake() override;
  void FixedUpdate() override;
};

class Rebounder : public engine::ComponentOf<Rebounder, RecoilAnimator> {
 public:
  static constexpr std::array<float, 5> ANGLES{0, 0, -5, 1, 0};
  static constexpr std::array<float, 5> DIFFS{0, 0.15f, 0.25f, 0.6f, 0.7f};

 protected:
  std::span<const float> Angles() const override { return ANGLES; }
  std::span<const float> Diffs() const override { return DIFFS; }
};

class Rebounder2 : public engine::ComponentOf<Rebounder2, RecoilAnimator> {
 public:
  static constexpr std::array<float, 6> ANGLES{0, 0, -5, 0, -0.5f, 0};
  static constexpr std::array<float, 6> DIFFS{0, 0.15f, 0.25f, 0.5f, 0.6f, 0.7f};

 protected:
  std::span<const float> Angles() const override { return ANGLES; }
  std::span<const float> Diffs() const override { return DIFFS; }
};
