#pragma once
// Half-tracks: direct-fire vehicles that release four riflemen of their
// nation when they die.

#include <cstdint>

#include "game/projectile_spawner_unit.h"

namespace game {

class HalfTrackUnit final : public ProjectileSpawnerUnit {
 public:
  // Riflemen of the vehicle's nation left behind when it dies.
  static constexpr int32_t kDismounts = 4;
  // Passenger offsets from the vehicle; they do not turn with it. The second
  // pair lies on the side the vehicle's side advances from.
  static constexpr int32_t _upPosList[kDismounts][2] = {{-100, 0}, {100, 0}, {-100, 150}, {100, 150}};
  static constexpr int32_t _downPosList[kDismounts][2] = {{-100, 0}, {100, 0}, {-100, -150}, {100, -150}};

  static HalfTrackUnit* Create();

  void OnDie(ATTACK_TYPE attackType) override;
  // Requests passenger idx (0..3) at the end of the frame.
  void CreateUnit(int32_t idx);
  void DestroyUnit() override;
};

}  // namespace game
