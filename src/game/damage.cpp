#include "game/damage.h"

#include <cmath>
#include <limits>

#include "core/math.h"
#include "core/pool.h"
#include "core/rand.h"
#include "game/base_unit.h"
#include "game/stat.h"

namespace game {

// 0.1, 0.2 and 0.7 are the nearest doubles to those decimals. F against B
// (5.0) and S against H (10.0) are meant to stand out.
const double Damage::_multiMap[ATTACK_TYPE_COUNT][UNIT_SIZE] = {
    // H    L    M    B    A  E
    {0, 0, 0, 0, 0, 0},                 // N
    {1.0, 0.5, 0.1, 0.1, 0, 0},         // G
    {1.0, 1.0, 1.0, 1.0, 0, 0},         // C
    {1.0, 0.7, 0.5, 0.5, 0, 0},         // E
    {1.0, 0.7, 0.5, 5.0, 0, 0},         // F
    {1.0, 0.7, 0.5, 0.5, 0, 0},         // D
    {10.0, 0.5, 0.2, 0.2, 0, 0},        // S
};

constinit thread_local uint32_t Damage::_generation = 0;
thread_local std::array<std::unique_ptr<Damage>, UID_COUNT> Damage::_damageMap;

const Damage* Damage::GetDamageObj(const Props& attackerProps) {
  if (_generation != Stat::Generation()) {
    for (auto& slot : _damageMap) slot.reset();
    _generation = Stat::Generation();
  }
  const auto slot = static_cast<size_t>(attackerProps._uid);
  D2_REQUIRE(slot < _damageMap.size(), "attacker kind must have a table slot");
  if (!_damageMap[slot]) {
    _damageMap[slot] = std::make_unique<Damage>();
    _damageMap[slot]->Set(attackerProps);
  }
  return _damageMap[slot].get();
}

void Damage::Set(const Props& props) {
  _attackType = props._attackType;
  for (int t = 0; t < UNIT_SIZE; ++t) _damages[static_cast<size_t>(t)] = GetDamage(props, static_cast<UNIT_TYPE>(t));
  _criticalRatio = props._criticalRatio;
  _criticalDamage = props._criticalDamage;
}

int32_t Damage::GetDamage(const Props& props, UNIT_TYPE hitterType) {
  const auto row = static_cast<size_t>(props._attackType);
  const auto col = static_cast<size_t>(hitterType);
  if (row >= ATTACK_TYPE_COUNT || col >= UNIT_SIZE) return 0;
  const double d = static_cast<double>(props._damage) * _multiMap[row][col];
  // Truncation towards zero; a product beyond the int range (a table with an
  // absurd damage) saturates instead of being undefined.
  if (d >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (d <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(d);
}

int32_t Damage::Calc(const BaseUnit& hitter, bool& critical) const {
  const auto t = static_cast<size_t>(hitter._props->_type);
  const int32_t normal = t < UNIT_SIZE ? _damages[t] : 0;
  critical = false;
  if (_criticalRatio != 0) {
    const int32_t r = d2::Rand::Next(100);
    if (r <= _criticalRatio) {
      critical = true;
      return d2::WrapMul(_criticalDamage, normal) / 100;
    }
  }
  return normal;
}

DamageUnitCommand* DamageUnitCommand::Create(const Damage* damage) {
  DamageUnitCommand* cmd = d2::Pool<DamageUnitCommand>::Instance().Acquire();
  cmd->Set(damage);
  return cmd;
}

void DamageUnitCommand::Do(BaseUnit& unit) { unit.Hit(*_damage); }

void DamageUnitCommand::Release() { d2::Pool<DamageUnitCommand>::Instance().Release(this); }

}  // namespace game
