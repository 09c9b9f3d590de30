/*
 * Checks that the game enums convert between names and numbers without loss. The tests share no
 * state, so their order does not matter: one helper walks the member table of an enum and parses
 * each name back, while the others compare hand-written rows with the results. Renumbering an
 * enumerator can still pass the round trip, but it fails the pinned rows.
 */
#include "game/enums.h"

#include <gtest/gtest.h>

#include "game/stat.h"

namespace game {
namespace {

// ASSERT_TRUE returns from this helper alone, so a name that fails to parse ends the walk for one
// enum and the caller goes on with the next.
template <typename E>
void ExpectRoundTrip() {
  for (const EnumEntry<E>& entry : EnumMembers<E>()) {
    E parsed{};
    ASSERT_TRUE(TryParse(entry.name, parsed)) << entry.name;
    EXPECT_EQ(parsed, entry.value) << entry.name;
  }
}

TEST(Enums, EveryMemberNameParsesToItsValue) {
  ExpectRoundTrip<UID>();
  ExpectRoundTrip<UNIT_TYPE>();
  ExpectRoundTrip<ATTACK_TYPE>();
  ExpectRoundTrip<TIER>();
  ExpectRoundTrip<NATION>();
  ExpectRoundTrip<SIDE>();
}

TEST(Enums, UidNamesAndValues) {
  struct Row {
    UID uid;
    int value;
    const char* name;
  };
  const Row rows[] = {
      {UID::None, 0, "None"},           {UID::U_Rifle, 1, "U_Rifle"},
      {UID::U_Grenade, 7, "U_Grenade"}, {UID::G_Rifle, 8, "G_Rifle"},
      {UID::G_StG44, 10, "G_StG44"},    {UID::U_Jeep, 15, "U_Jeep"},
      {UID::U_Priest, 23, "U_Priest"},  {UID::G_Sdkfz222, 24, "G_Sdkfz222"},
      {UID::G_StrumTiger, 31, "G_StrumTiger"}, {UID::G_Pak40, 33, "G_Pak40"},
      {UID::U_Mortar, 34, "U_Mortar"},  {UID::G_Sig33, 36, "G_Sig33"},
      {UID::GunProjectile, 37, "GunProjectile"}, {UID::RocketProjectile, 40, "RocketProjectile"},
      {UID::U_GrenadeShell, 41, "U_GrenadeShell"}, {UID::MortarShell, 43, "MortarShell"},
      {UID::Obstacle, 44, "Obstacle"},  {UID::Size, 45, "Size"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(static_cast<int>(row.uid), row.value) << row.name;
    EXPECT_EQ(ToString(row.uid), row.name);
  }
  // The sentinel Size is listed as a member too: values 0 to 45 give 46 entries.
  EXPECT_EQ(EnumMembers<UID>().size(), 46u);
}

TEST(Enums, ParsingIsExactAndCaseSensitive) {
  // The explicit length of 8 keeps the NUL after the seven letters of U_Rifle; without it the view
  // would stop before the NUL and parse.
  const std::string_view bad[] = {"", "u_rifle", "U_RIFLE", " U_Rifle", "U_Rifle ", "1",
                                  std::string_view("U_Rifle\0", 8)};
  for (std::string_view text : bad) {
    UID uid = UID::G_Tiger;
    EXPECT_FALSE(TryParse(text, uid)) << "'" << text << "'";
    EXPECT_EQ(uid, UID::G_Tiger) << "out is untouched on failure";
  }
  UNIT_TYPE type = UNIT_TYPE::A;
  EXPECT_FALSE(TryParse("h", type));
  EXPECT_FALSE(TryParse("HH", type));
  TIER tier = TIER::N;
  EXPECT_FALSE(TryParse("s", tier));
  ATTACK_TYPE attack = ATTACK_TYPE::N;
  EXPECT_TRUE(TryParse("S", attack));
  EXPECT_EQ(attack, ATTACK_TYPE::S);
}

TEST(Enums, SideCountIsASecondNameForTwo) {
  SIDE side = SIDE::UP;
  ASSERT_TRUE(TryParse("COUNT", side));
  EXPECT_EQ(side, SIDE::NONE);
  // Two names share the value 2, so printing has to settle on one of them: COUNT parses, but comes
  // back as NONE.
  EXPECT_EQ(ToString(SIDE::COUNT), "NONE");
  EXPECT_EQ(ToString(SIDE::DOWN), "DOWN");
  EXPECT_EQ(static_cast<int>(SIDE::UP), 0);
  EXPECT_EQ(static_cast<int>(SIDE::DOWN), 1);
}

TEST(Enums, UndefinedValuePrintsAsNumber) {
  EXPECT_EQ(ToString(static_cast<UID>(77)), "77");
  EXPECT_EQ(ToString(static_cast<UNIT_TYPE>(-1)), "-1");
}

TEST(Enums, NationFollowsTheNamePrefix) {
  struct Row {
    UID uid;
    NATION nation;
  };
  // The prefix includes the underscore: GunProjectile starts with G yet belongs to no nation,
  // while G_GrenadeShell is GER.
  const Row rows[] = {
      {UID::U_Rifle, NATION::USA},       {UID::G_Tiger, NATION::GER},
      {UID::GunProjectile, NATION::NONE}, {UID::MortarShell, NATION::NONE},
      {UID::U_GrenadeShell, NATION::USA}, {UID::G_GrenadeShell, NATION::GER},
      {UID::None, NATION::NONE},          {UID::Obstacle, NATION::NONE},
  };
  for (const Row& row : rows) EXPECT_EQ(NationOf(row.uid), row.nation) << ToString(row.uid);
}

}  // namespace
}  // namespace game
