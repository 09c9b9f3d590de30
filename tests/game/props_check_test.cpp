/*
 * Tests the props checker from both sides: it must name the bad field in a damaged table, and
 * every table it accepts must survive real battles. The shipped bytes are loaded through Stat,
 * copied out as plain records, edited, and handed to CheckTable as an array of pointers indexed by
 * UID; the problems it returns are then searched by record and field. The battle test goes the
 * other way, generating tables at the limits, checking them, loading them and running GameLogic.
 * The loaded table and the game logic are static state shared by all tests, so each test loads
 * what it needs first.
 */
#include "game/props_check.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "game/game_logic.h"
#include "game/stat.h"
#include "game/unit_view.h"
#include "sim_fixture.h"

namespace game::testing {
namespace {

// Does not check that the file opened: a failed open yields an empty vector, so callers have to
// check what LoadData returns.
std::vector<uint8_t> ShippedBytes() {
  std::ifstream in(BS_ASSET_DIR "/Data/balance.bytes", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shipped records, by value, so that a case can edit one.
std::vector<Props> ShippedTable() {
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot stand
  // in a function that returns one. This call also replaces whatever table was loaded before.
  EXPECT_TRUE(Stat::LoadData(ShippedBytes()));
  std::vector<Props> table;
  for (const Props* p : LoadedTable()) {
    // A UID without a record is a null slot in the loaded table.
    if (p != nullptr) table.push_back(*p);
  }
  return table;
}

// The result points into records, so that vector must outlive the table and must not grow, shrink
// or be reordered while the table is in use. UIDs without a record stay null, and of two records
// with the same UID the later one wins.
PropsTable TableOf(const std::vector<Props>& records) {
  PropsTable table{};
  for (const Props& p : records) table[static_cast<size_t>(p._uid)] = &p;
  return table;
}

// Returns the first match, or null if there is none. The pointer is into problems and lives only
// as long as that vector.
const PropsProblem* FindProblem(const std::vector<PropsProblem>& problems, UID uid, const std::string& field) {
  for (const PropsProblem& p : problems) {
    if (p.uid == uid && p.field == field) return &p;
  }
  return nullptr;
}

// Gives an empty list a text of its own, so a test can compare against "no problems" and a failure
// prints the whole list.
std::string Dump(const std::vector<PropsProblem>& problems) {
  std::string out;
  for (const PropsProblem& p : problems) out += p.Text() + "\n";
  return out.empty() ? "no problems" : out;
}

TEST(PropsCheck, ShippedAndTestTablesAreValid) {
  ASSERT_TRUE(Stat::LoadData(ShippedBytes()));
  // The flag asks for a complete table, with missing kinds reported as problems.
  EXPECT_EQ(Dump(CheckLoadedTable(true)), "no problems");
  const std::vector<Props> standard = StandardTable();
  // The test table carries only some kinds, for instance no U_Jeep, so it is checked without the
  // demand for completeness.
  EXPECT_EQ(Dump(CheckTable(TableOf(standard), false)), "no problems");
}

// One damaged record: edit is applied to the shipped record of uid, and the checker must then
// report exactly message under field.
struct Hostile {
  const char* what;
  UID uid;
  std::function<void(Props&)> edit;
  const char* field;
  const char* message;
};

// Values that once got through to the battle, and their neighbours.
TEST(PropsCheck, HostileValuesAreNamedByRecordAndField) {
  // The wording depends on the side that was crossed: a value under the lower bound reads "must be
  // at least", one over the upper bound "must lie in". Damage -5 gives "at least 0" and 300000
  // gives "0..100000". The maxRange limit keeps squares within 32 bits: 20000 squared is
  // 400000000, while 50000 squared is 2500000000, past INT_MAX.
  const Hostile cases[] = {
      {"scatter past the random draw's range", UID::U_Calliope, [](Props& p) { p._scatter = 2000000000; },
       "scatter", "scatter must lie in 0..10000, not 2000000000"},
      {"most negative damage", UID::U_Sherman, [](Props& p) { p._damage = INT_MIN; }, "damage",
       "damage must be at least 0, not -2147483648"},
      {"damage that heals", UID::U_Rifle, [](Props& p) { p._damage = -5; }, "damage",
       "damage must be at least 0, not -5"},
      {"damage whose critical hit wraps", UID::G_Sniper, [](Props& p) { p._damage = 300000; }, "damage",
       "damage must lie in 0..100000, not 300000"},
      {"speed near the int limit", UID::U_Jeep, [](Props& p) { p._speed = INT_MAX - 10; }, "speed",
       "speed must lie in 0..1000, not 2147483637"},
      {"muzzle height near the int limit", UID::U_Mortar, [](Props& p) { p._firePosHeight = INT_MAX - 5; },
       "firePosHeight", "firePosHeight must lie in 0..10000, not 2147483642"},
      {"turret turning backwards", UID::G_Tiger, [](Props& p) { p._rotateSpeed = -40000; }, "rotateSpeed",
       "rotateSpeed must be at least 0, not -40000"},
      {"most negative splash", UID::G_Wespe, [](Props& p) { p._radius = INT_MIN; }, "radius",
       "radius must be at least 0, not -2147483648"},
      {"shell kind marked physical", UID::MortarShell, [](Props& p) { p._physics = true; }, "physics",
       "a projectile or shell kind needs physics 0"},
      {"projectile kind marked physical", UID::GunProjectile, [](Props& p) { p._physics = true; }, "physics",
       "a projectile or shell kind needs physics 0"},
      {"huge muzzle offset", UID::U_Sherman, [](Props& p) { p._firePosX = 2000000000; }, "firePosX",
       "firePosX must lie in -5000..5000, not 2000000000"},
      {"range whose square wraps", UID::U_Sniper, [](Props& p) { p._maxRange = 50000; }, "maxRange",
       "maxRange must lie in 0..20000, not 50000"},
      {"critical hit of a thousand times", UID::U_Bar, [](Props& p) { p._criticalDamage = 100000; },
       "criticalDamage", "criticalDamage must lie in 0..1000, not 100000"},
      {"fighting kind without a body", UID::U_MG, [](Props& p) { p._width = 0; }, "width",
       "width must be at least 1, not 0"},
      {"body wider than a cell", UID::G_Tiger, [](Props& p) { p._width = 250; }, "width",
       "width must lie in 1..200, not 250"},
      {"firing kind without a flight speed", UID::U_Sherman, [](Props& p) { p._muzzleVelocity = 0; },
       "muzzleVelocity", "muzzleVelocity must be at least 1, not 0"},
      {"burst without end", UID::U_Calliope, [](Props& p) { p._multiFireSize = -1; }, "multiFireSize",
       "multiFireSize must be at least 0, not -1"},
      {"negative cool-down", UID::U_MG, [](Props& p) { p._attackCoolFrame = -3; }, "attackCoolFrame",
       "attackCoolFrame must be at least 0, not -3"},
      {"accuracy over a hundred percent", UID::U_AT, [](Props& p) { p._accuracy = 101; }, "accuracy",
       "accuracy must lie in 0..100, not 101"},
      {"direct fire deploying a shell", UID::U_MG, [](Props& p) { p._deploy = UID::MortarShell; }, "deploy",
       "deploy must name a projectile kind, not 'MortarShell'"},
      {"artillery deploying nothing", UID::U_Priest, [](Props& p) { p._deploy = UID::None; }, "deploy",
       "deploy must name a shell kind, not 'None'"},
      {"rifleman throwing a tank", UID::U_Rifle, [](Props& p) { p._arm2uid = UID::U_Sherman; }, "arm2uid",
       "arm2uid must name the grenade record U_Grenade or G_Grenade, not 'U_Sherman'"},
      {"grenade that throws nothing", UID::G_Grenade, [](Props& p) { p._muzzleVelocity = 0; }, "muzzleVelocity",
       "muzzleVelocity must be at least 1, not 0"},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so that one case's damage cannot show up in the next.
    std::vector<Props> records = ShippedTable();
    for (Props& p : records) {
      if (p._uid == c.uid) c.edit(p);
    }
    const std::vector<PropsProblem> problems = CheckTable(TableOf(records), true);
    const PropsProblem* found = FindProblem(problems, c.uid, c.field);
    // Has to be an ASSERT, since the lines below dereference found. An edit may cause further
    // problems; only the expected one is looked up.
    ASSERT_NE(found, nullptr) << Dump(problems);
    EXPECT_EQ(found->message, c.message);
    EXPECT_EQ(found->Text(), ToString(c.uid) + ": " + c.message);
  }
}

// Sets one field at a time to its two bounds and to the values one step outside them, on a record
// that is otherwise as shipped.
TEST(PropsCheck, EachDomainHoldsItsBoundsAndRefusesTheirNeighbours) {
  const std::vector<Props> shipped = ShippedTable();
  // A fighting kind and a shell kind: the two sets of lower bounds.
  for (UID uid : {UID::U_Sherman, UID::CannonBallistic}) {
    const bool fighting = IsFighting(FamilyOf(uid));
    Props base;
    for (const Props& p : shipped) {
      if (p._uid == uid) base = p;
    }
    for (const FieldDomain& d : FieldDomains()) {
      SCOPED_TRACE(ToString(uid) + " " + d.name);
      const std::string field = d.name;
      // Fighting kinds need a body and a flight speed, so these two fields start at 1 for them
      // whatever the domain's own minimum says.
      const int32_t min = fighting && (field == "width" || field == "muzzleVelocity") ? 1 : d.min;
      // For the width of U_Sherman this gives 1 and 200 accepted, 0 and 201 refused. The outer
      // values are computed in int, so a domain must not reach the int limits.
      const std::pair<int32_t, bool> values[] = {{min, true}, {d.max, true}, {min - 1, false}, {d.max + 1, false}};
      for (auto [value, ok] : values) {
        Props p = base;
        p.*d.member = value;
        std::vector<PropsProblem> problems;
        CheckProps(p, problems);
        // Looks at problems of this field only; complaints about other fields do not decide the
        // case.
        EXPECT_EQ(FindProblem(problems, uid, field) == nullptr, ok) << value << ": " << Dump(problems);
      }
    }
  }
}

TEST(PropsCheck, MissingKindsCountOnlyForACompleteTable) {
  std::vector<Props> records = ShippedTable();
  // Must come before TableOf: erasing shifts the remaining records and would leave earlier
  // pointers at the wrong ones.
  std::erase_if(records, [](const Props& p) { return p._uid == UID::MortarShell || p._uid == UID::U_Jeep; });
  EXPECT_EQ(Dump(CheckTable(TableOf(records), false)), "no problems");
  const std::vector<PropsProblem> problems = CheckTable(TableOf(records), true);
  ASSERT_EQ(problems.size(), 2u) << Dump(problems);
  // Missing kinds are expected in this order, although the erase above names MortarShell first.
  EXPECT_EQ(problems[0].Text(), "the table has no record for U_Jeep");
  EXPECT_EQ(problems[1].Text(), "the table has no record for MortarShell");
  // The summary shows the first problem and counts the rest, so two problems read as "1 more". An
  // empty list gives an empty string.
  EXPECT_EQ(ProblemSummary(problems), "the table has no record for U_Jeep (and 1 more problem)");
  EXPECT_EQ(ProblemSummary({}), "");
}

// A view that checks what a hit reports: never a heal, never more than the
// unit had, never below zero.
class HitCheckingView final : public IUnitView {
 public:
  void OnInit(BaseUnit*, const d2::Vector&, int, int) override {}
  void OnMove(const d2::Vector&, int) override {}
  void OnStop(const d2::Vector&) override {}
  void OnRotate(int, int) override {}
  void OnAttack(int, int, int, int) override {}
  void OnDie(ATTACK_TYPE) override {}
  void OnDestroyUnit() override {}
  void OnExplode(BaseUnit*, const d2::Vector&, int) override {}
  void OnSetState(STATE) override {}
  void OnHit(int hp, int curHp, int damage, bool) override {
    EXPECT_GE(damage, 0);
    EXPECT_GE(curHp, 0);
    EXPECT_LE(curHp, hp);
  }
};

// Hands the same view to every unit. That works because the view keeps no state of its own; the
// factory owns it, so units must not delete it.
class HitCheckingFactory final : public IUnitViewFactory {
 public:
  IUnitView* OnCreate(UID) override { return &_view; }

 private:
  HitCheckingView _view;
};

// A table whose every value is drawn from its domain: its bounds, the
// bounds of the kind's class, or a value in between; enumerations and
// links drawn from what the class rules allow.
std::vector<Props> EdgeTable(std::mt19937& rng, int mode) {
  const UID shells[] = {UID::CannonBallistic, UID::U_GrenadeShell, UID::G_GrenadeShell, UID::MortarShell};
  const UID projectiles[] = {UID::GunProjectile, UID::CannonProjectile, UID::RocketProjectile};
  std::vector<Props> table;
  // Covers each UID value from 1 up to MortarShell, which lets the table pass the completeness
  // check. A kind added after MortarShell needs a new upper end here.
  for (int v = 1; v <= static_cast<int>(UID::MortarShell); ++v) {
    const UID uid = static_cast<UID>(v);
    const FAMILY family = FamilyOf(uid);
    Props p;
    p._uid = uid;
    p._nation = NationOf(uid);
    p._type = static_cast<UNIT_TYPE>(rng() % UNIT_TYPE_COUNT);
    p._attackType = static_cast<ATTACK_TYPE>(rng() % ATTACK_TYPE_COUNT);
    p._tier = TIER::S;
    for (const FieldDomain& d : FieldDomains()) {
      const std::string field = d.name;
      const int32_t min = IsFighting(family) && (field == "width" || field == "muzzleVelocity") ? 1 : d.min;
      // mode 0: every field at its top; 1: at its bottom; else a mix.
      // At the top every unit would wait an hour for its first shot; mode 0
      // fires as fast as it can instead.
      const bool rhythm = field == "attackCoolFrame" || field == "attackStartFrame" || field == "multiFireCoolFrame";
      // A pick of 0 means the lower bound, 1 the upper bound and 2 the value in between.
      const unsigned pick = mode == 0 ? (rhythm ? 0 : 1) : mode == 1 ? 0 : rng() % 3;
      // The + 1 makes the upper bound reachable: for -5000..5000 the remainder is taken by 10001,
      // giving 0..10000 above the minimum. The draw is made even when pick ignores it, so changing
      // that would shift all later random values.
      const int32_t between = min + static_cast<int32_t>(rng() % (static_cast<uint32_t>(d.max - min) + 1));
      p.*d.member = pick == 0 ? min : pick == 1 ? d.max : between;
    }
    // A band that no target can ever enter is allowed, but tells nothing.
    if (mode != 1 && p._minRange > 2000) p._minRange = static_cast<int32_t>(rng() % 2000);
    p._turret = rng() % 2 == 0;
    // The checker refuses physics on projectile and shell kinds.
    p._physics = IsFighting(family);
    // Indirect fire must deploy a shell and direct fire a projectile; the divisors 4 and 3 are the
    // lengths of the arrays above.
    if (family == FAMILY::INDIRECT || family == FAMILY::INDIRECT_BURST) p._deploy = shells[rng() % 4];
    if (family == FAMILY::DIRECT || family == FAMILY::GRENADE_SOLDIER) p._deploy = projectiles[rng() % 3];
    if (family == FAMILY::GRENADE_SOLDIER) p._arm2uid = p._nation == NATION::USA ? UID::U_Grenade : UID::G_Grenade;
    table.push_back(p);
  }
  return table;
}

// Battles over tables at the edges of every domain run to their end or
// their frame limit without overflow (the sanitizer build checks every
// signed operation), a precondition failure or an exception, and the side
// lists hold only the fighting units that still stand.
TEST(PropsCheck, BattlesAtTheDomainEdgesRunClean) {
  // One generator with a fixed seed serves all modes, so a table depends on those drawn before it.
  // Running a single mode alone would give it a different table.
  std::mt19937 rng(20261223);
  for (int mode = 0; mode < 16; ++mode) {
    SCOPED_TRACE("table " + std::to_string(mode));
    const std::vector<Props> table = EdgeTable(rng, mode);
    // Checked before loading, so a battle that fails below points to values the checker lets
    // through.
    ASSERT_EQ(Dump(CheckTable(TableOf(table), true)), "no problems");
    LoadTable(table);
    HitCheckingFactory views;
    GameLogic::Init(&views, mode);
    // One of every fighting kind a side, from the field's corners to the
    // centre line; UP mirrored as the match rules place it.
    int i = 0;
    for (const Props& p : table) {
      if (!IsFighting(FamilyOf(p._uid))) continue;
      // The remainders scatter the units while keeping them in bounds: x stays in -2600..2600 and
      // y in -4000..-101. For i = 4, 6932 % 5201 = 1731 gives x = -869, and 3908 % 3900 = 8 gives
      // y = -3992. As y is always negative, the mirrored UP units always start on the other half.
      const int x = -2600 + (i * 1733) % 5201;
      const int y = -4000 + (i * 977) % 3900;
      GameLogic::EnqueueCreateUnit(p._uid, SIDE::DOWN, Stat::Get(p._uid), d2::Vector(x, y));
      GameLogic::EnqueueCreateUnit(p._uid, SIDE::UP, Stat::Get(p._uid), d2::Vector(-x, -y));
      ++i;
    }
    // The queued units must be created before the loop, which ends at once if either side counts
    // none.
    GameLogic::ProcessCreateUnitReqs();
    GameLogic::Start();
    while (GameLogic::Frame() < 750 && GameLogic::GetUnitCount(SIDE::UP) > 0 &&
           GameLogic::GetUnitCount(SIDE::DOWN) > 0) {
      ASSERT_NO_THROW(GameLogic::Update()) << "frame " << GameLogic::Frame();
    }
    for (SIDE side : {SIDE::UP, SIDE::DOWN}) {
      for (const BaseUnit* unit : GameLogic::GetUnitList(side)) {
        EXPECT_TRUE(IsFighting(FamilyOf(unit->Uid()))) << ToString(unit->Uid());
        // CurHp may be 0 only for a unit whose full Hp is 0 too.
        EXPECT_TRUE(unit->CurHp() > 0 || unit->Hp() == 0) << unit->CurHp();
        EXPECT_NE(unit->State(), STATE::DESTROY);
      }
    }
  }
  // The game logic is static and outlives this test, so it is left without the loop's view
  // factory, which is local to each round.
  GameLogic::Init(nullptr, 0);
}

}  // namespace
}  // namespace game::testing
