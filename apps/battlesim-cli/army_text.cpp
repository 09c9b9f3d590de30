#include "army_text.h"

#include <algorithm>
#include <string_view>

#include "cli_io.h"
#include "game/stat.h"
#include "game/unit_limits.h"

namespace cli {

namespace {

// The blank-separated tokens before any '#'. A line needs at most three;
// beyond four only the count is kept, so that a line of millions of tokens
// costs no more than a short one.
struct LineTokens {
  std::vector<std::string> tokens;
  size_t count = 0;
};

LineTokens Tokens(std::string_view line) {
  LineTokens out;
  // Without a '#', find gives npos and substr keeps the whole line.
  line = line.substr(0, line.find('#'));
  size_t pos = 0;
  for (;;) {
    pos = line.find_first_not_of(" \t\v\f", pos);
    if (pos == std::string_view::npos) break;
    // The last token has no blank after it, so find_first_of gives npos and min cuts that back to
    // the end of the line.
    const size_t end = std::min(line.find_first_of(" \t\v\f", pos), line.size());
    if (out.tokens.size() < 4) out.tokens.emplace_back(line.substr(pos, end - pos));
    ++out.count;
    pos = end;
  }
  return out;
}

// Calls f(lineNo, tokens) for every line with content. Lines end in "\n",
// "\r\n" or a lone "\r" (files saved by old Mac editors).
template <typename F>
void ForEachLine(const std::string& text, F f) {
  int lineNo = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    const LineTokens tokens = Tokens(std::string_view(text).substr(pos, end - pos));
    // At the end of the text compare sees an empty string, which is allowed, so a last line
    // without a break takes the 1 and the loop ends.
    pos = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    // Counted before the test for content, so that blank and comment lines keep the reported
    // numbers in step with an editor.
    ++lineNo;
    if (tokens.count > 0) f(lineNo, tokens);
  }
}

std::string PositionText(int32_t x, int32_t y) {
  std::string text = "(";
  text += std::to_string(x);
  text += ", ";
  text += std::to_string(y);
  text += ")";
  return text;
}

// A unit line "KIND X Y"; false after reporting a problem.
bool ParseUnitLine(const std::string& path, int lineNo, const LineTokens& line,
                   bool checkRecords, ArmyUnit& unit, ProblemList& problems) {
  const std::vector<std::string>& tokens = line.tokens;
  // Returns false so that a check can report and leave in one statement; a line therefore gets one
  // problem at most.
  auto fail = [&](const std::string& message) {
    problems.Add(AtLine(path, lineNo, message));
    return false;
  };
  // Tests count and not tokens.size(), which stops at four. Exactly three fields also guarantees
  // that tokens[0] to tokens[2] exist below.
  if (line.count != 3) {
    return fail("expected 'KIND X Y', found " + std::to_string(line.count) + " fields");
  }
  // Size is a member of the enumeration but no kind, so its name is refused even if it parses.
  if (!game::TryParse(tokens[0], unit.uid) || unit.uid == game::UID::Size) {
    return fail("unknown kind " + Quoted(tokens[0]));
  }
  if (!stage::IsDeployable(static_cast<int32_t>(unit.uid))) {
    return fail(tokens[0] + " is not a deployable kind");
  }
  if (!ParseInt32(tokens[1], unit.x)) return fail("x " + NotInt32(tokens[1]));
  if (!ParseInt32(tokens[2], unit.y)) return fail("y " + NotInt32(tokens[2]));
  // The limits are inclusive: x 2600 passes, 2601 does not. The message spells the numbers out, so
  // it has to change together with the constants.
  if (unit.x < stage::MIN_X || unit.x > stage::MAX_X || unit.y < stage::MIN_Y || unit.y > stage::MAX_Y) {
    return fail("position " + PositionText(unit.x, unit.y) +
                " is outside the bottom half of the field (x -2600..2600, y -4000..0)");
  }
  if (checkRecords && game::Stat::Get(unit.uid) == nullptr) {
    return fail(tokens[0] + " has no record in the balance table");
  }
  unit.line = lineNo;
  return true;
}

}  // namespace

std::vector<ArmyUnit> ParseArmy(const std::string& path, const std::string& text, bool checkRecords,
                                ProblemList& problems) {
  std::vector<ArmyUnit> units;
  size_t before = problems.size();
  size_t count = 0;  // units read, kept or not
  ForEachLine(text, [&](int lineNo, const LineTokens& tokens) {
    ArmyUnit unit;
    if (!ParseUnitLine(path, lineNo, tokens, checkRecords, unit, problems)) return;
    // Past the limit the army is refused anyway; only the count goes on.
    if (++count <= static_cast<size_t>(game::MAX_UNITS_PER_SIDE)) units.push_back(unit);
  });
  if (count > static_cast<size_t>(game::MAX_UNITS_PER_SIDE)) problems.Add(path + ": " + game::TooManyUnits(count));
  if (units.empty() && problems.size() == before) problems.Add(path + ": the army has no units");
  return units;
}

