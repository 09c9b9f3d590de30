/*
 * Pairs the values of six enumerations with their names and hands each table out through a
 * specialisation of EnumMembers, chosen by the enumeration type. The tables are constants with
 * static storage, so the returned spans stay valid for the whole run and copy nothing. The names
 * are written out by hand, so a new or renamed enumerator needs its row changed here too.
 */
#include "game/enums.h"

#include <array>

namespace game {

namespace {

using enum UID;
// None at index 0 and Size at index 45 are rows like the others, so code walking the span meets
// them as well.
constexpr std::array<EnumEntry<UID>, 46> kUid = {{
    {None, "None"},
    {U_Rifle, "U_Rifle"},
    {U_SMG, "U_SMG"},
    {U_Bar, "U_Bar"},
    {U_MG, "U_MG"},
    {U_Sniper, "U_Sniper"},
    {U_AT, "U_AT"},
    {U_Grenade, "U_Grenade"},
    {G_Rifle, "G_Rifle"},
    {G_SMG, "G_SMG"},
    {G_StG44, "G_StG44"},
    {G_MG, "G_MG"},
    {G_Sniper, "G_Sniper"},
    {G_AT, "G_AT"},
    {G_Grenade, "G_Grenade"},
    {U_Jeep, "U_Jeep"},
    {U_HalfTrack, "U_HalfTrack"},
    {U_GreyHound, "U_GreyHound"},
    {U_Wolverine, "U_Wolverine"},
    {U_Sherman, "U_Sherman"},
    {U_FireFly, "U_FireFly"},
    {U_Pershing, "U_Pershing"},
    {U_Calliope, "U_Calliope"},
    {U_Priest, "U_Priest"},
    {G_Sdkfz222, "G_Sdkfz222"},
    {G_Hanomag, "G_Hanomag"},
    {G_Puma, "G_Puma"},
    {G_StugIII, "G_StugIII"},
    {G_PanzerIV, "G_PanzerIV"},
    {G_Panther, "G_Panther"},
    {G_Tiger, "G_Tiger"},
    {G_StrumTiger, "G_StrumTiger"},
    {G_Wespe, "G_Wespe"},
    {G_Pak40, "G_Pak40"},
    {U_Mortar, "U_Mortar"},
    {U_GMC, "U_GMC"},
    {G_Sig33, "G_Sig33"},
    {GunProjectile, "GunProjectile"},
    {CannonProjectile, "CannonProjectile"},
    {CannonBallistic, "CannonBallistic"},
    {RocketProjectile, "RocketProjectile"},
    {U_GrenadeShell, "U_GrenadeShell"},
    {G_GrenadeShell, "G_GrenadeShell"},
    {MortarShell, "MortarShell"},
    {Obstacle, "Obstacle"},
    {Size, "Size"},
}};

// Unlike kUid, this table and those below have no compile-time check. The row count in the type
// must be kept in step by hand: a count too large leaves zero-initialised entries at the end.
constexpr std::array<EnumEntry<UNIT_TYPE>, 6> kUnitType = {{
    {UNIT_TYPE::H, "H"},
    {UNIT_TYPE::L, "L"},
    {UNIT_TYPE::M, "M"},
    {UNIT_TYPE::B, "B"},
    {UNIT_TYPE::A, "A"},
    {UNIT_TYPE::E, "E"},
}};

constexpr std::array<EnumEntry<ATTACK_TYPE>, 7> kAttackType = {{
    {ATTACK_TYPE::N, "N"},
    {ATTACK_TYPE::G, "G"},
    {ATTACK_TYPE::C, "C"},
    {ATTACK_TYPE::E, "E"},
    {ATTACK_TYPE::F, "F"},
    {ATTACK_TYPE::D, "D"},
    {ATTACK_TYPE::S, "S"},
}};

constexpr std::array<EnumEntry<TIER>, 4> kTier = {{
    {TIER::N, "N"},
    {TIER::S, "S"},
    {TIER::V, "V"},
    {TIER::E, "E"},
}};

constexpr std::array<EnumEntry<NATION>, 3> kNation = {{
    {NATION::NONE, "NONE"},
    {NATION::USA, "USA"},
    {NATION::GER, "GER"},
}};

// COUNT is listed too, although the tables in CONSTANT have entries only for UP, DOWN and NONE.
constexpr std::array<EnumEntry<SIDE>, 4> kSide = {{
    {SIDE::UP, "UP"},
    {SIDE::DOWN, "DOWN"},
    {SIDE::NONE, "NONE"},
    {SIDE::COUNT, "COUNT"},
}};

// Every UID value from 0 to 45 is listed once, in value order.
constexpr bool UidTableInValueOrder() {
  // Two swapped rows fail at the first of them. A missing row fails too, since the array then ends
  // in an entry of value 0 at index 45.
  for (size_t i = 0; i < kUid.size(); ++i) {
    if (static_cast<size_t>(kUid[i].value) != i) return false;
  }
  return true;
}
// Stops the build on a misplaced row, so a UID value can serve directly as an index into the
// table.
static_assert(UidTableInValueOrder());

}  // namespace

template <>
std::span<const EnumEntry<UID>> EnumMembers<UID>() {
  return kUid;
}
template <>
std::span<const EnumEntry<UNIT_TYPE>> EnumMembers<UNIT_TYPE>() {
  return kUnitType;
}
template <>
std::span<const EnumEntry<ATTACK_TYPE>> EnumMembers<ATTACK_TYPE>() {
  return kAttackType;
}
template <>
std::span<const EnumEntry<TIER>> EnumMembers<TIER>() {
  return kTier;
}
template <>
std::span<const EnumEntry<NATION>> EnumMembers<NATION>() {
  return kNation;
}
template <>
std::span<const EnumEntry<SIDE>> EnumMembers<SIDE>() {
  return kSide;
}

}  // namespace game
