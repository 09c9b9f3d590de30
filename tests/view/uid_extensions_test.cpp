/*
 * Checks the predicates that say which kinds have a template and which can be deployed, over the
 * whole range of values, by name and by count per nation.
 */
#include "view/uid_extensions.h"

#include <gtest/gtest.h>

namespace {

using game::UID;

TEST(UIDExtensions, EveryValue) {
  // Runs past both ends of the enum; values outside it, such as -1 and 46, are accepted by the
  // predicates.
  for (int value = -1; value <= 47; ++value) {
    const auto uid = static_cast<UID>(value);
    const bool expectTemplate = value != 0 && value != 44 && value != 45;
    // Check_ alone lets 0, 44 and 45 through. Check excludes them too, because it requires both
    // conditions.
    const bool expectCheck_ = value != 7 && value != 14 && (value < 37 || value > 43);
    EXPECT_EQ(UIDExtensions::CheckTemplate_(uid), expectTemplate) << value;
    EXPECT_EQ(UIDExtensions::CheckTemplate(uid), expectTemplate) << value;
    EXPECT_EQ(UIDExtensions::Check_(uid), expectCheck_) << value;
    EXPECT_EQ(UIDExtensions::Check(uid), expectTemplate && expectCheck_) << value;
  }
}

TEST(UIDExtensions, NamedCases) {
  struct Row {
    UID uid;
    bool checkTemplate;
    bool check;
  };
  const Row rows[] = {
      {UID::None, false, false},          {UID::U_Rifle, true, true},    {UID::U_Grenade, true, false},
      {UID::G_Grenade, true, false},      {UID::G_Sig33, true, true},    {UID::GunProjectile, true, false},
      {UID::MortarShell, true, false},    {UID::Obstacle, false, false}, {UID::Size, false, false},
      {static_cast<UID>(46), true, true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(UIDExtensions::CheckTemplate(r.uid), r.checkTemplate) << static_cast<int>(r.uid);
    EXPECT_EQ(UIDExtensions::Check(r.uid), r.check) << static_cast<int>(r.uid);
  }
}

TEST(UIDExtensions, DeployableCountPerNation) {
  int usa = 0;
  int ger = 0;
  for (int value = 0; value < game::UID_COUNT; ++value) {
    const auto uid = static_cast<UID>(value);
    if (!UIDExtensions::Check(uid)) continue;
    const std::string name = game::ToString(uid);
    // rfind with position 0 matches only at the start, so this is a prefix test.
    if (name.rfind("U_", 0) == 0) ++usa;
    if (name.rfind("G_", 0) == 0) ++ger;
  }
  // Card lists hold at most 20 slots per nation.
  EXPECT_EQ(usa, 17);
  // Of the 43 kinds with a template, two grenades and the seven from 37 to 43 drop out, leaving
  // 34, or 17 each.
  EXPECT_EQ(ger, 17);
}

}  // namespace
