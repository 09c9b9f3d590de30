#pragma once
// The enumerations the whole battle uses, with their text <-> value tables.
//
// Every enumeration is stored as a 32-bit signed integer. A text converts to
// a member only when it is exactly the member's name (case matters); numbers,
// blanks or other letter case do not convert. The balance table and the
// stage tools depend on these names staying as they are.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace game {

// The unit kind; the balance table has one slot per value from 0 to 44.
enum class UID : int32_t {
  None = 0,
  U_Rifle = 1,
  U_SMG = 2,
  U_Bar = 3,
  U_MG = 4,
  U_Sniper = 5,
  U_AT = 6,
  U_Grenade = 7,
  G_Rifle = 8,
  G_SMG = 9,
  G_StG44 = 10,
  G_MG = 11,
  G_Sniper = 12,
  G_AT = 13,
  G_Grenade = 14,
  U_Jeep = 15,
  U_HalfTrack = 16,
  U_GreyHound = 17,
  U_Wolverine = 18,
  U_Sherman = 19,
  U_FireFly = 20,
  U_Pershing = 21,
  U_Calliope = 22,
  U_Priest = 23,
  G_Sdkfz222 = 24,
  G_Hanomag = 25,
  G_Puma = 26,
  G_StugIII = 27,
  G_PanzerIV = 28,
  G_Panther = 29,
  G_Tiger = 30,
  G_StrumTiger = 31,
  G_Wespe = 32,
  G_Pak40 = 33,
  U_Mortar = 34,
  U_GMC = 35,
  G_Sig33 = 36,
  GunProjectile = 37,
  CannonProjectile = 38,
  CannonBallistic = 39,
  RocketProjectile = 40,
  U_GrenadeShell = 41,
  G_GrenadeShell = 42,
  MortarShell = 43,
  Obstacle = 44,
  Size = 45,  // the number of kinds; no table slot
};

// Armour class: the column of the damage table.
enum class UNIT_TYPE : int32_t { H = 0, L = 1, M = 2, B = 3, A = 4, E = 5 };
inline constexpr int UNIT_TYPE_COUNT = 6;

// Weapon class: the row of the damage table.
enum class ATTACK_TYPE : int32_t { N = 0, G = 1, C = 2, E = 3, F = 4, D = 5, S = 6 };
inline constexpr int ATTACK_TYPE_COUNT = 7;

enum class TIER : int32_t { N = 0, S = 1, V = 2, E = 3 };

enum class NATION : int32_t { NONE = 0, USA = 1, GER = 2 };

// Indexes every per-side array. COUNT is a second name for 2, the number of
// playing sides.
enum class SIDE : int32_t { UP = 0, DOWN = 1, NONE = 2, COUNT = 2 };

inline constexpr int UID_COUNT = static_cast<int>(UID::Size);
inline constexpr int SIDE_COUNT = static_cast<int>(SIDE::COUNT);

template <typename E>
struct EnumEntry {
  E value;
  std::string_view name;
};

// Every member of E with its name, in declaration order. Where two names share
// a value (SIDE::NONE and SIDE::COUNT), the first listed is the value's name.
template <typename E>
std::span<const EnumEntry<E>> EnumMembers();

template <>
std::span<const EnumEntry<UID>> EnumMembers<UID>();
template <>
std::span<const EnumEntry<UNIT_TYPE>> EnumMembers<UNIT_TYPE>();
template <>
std::span<const EnumEntry<ATTACK_TYPE>> EnumMembers<ATTACK_TYPE>();
template <>
std::span<const EnumEntry<TIER>> EnumMembers<TIER>();
template <>
std::span<const EnumEntry<NATION>> EnumMembers<NATION>();
template <>
std::span<const EnumEntry<SIDE>> EnumMembers<SIDE>();

// Exact, case-sensitive conversion of a member name; out is untouched on false.
template <typename E>
bool TryParse(std::string_view text, E& out) {
  for (const EnumEntry<E>& entry : EnumMembers<E>()) {
    if (entry.name == text) {
      out = entry.value;
      return true;
    }
  }
  return false;
}

// The member name of value, or the decimal number for a value that names no
// member.
template <typename E>
std::string ToString(E value) {
  for (const EnumEntry<E>& entry : EnumMembers<E>()) {
    if (entry.value == value) return std::string(entry.name);
  }
  return std::to_string(static_cast<int32_t>(value));
}

}  // namespace game
