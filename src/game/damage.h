#pragma once
// Damage: what one kind of attacker deals to each armour class, shared by
// every unit of that kind and by the projectiles and shells they fire; and
// the pooled command that carries it to the unit that is hit.
//
// Damage objects are built from the balance table on first request and then
// kept per thread. A reload of the table (Stat::LoadData) makes the next
// request rebuild them; reloading while a battle runs on the thread is not
// supported, as units keep pointers to their damage objects.

#include <array>
#include <cstdint>
#include <memory>

#include "game/enums.h"
#include "game/props.h"

namespace game {

class BaseUnit;

class Damage {
 public:
  static constexpr int UNIT_SIZE = UNIT_TYPE_COUNT;
  // Multiplier by attacker weapon class (rows) and target armour class.
  static const double _multiMap[ATTACK_TYPE_COUNT][UNIT_SIZE];

  ATTACK_TYPE _attackType = ATTACK_TYPE::N;
  std::array<int32_t, UNIT_SIZE> _damages{};
  int32_t _criticalRatio = 0;
  int32_t _criticalDamage = 0;

  // The cached object of the attacker's kind, built on first request.
  static const Damage* GetDamageObj(const Props& attackerProps);

  void Set(const Props& props);
  // props._damage times the multiplier, in double, truncated towards zero.
  static int32_t GetDamage(const Props& props, UNIT_TYPE hitterType);
  // The damage of one hit on hitter (the unit hit). Draws one number when the
  // critical ratio is not 0.
  int32_t Calc(const BaseUnit& hitter, bool& critical) const;
  ATTACK_TYPE AttackType() const { return _attackType; }

 private:
  static constinit thread_local uint32_t _generation;
  static thread_local std::array<std::unique_ptr<Damage>, UID_COUNT> _damageMap;
};

class IUnitCommand {
 public:
  // The next older command queued on the same unit (see BaseUnit): the queue
  // is a chain through its commands, so queueing never allocates.
  IUnitCommand* _next = nullptr;

  virtual ~IUnitCommand() = default;
  virtual void Do(BaseUnit& unit) = 0;
  virtual void Release() = 0;
};

// Applies a hit (BaseUnit::Hit). Objects come from a pool; Release returns
// the object there.
class DamageUnitCommand final : public IUnitCommand {
 public:
  const Damage* _damage = nullptr;

  // A pooled command carrying damage.
  static DamageUnitCommand* Create(const Damage* damage);
  void Set(const Damage* damage) { _damage = damage; }
  void Do(BaseUnit& unit) override;
  void Release() override;
};

}  // namespace game
