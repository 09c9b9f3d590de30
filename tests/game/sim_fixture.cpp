/*
 * Builds small, predictable unit tables for the game tests and loads them through the same byte
 * format that Stat reads. Records start from one common base and are then changed per kind; a test
 * can take the standard table, edit a record through Find and pass the result to LoadTable. Edits
 * have to come before LoadTable, because it packs the values into bytes and later changes to the
 * vector do not reach the loaded table. The large battles pinned by hash run on this table, so
 * changing a number here can change their results.
 */
#include "sim_fixture.h"

#include <stdexcept>

#include "game/byte_io.h"

namespace game::testing {

// The base for a fighting kind, with no scatter and full accuracy. Fields not set here, such as
// _deploy, _turret and _firePosX, keep the defaults of Props.
Props MakeProps(UID uid) {
  Props p;
  p._uid = uid;
  p._type = UNIT_TYPE::H;
  p._attackType = ATTACK_TYPE::G;
  p._width = 40;
  p._hp = 100;
  p._damage = 10;
  p._speed = 10;
  p._rotateSpeed = 1000;
  p._minRange = 0;
  p._maxRange = 1000;
  p._attackCoolFrame = 10;
  p._attackStartFrame = 5;
  p._multiFireCoolFrame = 2;
  p._multiFireSize = 1;
  p._destroyDelayFrame = 0;
  p._radius = 0;
  p._coin = 10;
  p._weight = 1;
  p._muzzleVelocity = 100;
  p._scatter = 0;
  p._accuracy = 100;
  p._physics = true;
  p._tier = TIER::S;
  p._nation = NationOf(uid);
  return p;
}

namespace {

// Projectile and shell kinds must have physics off. Width 0 passes the check here, as the minimum
// of 1 holds for fighting kinds only.
Props Flight(UID uid) {
  Props p = MakeProps(uid);
  p._physics = false;
  p._width = 0;
  p._speed = 0;
  p._tier = TIER::N;
  return p;
}

}  // namespace

std::vector<Props> StandardTable() {
  std::vector<Props> t;
  for (UID uid : {UID::U_Rifle, UID::G_Rifle}) {
    Props p = MakeProps(uid);
    p._deploy = UID::GunProjectile;
    // A rifle's arm2uid may name only a grenade record; both of them are added further down.
    p._arm2uid = uid == UID::U_Rifle ? UID::U_Grenade : UID::G_Grenade;
    p._arm2count = 0;
    t.push_back(p);
  }
  for (UID uid : {UID::U_MG, UID::G_MG}) {
    Props p = MakeProps(uid);
    p._deploy = UID::GunProjectile;
    t.push_back(p);
  }
  for (UID uid : {UID::U_Sherman, UID::G_Tiger}) {
    Props p = MakeProps(uid);
    p._type = UNIT_TYPE::M;
    p._attackType = ATTACK_TYPE::C;
    p._width = 120;
    p._hp = 600;
    p._damage = 80;
    p._speed = 6;
    p._rotateSpeed = 300;
    p._maxRange = 1800;
    p._attackCoolFrame = 40;
    p._weight = 10;
    p._firePosX = 90;
    p._turret = true;
    p._deploy = UID::CannonProjectile;
    p._muzzleVelocity = 300;
    p._tier = TIER::V;
    t.push_back(p);
  }
  for (UID uid : {UID::U_HalfTrack, UID::G_Hanomag}) {
    Props p = MakeProps(uid);
    p._type = UNIT_TYPE::L;
    p._width = 100;
    p._hp = 300;
    p._weight = 5;
    p._deploy = UID::GunProjectile;
    p._tier = TIER::V;
    t.push_back(p);
  }
  for (UID uid : {UID::U_Grenade, UID::G_Grenade, UID::U_Mortar}) {
    Props p = MakeProps(uid);
    p._attackType = ATTACK_TYPE::D;
    p._damage = 40;
    p._maxRange = 1500;
    p._attackCoolFrame = 30;
    p._radius = 100;
    p._muzzleVelocity = 100;
    p._firePosX = 20;
    // The last branch catches everything else, so another kind added to this loop would deploy
    // MortarShell unless it gets a branch of its own.
    p._deploy = uid == UID::U_Grenade ? UID::U_GrenadeShell
                                       : (uid == UID::G_Grenade ? UID::G_GrenadeShell : UID::MortarShell);
    t.push_back(p);
  }
  {
    // The only record here with a burst above 1, a scatter above 0 or an accuracy below 100.
    Props p = MakeProps(UID::U_Calliope);
    p._type = UNIT_TYPE::M;
    p._attackType = ATTACK_TYPE::E;
    p._width = 120;
    p._hp = 400;
    p._damage = 30;
    p._speed = 5;
    p._maxRange = 2500;
    p._attackCoolFrame = 60;
    p._multiFireCoolFrame = 3;
    p._multiFireSize = 4;
    p._radius = 150;
    p._scatter = 100;
    p._accuracy = 30;
    p._weight = 10;
    p._deploy = UID::CannonBallistic;
    p._muzzleVelocity = 120;
    p._tier = TIER::V;
    t.push_back(p);
  }
  // Every _deploy set above names a kind in this list; a new one must be added here as well.
  for (UID uid : {UID::GunProjectile, UID::CannonProjectile, UID::RocketProjectile, UID::U_GrenadeShell,
                  UID::G_GrenadeShell, UID::MortarShell, UID::CannonBallistic}) {
    t.push_back(Flight(uid));
  }
  return t;
}

// Returns the first match as a reference into table, which adding records may invalidate. A
// missing UID throws, so a mistyped kind cannot go unnoticed.
Props& Find(std::vector<Props>& table, UID uid) {
  for (Props& p : table) {
    if (p._uid == uid) return p;
  }
  throw std::out_of_range("no test record for " + ToString(uid));
}

void LoadTable(const std::vector<Props>& table) {
  stat::Stats file;
  for (const Props& p : table) file.stats.push_back(stat::Stat::FromProps(p));
  ByteWriter w;
  file.Pack(w);
  // On failure ASSERT_TRUE marks the test as failed but returns from this function only; the
  // caller carries on.
  ASSERT_TRUE(Stat::LoadData(w.Bytes()));
}

}  // namespace game::testing