stage::StageData ParseStageText(const std::string& path, const std::string& text, bool checkRecords,
                                ProblemList& problems) {
  stage::StageData data;
  int noLine = 0;
  int nationLine = 0;
  int salaryLine = 0;
  size_t count = 0;  // unit lines read, kept or not
  size_t unitProblems = 0;
  ForEachLine(text, [&](int lineNo, const LineTokens& line) {
    const std::vector<std::string>& tokens = line.tokens;
    const std::string& key = tokens[0];
    if (key == "no" || key == "nation" || key == "salary") {
      int& seenAt = key == "no" ? noLine : key == "nation" ? nationLine : salaryLine;
      if (seenAt != 0) {
        problems.Add(AtLine(path, lineNo, "'" + key + "' was already set on line " + std::to_string(seenAt)));
        return;
      }
      seenAt = lineNo;
      if (line.count != 2) {
        problems.Add(AtLine(path, lineNo, "expected '" + key + " VALUE'"));
        return;
      }
      if (key == "nation") {
        game::NATION nation{};
        if (!game::TryParse(tokens[1], nation)) {
          problems.Add(AtLine(path, lineNo, "nation " + Quoted(tokens[1]) + " is not NONE, USA or GER"));
        }
        data.nation = static_cast<int32_t>(nation);
        return;
      }
      int32_t& value = key == "no" ? data.no : data.salary;
      if (!ParseInt32(tokens[1], value)) {
        problems.Add(AtLine(path, lineNo, key + " " + NotInt32(tokens[1])));
      } else if (key == "salary" && value < 0) {
        problems.Add(AtLine(path, lineNo, "salary " + tokens[1] + " is negative"));
      } else if (key == "salary" && (value < MIN_SALARY || value > MAX_SALARY)) {
        problems.Add(AtLine(path, lineNo, "salary " + tokens[1] + " is out of range (" + std::to_string(MIN_SALARY) +
                                              ".." + std::to_string(MAX_SALARY) + ")"));
      } else if (key == "no" && value < 1) {
        problems.Add(AtLine(path, lineNo, "stage number " + tokens[1] + " is not a level (1 or more)"));
      }
      return;
    }
    ArmyUnit unit;
    if (!ParseUnitLine(path, lineNo, line, checkRecords, unit, problems)) {
      ++unitProblems;
    } else if (++count <= static_cast<size_t>(game::MAX_UNITS_PER_SIDE)) {
      data.unitInfos.emplace_back(static_cast<int32_t>(unit.uid), unit.x, unit.y);
    }
  });
  if (count > static_cast<size_t>(game::MAX_UNITS_PER_SIDE)) {
    problems.Add(path + ": " + game::TooManyUnits(count));
  } else if (count == 0 && unitProblems == 0) {
    problems.Add(path + ": the stage has no units; a level needs an opponent army");
  }
  if (noLine == 0) problems.Add(path + ": the stage number ('no N') is missing");
  if (nationLine == 0) problems.Add(path + ": the nation ('nation NAME') is missing");
  if (salaryLine == 0) problems.Add(path + ": the salary ('salary N') is missing");
  return data;
}

std::string FormatStageText(const stage::StageData& data) {
  std::string out;
  out += "no " + std::to_string(data.no) + "\n";
  out += "nation " + game::ToString(static_cast<game::NATION>(data.nation)) + "\n";
  out += "salary " + std::to_string(data.salary) + "\n";
  for (const stage::UnitInfo& u : data.unitInfos) {
    out += game::ToString(static_cast<game::UID>(u.uid)) + " " + std::to_string(u.x) + " " + std::to_string(u.y) + "\n";
  }
  return out;
}

ProblemList CheckStageBytes(const std::string& path, const std::vector<uint8_t>& bytes,
                                         bool checkRecords) {
  ProblemList problems;
  size_t left = 0;
  for (const stage::Problem& p : stage::CheckStage(bytes, &left)) problems.Add(AtByte(path, p.offset, p.message));
  problems.Count(left);
  // The bytes are decoded only after the check found nothing.
  if (checkRecords && problems.empty()) {
    const stage::StageData data = stage::LoadStage(bytes);
    for (size_t k = 0; k < data.unitInfos.size(); ++k) {
      const game::UID uid = static_cast<game::UID>(data.unitInfos[k].uid);
      if (game::Stat::Get(uid) == nullptr) {
        // Units follow the header at a fixed size, so unit 0 starts at HEADER_SIZE and unit 2 at
        // HEADER_SIZE plus twice UNIT_SIZE.
        problems.Add(AtByte(path, stage::StageData::HEADER_SIZE + stage::StageData::UNIT_SIZE * k,
                                  "unit " + std::to_string(k) + ": " + game::ToString(uid) +
                                      " has no record in the balance table"));
      }
    }
  }
  return problems;
}

}  // namespace cli
