/*
 * Checks balance records against the limits the battle's arithmetic and unit classes rely on, and
 * reports what is wrong as a list of problems. FamilyOf sorts each kind into a family, and the
 * family decides which rules CheckProps applies on top of the plain field ranges. CheckTable runs
 * CheckProps on every record present and then CheckTableLinks for the rules that need a second
 * record. Problems are appended to the caller's list, so one pass gathers them all instead of
 * stopping at the first.
 */
#include "game/props_check.h"

#include "game/stat.h"

namespace game {

namespace {

// The bounds and the arithmetic behind each are in data/balance_domains.md.
// In short: every point the battle computes stays within 32767 of every
// other on each axis, so that squared distances fit 32 bits; every
// product of damages fits 32 bits; every turn is under a full circle.
constexpr int32_t MAX_FRAMES = 90000;  // an hour of battle at 25 frames a second

// Each entry ties a field's file name to its member pointer, so one loop in CheckProps covers them
// all. The names matter to the code as well: FightingMin looks up "width" and "muzzleVelocity" by
// text, and renaming either here without changing it there would silently drop the raised minimum.
// A new field also needs a larger array size.
constexpr std::array<FieldDomain, 25> DOMAINS = {{
    {"width", &Props::_width, 0, 200},
    {"hp", &Props::_hp, 0, 1000000},
    {"damage", &Props::_damage, 0, 100000},
    {"speed", &Props::_speed, 0, 1000},
    {"rotateSpeed", &Props::_rotateSpeed, 0, 36000},
    {"minRange", &Props::_minRange, 0, 20000},
    {"maxRange", &Props::_maxRange, 0, 20000},
    {"attackCoolFrame", &Props::_attackCoolFrame, 0, MAX_FRAMES},
    {"attackStartFrame", &Props::_attackStartFrame, 0, MAX_FRAMES},
    {"multiFireCoolFrame", &Props::_multiFireCoolFrame, 0, MAX_FRAMES},
    {"multiFireSize", &Props::_multiFireSize, 0, 1000},
    {"destroyDelayFrame", &Props::_destroyDelayFrame, 0, MAX_FRAMES},
    {"radius", &Props::_radius, 0, 10000},
    {"coin", &Props::_coin, 0, 100000},
    {"weight", &Props::_weight, 0, 1000000},
    {"firePosX", &Props::_firePosX, -5000, 5000},
    {"firePosY", &Props::_firePosY, -5000, 5000},
    {"firePosHeight", &Props::_firePosHeight, 0, 10000},
    {"muzzleVelocity", &Props::_muzzleVelocity, 0, 10000},
    {"scatter", &Props::_scatter, 0, 10000},
    {"accuracy", &Props::_accuracy, 0, 100},
    {"arm2count", &Props::_arm2count, 0, 1000},
    {"criticalRatio", &Props::_criticalRatio, 0, 100},
    {"criticalDamage", &Props::_criticalDamage, 0, 1000},
    {"gem", &Props::_gem, 0, 1000000},
}};

std::string Name(UID uid) { return ToString(uid); }

void Add(std::vector<PropsProblem>& problems, UID uid, const char* field, std::string message) {
  problems.push_back({uid, field, std::move(message)});
}

// The lower bound a fighting kind's field needs beyond its domain: a body
// for the grid and the contacts, and a flight speed that flight times can
// be divided by.
int32_t FightingMin(const FieldDomain& d) {
  const std::string_view name = d.name;
  if (name == "width" || name == "muzzleVelocity") return 1;
  return d.min;
}

}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators points at a
// newly added kind. Until it is listed here, such a kind falls through to NONE: it gets the plain
// range checks but no class rules, and a fighting unit that deploys it is reported.
FAMILY FamilyOf(UID uid) {
  switch (uid) {
    case UID::U_Rifle: case UID::U_SMG: case UID::U_Bar:
    case UID::G_Rifle: case UID::G_SMG: case UID::G_StG44:
      return FAMILY::GRENADE_SOLDIER;
    case UID::U_MG: case UID::U_Sniper: case UID::U_AT: case UID::G_MG: case UID::G_Sniper:
    case UID::G_AT: case UID::U_Jeep: case UID::G_StugIII: case UID::G_Pak40:
    case UID::U_HalfTrack: case UID::G_Hanomag:
    case UID::U_GreyHound: case UID::U_Wolverine: case UID::U_Sherman: case UID::U_FireFly:
    case UID::U_Pershing: case UID::G_Sdkfz222: case UID::G_Puma: case UID::G_PanzerIV:
    case UID::G_Panther: case UID::G_Tiger:
      return FAMILY::DIRECT;
    case UID::U_Grenade: case UID::G_Grenade: case UID::U_Mortar:
      return FAMILY::INDIRECT;
    case UID::U_Calliope: case UID::U_Priest: case UID::G_StrumTiger: case UID::G_Wespe:
    case UID::U_GMC: case UID::G_Sig33:
      return FAMILY::INDIRECT_BURST;
    case UID::GunProjectile: case UID::CannonProjectile: case UID::RocketProjectile:
      return FAMILY::PROJECTILE;
    case UID::CannonBallistic: case UID::U_GrenadeShell: case UID::G_GrenadeShell:
    case UID::MortarShell:
      return FAMILY::SHELL;
    case UID::None: case UID::Obstacle: case UID::Size:
      break;
  }
  return FAMILY::NONE;
}

bool IsFighting(FAMILY f) {
  return f == FAMILY::GRENADE_SOLDIER || f == FAMILY::DIRECT || f == FAMILY::INDIRECT ||
         f == FAMILY::INDIRECT_BURST;
}

bool IsFlight(FAMILY f) { return f == FAMILY::PROJECTILE || f == FAMILY::SHELL; }

std::span<const FieldDomain> FieldDomains() { return DOMAINS; }

std::string PropsProblem::Text() const { return field.empty() ? message : Name(uid) + ": " + message; }

std::string ProblemSummary(const std::vector<PropsProblem>& problems) {
  if (problems.empty()) return "";
  std::string line = problems.front().Text();
  const size_t more = problems.size() - 1;
  if (more == 1) line += " (and 1 more problem)";
  if (more > 1) line += " (and " + std::to_string(more) + " more problems)";
  return line;
}

// One record can add several problems. The two range messages differ: an accuracy of -1 gives
// "accuracy must be at least 0, not -1", while 101 gives "accuracy must lie in 0..100, not 101".
void CheckProps(const Props& p, std::vector<PropsProblem>& problems) {
  const FAMILY family = FamilyOf(p._uid);
  const bool fighting = IsFighting(family);
  for (const FieldDomain& d : DOMAINS) {
    const int32_t value = p.*d.member;
    // A width of 0 passes for a projectile kind, but a rifleman with the same value is told it
    // must be at least 1.
    const int32_t min = fighting ? FightingMin(d) : d.min;
    if (value < min) {
      Add(problems, p._uid, d.name,
          std::string(d.name) + " must be at least " + std::to_string(min) + ", not " + std::to_string(value));
    } else if (value > d.max) {
      Add(problems, p._uid, d.name,
          std::string(d.name) + " must lie in " + std::to_string(min) + ".." + std::to_string(d.max) + ", not " +
              std::to_string(value));
    }
  }
  if (fighting) {
    // The firing class fills a flight record of its own type, and the created unit casts to that
    // type, so the two must match. U_Mortar needs a SHELL kind; U_MG deploying MortarShell is
    // reported, and so is a deploy of None, whose family is NONE.
    const bool lobs = family == FAMILY::INDIRECT || family == FAMILY::INDIRECT_BURST;
    const FAMILY wanted = lobs ? FAMILY::SHELL : FAMILY::PROJECTILE;
    if (FamilyOf(p._deploy) != wanted) {
      Add(problems, p._uid, "deploy",
          std::string("deploy must name a ") + (lobs ? "shell" : "projectile") + " kind, not '" + Name(p._deploy) +
              "'");
    }
  }
  // Compared by UID because the family would be too wide: U_Mortar is INDIRECT too, but is no
  // grenade.
  if (family == FAMILY::GRENADE_SOLDIER && p._arm2uid != UID::U_Grenade && p._arm2uid != UID::G_Grenade) {
    Add(problems, p._uid, "arm2uid",
        "arm2uid must name the grenade record U_Grenade or G_Grenade, not '" + Name(p._arm2uid) + "'");
  }
  // A physical flight would enter its side's list and never leave it: its
  // end is not announced, so the battle would count it as a survivor.
  if (IsFlight(family) && p._physics) {
    Add(problems, p._uid, "physics", "a projectile or shell kind needs physics 0");
  }
}

void CheckTableLinks(const PropsTable& table, bool complete, std::vector<PropsProblem>& problems) {
  for (const Props* p : table) {
    if (p == nullptr || FamilyOf(p->_uid) != FAMILY::GRENADE_SOLDIER) continue;
    const auto slot = static_cast<size_t>(p->_arm2uid);
    // _arm2uid comes from the table's data, so it is bounds-checked before it serves as an index.
    // A grenade that is out of range or has no record is passed over here: CheckProps reports a
    // wrong kind, and the completeness loop below reports an absent record.
    const Props* grenade = slot < table.size() ? table[slot] : nullptr;
    if (grenade == nullptr) continue;
    // The grenade's own record is held to the same rule by CheckProps, so one bad grenade can show
    // up under its own kind and again under each soldier that carries it.
    if (FamilyOf(grenade->_deploy) != FAMILY::SHELL || grenade->_muzzleVelocity < 1) {
      Add(problems, p->_uid, "arm2uid",
          "its grenade " + Name(grenade->_uid) + " must deploy a shell kind with a positive muzzleVelocity");
    }
  }
  if (!complete) return;
  // Starts at 1 to skip None. The upper end is tied to MortarShell, so a kind added after it in
  // the enum would not be required. The empty field name makes Text print the message without a
  // kind in front.
  for (int v = 1; v <= static_cast<int>(UID::MortarShell); ++v) {
    if (table[static_cast<size_t>(v)] == nullptr) {
      Add(problems, static_cast<UID>(v), "", "the table has no record for " + Name(static_cast<UID>(v)));
    }
  }
}

std::vector<PropsProblem> CheckTable(const PropsTable& table, bool complete) {
  std::vector<PropsProblem> problems;
  for (const Props* p : table) {
    if (p != nullptr) CheckProps(*p, problems);
  }
  CheckTableLinks(table, complete, problems);
  return problems;
}

// Borrows the pointers without copying the records, so the result is good only while Stat keeps
// those records. Kinds without a record come out as nullptr, which the checks expect.
PropsTable LoadedTable() {
  PropsTable table{};
  for (size_t i = 0; i < table.size(); ++i) table[i] = Stat::_stats[i].get();
  return table;
}

std::vector<PropsProblem> CheckLoadedTable(bool complete) { return CheckTable(LoadedTable(), complete); }

}  // namespace game
