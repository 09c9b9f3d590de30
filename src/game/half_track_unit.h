#pragma once
// Half-tracks: direct-fire vehicles that release four riflemen of their
// nation when they die.

#include <cstdint>

#include "game/projectile_spawner_unit.h"

namespace game {

class HalfTrackUnit final : public ProjectileSpawnerUnit {
 public:
  // Passenger offsets from the vehicle; they do not turn with it. The second
  // pair lies on the side the vehicle's side advances from.
  static constexpr int32_t _upPosList[4][2] = {{-100, 0}, {100, 0}, {-100, 150}, {100, 150}};
  static constexpr int32_t _downPosList[4][2] = {{-100, 0}, {100, 0}, {-100, -150}, {100, -150}};

  static HalfTrackUnit* Create();

  void OnDie(ATTACK_TYPE attackType) override;
  // Requests passenger idx (0..3) at the end of the frame.
  void CreateUnit(int32_t idx);
  void DestroyUnit() override;
};

}  // namespace game
