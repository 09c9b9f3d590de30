#pragma once
// The values a balance table may hold: one domain per field, wide enough for
// any sane design and narrow enough that no arithmetic of the battle can
// overflow, divide by zero or break a precondition with them, plus the rules
// a record must meet for the class its kind becomes. Every loader that runs
// battles and the table check of the tools apply these same rules; where the
// bounds come from is written down in data/balance_domains.md.
//
// Design rules (prices, tier limits, flags written as 2, units that cannot
// hurt anybody) are not here: a table that breaks them still plays, and the
// tools only warn about them.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/enums.h"
#include "game/props.h"

namespace game {

// What the battle makes of a kind, as far as the rules of its record go:
// who fires projectiles, who lobs single shells, who fires bursts of shells,
// and the kinds that are fired.
enum class FAMILY { NONE, GRENADE_SOLDIER, DIRECT, INDIRECT, INDIRECT_BURST, PROJECTILE, SHELL };

FAMILY FamilyOf(UID uid);
// Soldiers, guns and vehicles: the kinds that are deployed and fight.
bool IsFighting(FAMILY family);
// Projectiles and shells.
bool IsFlight(FAMILY family);

// The range every record of any kind may hold in one integer field. The two
// flags have none: the loader reads 1 as true and anything else as false.
struct FieldDomain {
  const char* name;  // the field's name in the file record ("scatter")
  int32_t Props::*member;
  int32_t min;
  int32_t max;
};

// The domains in file order.
std::span<const FieldDomain> FieldDomains();

// One rule a record or a table breaks.
struct PropsProblem {
  UID uid = UID::None;  // the record at fault, or the kind a table lacks
  std::string field;    // the file field at fault; empty for a missing record
  std::string message;  // "scatter must lie in 0..10000, not 2000000000"

  // "U_Sherman: scatter must lie in ...", or the message alone for a
  // missing record ("the table has no record for MortarShell").
  std::string Text() const;
};

// Every field of props outside its domain (narrowed for the kind's class:
// fighting kinds need a body, and a flight speed for what they fire), and
// the rules of the class: the kind a fighting unit fires must be of the
// family its class launches, a soldier's second weapon must be a grenade
// record, and projectile and shell kinds must not be physical bodies.
void CheckProps(const Props& props, std::vector<PropsProblem>& problems);

// A table indexed by UID value; nullptr for a kind without a record.
using PropsTable = std::array<const Props*, UID_COUNT>;

// The rules between records: a soldier's grenade record must fire a shell
// kind, and with complete every kind the battle can create (UID 1 to
// MortarShell) must have a record. CheckProps is not repeated here.
void CheckTableLinks(const PropsTable& table, bool complete, std::vector<PropsProblem>& problems);

// One line for a list of problems: the first one's Text, and how many
// more there are ("... (and 3 more problems)"). Empty for no problems.
std::string ProblemSummary(const std::vector<PropsProblem>& problems);

// CheckProps of every record in UID order, then CheckTableLinks.
std::vector<PropsProblem> CheckTable(const PropsTable& table, bool complete);

// The table Stat holds now.
PropsTable LoadedTable();

// CheckTable of the loaded table. A battle may run only when it is empty;
// without complete, kinds without a record are allowed (the battle leaves
// them out and fires blanks for them).
std::vector<PropsProblem> CheckLoadedTable(bool complete);

}  // namespace game
