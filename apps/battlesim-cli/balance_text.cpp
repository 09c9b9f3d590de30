/*
 * Converts the balance table between its tab-separated source, its binary form and a list of
 * records, and checks such a list against the game's rules. FIELDS ties each column name to a
 * member of Stat, and the parser, the writer and the cell check all run through it. The two
 * readers give each record a where text, which the checks put in front of their messages. Both
 * readers return what they could read along with the problems, so a caller has to test the problem
 * list. FormatBalanceTsv writes cells as they are, so TextCellProblems belongs before it when the
 * text must read back the same.
 */
#include "balance_text.h"

#include <algorithm>
#include <array>
#include <map>

#include "cli_io.h"
#include "game/enums.h"
#include "game/props_check.h"
#include "setup/stage_file.h"

namespace cli {

namespace {

using game::UID;
using game::stat::Stat;

// Exactly one of text and number is set, and the code tells the two sorts of column apart by
// testing text for null.
struct Field {
  const char* name;
  std::string Stat::*text;
  int32_t Stat::*number;
};

// The order here is the order in which FormatBalanceTsv writes the columns. The array size is
// written out, so it has to change with the list: with too few entries the rest would be filled
// with null names.
constexpr std::array<Field, 33> FIELDS = {{
    {"uid", &Stat::uid, nullptr},
    {"type", &Stat::type, nullptr},
    {"attackType", &Stat::attackType, nullptr},
    {"width", nullptr, &Stat::width},
    {"hp", nullptr, &Stat::hp},
    {"damage", nullptr, &Stat::damage},
    {"speed", nullptr, &Stat::speed},
    {"rotateSpeed", nullptr, &Stat::rotateSpeed},
    {"minRange", nullptr, &Stat::minRange},
    {"maxRange", nullptr, &Stat::maxRange},
    {"attackCoolFrame", nullptr, &Stat::attackCoolFrame},
    {"attackStartFrame", nullptr, &Stat::attackStartFrame},
    {"multiFireCoolFrame", nullptr, &Stat::multiFireCoolFrame},
    {"multiFireSize", nullptr, &Stat::multiFireSize},
    {"destroyDelayFrame", nullptr, &Stat::destroyDelayFrame},
    {"radius", nullptr, &Stat::radius},
    {"coin", nullptr, &Stat::coin},
    {"weight", nullptr, &Stat::weight},
    {"firePosX", nullptr, &Stat::firePosX},
    {"firePosY", nullptr, &Stat::firePosY},
    {"firePosHeight", nullptr, &Stat::firePosHeight},
    {"muzzleVelocity", nullptr, &Stat::muzzleVelocity},
    {"scatter", nullptr, &Stat::scatter},
    {"accuracy", nullptr, &Stat::accuracy},
    {"turret", nullptr, &Stat::turret},
    {"physics", nullptr, &Stat::physics},
    {"deploy", &Stat::deploy, nullptr},
    {"arm2uid", &Stat::arm2uid, nullptr},
    {"arm2count", nullptr, &Stat::arm2count},
    {"tier", &Stat::tier, nullptr},
    {"criticalRatio", nullptr, &Stat::criticalRatio},
    {"criticalDamage", nullptr, &Stat::criticalDamage},
    {"gem", nullptr, &Stat::gem},
}};

// Built at compile time with static storage, so the span that BalanceFieldNames returns stays
// valid for the whole run.
constexpr std::array<const char*, 33> NAMES = [] {
  std::array<const char*, 33> names{};
  for (size_t i = 0; i < FIELDS.size(); ++i) names[i] = FIELDS[i].name;
  return names;
}();

std::string Trim(const std::string& s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// The cells as written, blanks included: names must not carry blanks that
// a trim would drop (unpack refuses them too), numbers may.
std::vector<std::string> SplitTabs(const std::string& line) {
  // A line with n tabs gives n + 1 cells, empty ones included: "a", tab, tab, "b" gives three.
  // ParseBalanceTsv counts cells by the same rule before it splits.
  std::vector<std::string> cells;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return cells;
}

using game::FAMILY;
using game::FamilyOf;
using game::IsFighting;

}  // namespace

std::span<const char* const> BalanceFieldNames() { return NAMES; }

std::vector<BalanceRecord> ParseBalanceTsv(const std::string& path, const std::string& text,
                                           ProblemList& problems) {
  std::vector<BalanceRecord> records;
  // Lets the columns stand in any order: if the header's third cell is "hp", columns[2] is 4, the
  // place of hp in FIELDS.
  std::vector<int> columns;  // field index of each header column
  bool haveHeader = false;
  int lineNo = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // Steps past the line break. After a last line without one, pos lies beyond the size and the
    // loop ends.
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = Trim(line);
    // The trimmed copy serves only this test. Cells are cut from the untrimmed line, so that
    // blanks around a name can still be found.
    if (trimmed.empty() || trimmed[0] == '#') continue;
    // Counted before splitting: one line of millions of tabs must cost one
    // problem, not millions of cells.
    const size_t cellCount = static_cast<size_t>(std::count(line.begin(), line.end(), '\t')) + 1;
    // The limit is twice the field count, 66 cells. A header with a few extra columns still gets a
    // message for each wrong name, while a far longer one gets a single message.
    if (!haveHeader && cellCount > 2 * FIELDS.size()) {
      problems.Add(AtLine(path, lineNo, "header: " + std::to_string(cellCount) + " fields; a record has " +
                                                  std::to_string(FIELDS.size())));
      return records;
    }
    // An accepted header has each field once, so columns.size() is 33 here. The test also keeps
    // columns[c] in range further down.
    if (haveHeader && cellCount != columns.size()) {
      problems.Add(AtLine(path, lineNo, "expected " + std::to_string(columns.size()) +
                                                  " tab-separated fields, found " + std::to_string(cellCount)));
      continue;
    }
    std::vector<std::string> cells = SplitTabs(line);
    if (!haveHeader) {
      // Header names may be padded with blanks, unlike the text cells of a record.
      for (std::string& cell : cells) cell = Trim(cell);
      haveHeader = true;
      std::vector<int> seen(FIELDS.size(), 0);
      bool ok = true;
      for (const std::string& cell : cells) {
        int index = -1;
        for (size_t i = 0; i < FIELDS.size(); ++i) {
          if (cell == FIELDS[i].name) index = static_cast<int>(i);
        }
        // This has to come before the use of seen, since -1 is no index. The -1 still goes into
        // columns, but ok is then false and the function returns before columns is read.
        if (index < 0) {
          problems.Add(AtLine(path, lineNo, "header: unknown field " + Quoted(cell)));
          ok = false;
        } else if (seen[index]++ > 0) {
          problems.Add(AtLine(path, lineNo, "header: field '" + cell + "' appears twice"));
          ok = false;
        }
        columns.push_back(index);
      }
      // Fields that no header cell named, so that one run lists the unknown, repeated and missing
      // ones together.
      for (size_t i = 0; i < FIELDS.size(); ++i) {
        if (seen[i] == 0) {
          problems.Add(AtLine(path, lineNo, std::string("header: field '") + FIELDS[i].name + "' is missing"));
          ok = false;
        }
      }
      // Without a sound header no cell can be matched to a field, so the record lines are not
      // looked at.
      if (!ok) return records;
      continue;
    }
    BalanceRecord record;
    record.where = path + ":" + std::to_string(lineNo);
    bool ok = true;
    for (size_t c = 0; c < cells.size(); ++c) {
      const Field& field = FIELDS[static_cast<size_t>(columns[c])];
      if (field.text) {
        // The cell is compared with its trimmed form and not replaced by it, so that a stray blank
        // is reported and does not silently change a name.
        if (Trim(cells[c]) != cells[c]) {
          problems.Add(AtLine(path, lineNo, std::string(field.name) + " " + Quoted(cells[c]) +
                                                      " has a leading or trailing blank"));
          ok = false;
        }
        record.stat.*field.text = cells[c];
      } else if (const std::string number = Trim(cells[c]); !ParseInt32(number, record.stat.*field.number)) {
        // Numbers are trimmed before parsing, so " 12" reads as 12. An empty cell is handed to
        // ParseInt32 like any other text.
        problems.Add(AtLine(path, lineNo, std::string(field.name) + ": " + NotInt32(number)));
        ok = false;
      }
    }
    // The cells after a bad one are still checked, so all problems of a line are listed, but a
    // record with any problem is dropped.
    if (ok) records.push_back(std::move(record));
  }
  if (!haveHeader) problems.Add(path + ": no header line naming the fields");
  return records;
}

std::vector<BalanceRecord> ReadBalanceBytes(const std::string& path, std::span<const uint8_t> bytes,
                                            ProblemList& problems) {
  std::vector<BalanceRecord> records;
  game::ByteReader reader(bytes);
  try {
    // The count comes from the file, so no memory is reserved for it. If it is too large, the loop
    // stops at the first record that cannot be read.
    const int32_t count = reader.ReadInt32();
    if (count < 0) {
      problems.Add(AtByte(path, 0, "record count " + std::to_string(count) + " is negative"));
      return records;
    }
    for (int32_t i = 0; i < count; ++i) {
      BalanceRecord record;
      // Taken before Unpack moves the reader, so that messages give the start of the record and
      // not the place where reading failed.
      const size_t at = reader.Offset();
      record.where = path + ": byte " + std::to_string(at);
      // The inner try exists to name the record in the message. Reading stops there because the
      // start of the next record is unknown.
      try {
        record.stat.Unpack(reader);
      } catch (const game::DataError& e) {
        problems.Add(path + ": record " + std::to_string(i) + " at byte " + std::to_string(at) + ": " +
                           e.what());
        return records;
      }
      records.push_back(std::move(record));
    }
  } catch (const game::DataError& e) {
    problems.Add(path + ": " + e.what());
    return records;
  }
  // All counted records were read by now and are returned in spite of this problem.
  if (reader.Remaining() > 0) {
    problems.Add(AtByte(path, reader.Offset(), std::to_string(reader.Remaining()) +
                                                         " bytes after the last record"));
  }
  return records;
}

std::vector<std::string> TextCellProblems(const std::vector<BalanceRecord>& records) {
  std::vector<std::string> problems;
  for (const BalanceRecord& r : records) {
    for (const Field& f : FIELDS) {
      if (!f.text) continue;
      const std::string& v = r.stat.*f.text;
      // Only the first reason that fits is given for a cell. Tabs are caught by the first test, so
      // the blank test needs to look for spaces only.
      const char* why = nullptr;
      if (v.find_first_of("\t\r\n") != std::string::npos) {
        why = "holds a tab or a line break";
      } else if (!v.empty() && (v.front() == ' ' || v.back() == ' ')) {
        why = "starts or ends with a blank";
      } else if (!v.empty() && v.front() == '#') {
        why = "starts with '#', which the text source reads as a comment";
      }
      if (why) problems.push_back(r.where + ": field '" + f.name + "' " + Quoted(v) + " " + why);
    }
  }
  return problems;
}

std::string FormatBalanceTsv(const game::stat::Stats& stats, const std::vector<std::string>& comments) {
  std::string out;
  // Each comment must be a single line, since text after a line break inside it would have no "# "
  // and would be read as header or record.
  for (const std::string& c : comments) out += "# " + c + "\n";
  for (size_t i = 0; i < FIELDS.size(); ++i) {
    out += FIELDS[i].name;
    // A tab between fields and a line break after the last one, so no line ends in an empty extra
    // cell.
    out += i + 1 < FIELDS.size() ? '\t' : '\n';
  }
  for (const Stat& s : stats.stats) {
    for (size_t i = 0; i < FIELDS.size(); ++i) {
      out += FIELDS[i].text ? s.*FIELDS[i].text : std::to_string(s.*FIELDS[i].number);
      out += i + 1 < FIELDS.size() ? '\t' : '\n';
    }
  }
  return out;
}

// Keeps the order and any repeated kinds, but drops the where texts, so no problem can be traced
// to its source afterwards.
game::stat::Stats ToStats(const std::vector<BalanceRecord>& records) {
  game::stat::Stats stats;
  for (const BalanceRecord& r : records) stats.stats.push_back(r.stat);
  return stats;
}

void CheckBalanceRules(const std::vector<BalanceRecord>& records, ProblemList& problems,
                       bool designRules) {
  // The record of each kind that the loader would keep, for the cross-record rules.
  std::map<UID, const BalanceRecord*> byUid;
  std::vector<game::Props> loaded;
  loaded.reserve(records.size());
  std::vector<game::PropsProblem> found;
  for (const BalanceRecord& r : records) {
    const Stat& s = r.stat;
    auto fail = [&](const std::string& message) { problems.Add(r.where + ": " + s.uid + ": " + message); };
    UID uid = UID::None;
    game::UNIT_TYPE type{};
    game::ATTACK_TYPE attackType{};
    game::TIER tier{};
    bool loads = true;
    // Without a kind there is no key for the maps below, so the record is left at once. The
    // failures that follow only clear loads, so that the rest of the names are still checked.
    if (!game::TryParse(s.uid, uid) || uid == UID::Size) {
      problems.Add(r.where + ": uid " + Quoted(s.uid) + " is not a kind; the loader skips the record");
      continue;
    }
    if (!game::TryParse(s.type, type)) {
      fail("type " + Quoted(s.type) + " is not one of H L M B A E; the loader skips the record");
      loads = false;
    }
    if (!game::TryParse(s.attackType, attackType)) {
      fail("attackType " + Quoted(s.attackType) + " is not one of N G C E F D S; the loader skips the record");
      loads = false;
    }
    if (!game::TryParse(s.tier, tier)) {
      fail("tier " + Quoted(s.tier) + " is not one of N S V E; the loader skips the record");
      loads = false;
    }
    UID deploy = UID::None;
    UID arm2 = UID::None;
    // A bad deploy or arm2uid leaves loads true, because the record would still load, with None in
    // that place.
    if (!game::TryParse(s.deploy, deploy)) fail("deploy " + Quoted(s.deploy) + " is not a kind; it would load as None");
    if (!game::TryParse(s.arm2uid, arm2)) fail("arm2uid " + Quoted(s.arm2uid) + " is not a kind; it would load as None");
    if (designRules && s.turret != 0 && s.turret != 1) {
      fail("turret must be 0 or 1, not " + std::to_string(s.turret));
    }
    if (designRules && s.physics != 0 && s.physics != 1) {
      fail("physics must be 0 or 1, not " + std::to_string(s.physics));
    }
    if (!loads) continue;
    // Looked up before the entry is replaced, so that the message stands at the later record and
    // names the earlier one.
    if (auto it = byUid.find(uid); designRules && it != byUid.end()) {
      fail("repeats the record at " + it->second->where + "; the later one replaces it");
    }
    // The last record of a kind wins, as the message above says.
    byUid[uid] = &r;

    // What a battle cannot take, as every loader that runs battles checks it.
    game::Props& props = loaded.emplace_back();
    s.ToProps(props);
    // The same vector serves each record in turn, so what the previous one left has to go.
    found.clear();
    game::CheckProps(props, found);
    for (const game::PropsProblem& p : found) fail(p.message);
    if (!designRules) continue;

    const FAMILY family = FamilyOf(uid);
    auto atLeast = [&](const char* field, int32_t value, int32_t min) {
      if (value < min) fail(std::string(field) + " must be at least " + std::to_string(min) + ", not " + std::to_string(value));
    };
    auto within = [&](const char* field, int32_t value, int32_t min, int32_t max) {
      if (value < min || value > max) {
        fail(std::string(field) + " must lie in " + std::to_string(min) + ".." + std::to_string(max) + ", not " +
             std::to_string(value));
      }
    };
    // Limits for kinds that fight. Others may have 0 here, so a new limit for all kinds belongs
    // outside this block.
    if (IsFighting(family)) {
      if (s.physics != 1) fail("a fighting kind needs physics 1");
      atLeast("hp", s.hp, 1);
      atLeast("rotateSpeed", s.rotateSpeed, 1);
      // Equal ranges are refused too: a minRange and maxRange of 300 leave no distance between
      // them.
      if (s.maxRange <= s.minRange) fail("maxRange must be larger than minRange");
      atLeast("attackCoolFrame", s.attackCoolFrame, 1);
      atLeast("weight", s.weight, 1);
      // A burst of 0 shots never fires; single-shell units ignore the field.
      if (family != FAMILY::INDIRECT) atLeast("multiFireSize", s.multiFireSize, 1);
      if (family == FAMILY::INDIRECT || family == FAMILY::INDIRECT_BURST) atLeast("radius", s.radius, 1);
    }
    if (stage::IsDeployable(static_cast<int32_t>(uid))) {
      // tier holds a parsed value here, since records with an unknown tier were left above.
      if (tier == game::TIER::N) fail("a deployable kind needs tier S, V or E");
      atLeast("coin", s.coin, 1);
      // Both ends are allowed: 500 and 3000 pass, 499 and 3001 do not.
      if (tier == game::TIER::E) within("gem", s.gem, 500, 3000);
    }
  }

  // Kinds the game creates must all be there, and records that name other
  // records must fit them.
  game::PropsTable table{};
  // The pointers are taken only now, when loaded no longer grows; taken earlier, they could dangle
  // after a reallocation. Going in record order lets the last record of a kind win, in agreement
  // with byUid.
  for (const game::Props& p : loaded) table[static_cast<size_t>(p._uid)] = &p;
  found.clear();
  game::CheckTableLinks(table, true, found);
  for (const game::PropsProblem& p : found) {
    const auto it = byUid.find(p.uid);
    // A problem that names no field, or whose kind has no record, has no place in the source to
    // point to, so its message stands alone.
    if (p.field.empty() || it == byUid.end()) {
      problems.Add(p.message);
    } else {
      problems.Add(it->second->where + ": " + it->second->stat.uid + ": " + p.message);
    }
  }
  if (!designRules) return;
  // A grenade without a splash hurts only what it lands on.
  for (const auto& [uid, r] : byUid) {
    UID arm2 = UID::None;
    // An arm2uid that does not parse was already reported in the first loop, so it is passed over
    // without a message here.
    if (FamilyOf(uid) != FAMILY::GRENADE_SOLDIER || !game::TryParse(r->stat.arm2uid, arm2)) continue;
    if (auto it = byUid.find(arm2); it != byUid.end() && it->second->stat.radius < 1) {
      problems.Add(r->where + ": " + r->stat.uid + ": its grenade " + it->second->stat.uid +
                         " needs a radius of at least 1");
    }
  }
  // The card lists show a nation's kinds by tier, seven to a page.
  std::map<std::pair<game::NATION, std::string>, int> perTier;
  // Counts from byUid and not from records, so a repeated kind counts once, with the tier of its
  // last record.
  for (const auto& [uid, r] : byUid) {
    if (stage::IsDeployable(static_cast<int32_t>(uid))) ++perTier[{game::NationOf(uid), r->stat.tier}];
  }
  for (const auto& [key, count] : perTier) {
    // Seven kinds pass and eight are reported. The message names nation and tier, as no single
    // record is at fault.
    if (count > 7) {
      problems.Add(game::ToString(key.first) + " has " + std::to_string(count) + " deployable kinds of tier " +
                         key.second + "; at most 7 are allowed");
    }
  }
}

}  // namespace cli
