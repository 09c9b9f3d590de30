#pragma once
// Props: the properties of one unit kind, one record per kind in the balance
// table. The simulation and the lobby read the shared records through Stat;
// firing units copy a record (Copy) into the pooled records of the projectiles
// and shells they spawn, which extend Props.

#include <cstdint>
#include <string>

#include "game/enums.h"

namespace game {

class Props {
 public:
  UID _uid = UID::None;
  UNIT_TYPE _type = UNIT_TYPE::H;
  ATTACK_TYPE _attackType = ATTACK_TYPE::N;
  int32_t _width = 0;  // the body is _width by _width hundredths
  int32_t _hp = 0;
  int32_t _damage = 0;
  int32_t _speed = 0;        // per frame; a projectile's or shell's flight distance per frame
  int32_t _rotateSpeed = 0;  // largest turn per frame, hundredths of a degree
  int32_t _minRange = 0;
  int32_t _maxRange = 0;  // also the reach of a shot that goes off its aim
  int32_t _attackCoolFrame = 0;
  int32_t _attackStartFrame = 0;
  int32_t _multiFireCoolFrame = 0;
  int32_t _multiFireSize = 0;
  int32_t _destroyDelayFrame = 0;
  int32_t _radius = 0;  // splash radius of the fired shells
  int32_t _coin = 0;
  int32_t _weight = 0;
  int32_t _firePosX = 0;  // muzzle offset along the facing
  int32_t _firePosY = 0;  // muzzle offset a quarter turn counter-clockwise of the facing
  int32_t _firePosHeight = 0;
  int32_t _muzzleVelocity = 0;
  int32_t _scatter = 0;
  int32_t _accuracy = 0;  // percent
  bool _turret = false;
  bool _physics = false;  // a fighting unit: enters its side's list, can be targeted
  UID _deploy = UID::None;
  UID _arm2uid = UID::None;
  int32_t _arm2count = 0;
  TIER _tier = TIER::N;
  NATION _nation = NATION::NONE;  // derived from the UID name when loading
  int32_t _criticalRatio = 0;
  int32_t _criticalDamage = 0;  // percent of the normal damage
  int32_t _gem = 0;

  Props() = default;
  Props(UID uid, UNIT_TYPE type, ATTACK_TYPE attackType, int32_t width, int32_t hp, int32_t damage,
        int32_t speed, int32_t rotateSpeed, int32_t minRange, int32_t maxRange, int32_t attackCoolFrame,
        int32_t attackStartFrame, int32_t multiFireCoolFrame, int32_t multiFireSize,
        int32_t destroyDelayFrame, int32_t radius, int32_t coin, int32_t weight, int32_t firePosX,
        int32_t firePosY, int32_t firePosHeight, int32_t muzzleVelocity, int32_t scatter,
        int32_t accuracy, bool turret, bool physics, UID deploy, UID arm2uid, int32_t arm2count,
        TIER tier, NATION nation, int32_t criticalRatio, int32_t criticalDamage, int32_t gem);
  Props(const Props&) = default;
  Props& operator=(const Props&) = default;
  // Polymorphic so that the creation of a projectile or shell can check that
  // it was handed the extended record it needs.
  virtual ~Props() = default;

  // The member name of _uid, for example "U_Rifle".
  std::string Name() const { return ToString(_uid); }

  // Copies the 34 fields of rhs; fields of an extending record stay as they are.
  void Copy(const Props& rhs) { Props::operator=(rhs); }
};

}  // namespace game
