#pragma once
// Indirect fire: the shell (or grenade) a firing unit lobs at a point on the
// ground, and its flight record.
//
// A shell flies a fixed arc without physics and, on landing, queues one
// damage command on every enemy body within its splash radius, whatever its
// distance from the point of impact.

#include <cstdint>

#include "game/base_unit.h"

namespace game {

// The shape of a shell's arc. Firing units choose HALF (the mortar) or
// QUARTER; HIGH completes the family.
enum class BALLISTIC_ANGLE : int32_t { HIGH = 0, HALF = 1, QUARTER = 2 };

class BallisticProps : public Props {
 public:
  const Damage* _damageObj = nullptr;  // the firer's
  d2::Vector _dest;                    // landing point
  bool _immediate = false;             // land on the first update
  BALLISTIC_ANGLE _angle = BALLISTIC_ANGLE::QUARTER;

  // Copies the record of uid (which must exist), then sets the flight.
  void Init(UID uid, const Damage* damageObj, int32_t speed, int32_t radius, int32_t firePosHeight,
            const d2::Vector& dest, bool immediate, BALLISTIC_ANGLE angle);
};

class BallisticUnit final : public BaseUnit {
 public:
  // Frames of flight left when the view is told that the shell is coming.
  static constexpr int32_t SOUND_START_FRAME = 50;

  d2::Vector _dest;
  int32_t _m = 0;    // half the flight distance
  int32_t _cur = 0;  // distance flown so far
  int32_t _lifeFrame = 0;
  bool _immediate = false;
  BALLISTIC_ANGLE _angle = BALLISTIC_ANGLE::QUARTER;

  static BallisticUnit* Create();

  // props must be a BallisticProps; the shell owns it until destroyed.
  void Init(int32_t id, const d2::Vector& pos, SIDE side, const Props* props, IUnitView* view) override;
  void OnInitEnd() override;
  void OnMove() override;
  void Explode();
  void Die(ATTACK_TYPE attackType) override;
  void DestroyUnit() override;

  // The arc height after flying cur of a flight whose half is m, from the
  // launch height altitude. 32-bit, each division truncating.
  static int32_t ArcHeight(BALLISTIC_ANGLE angle, int32_t altitude, int32_t cur, int32_t m);

 private:
  BallisticProps* _flight = nullptr;
  int32_t _startLifeFrame = 0;  // _lifeFrame at creation
};

// Queues the creation of a shell of the firing record's _deploy kind at the
// firer's muzzle, aimed at aim: speed, radius and launch height from the
// record, landing at once when aim is nearer the firer than its muzzle.
void LaunchShell(BaseUnit& firer, const Props& firingProps, const Damage* damage, const d2::Vector& aim,
                 BALLISTIC_ANGLE angle);

}  // namespace game
