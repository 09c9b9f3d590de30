#pragma once
// The text forms of armies and stages.
//
// An army file lists one unit per line as "KIND X Y": the kind by its name
// (U_Rifle), the position in hundredths in the bottom-half frame as stored
// (x -2600..2600, y -4000..0). "#" starts a comment that runs to the end of
// the line; blank lines are skipped.
//
// A stage source adds three settings, each once, anywhere in the file:
//   no N          the stage number
//   nation NAME   NONE, USA or GER, the opponent's nation
//   salary N      the player's money cap
// and its unit lines are the opponent's army, in the order the battle
// creates them.

#include <cstdint>
#include <string>
#include <vector>

#include "cli_io.h"
#include "game/enums.h"
#include "setup/stage_file.h"

namespace cli {

// A stage source's salary has the range of the stage file's check, so that
// every stage that loads unpacks to a source that packs again.
using stage::MAX_SALARY;
using stage::MIN_SALARY;

struct ArmyUnit {
  game::UID uid = game::UID::None;
  int32_t x = 0;
  int32_t y = 0;
  int line = 0;
};

// Every malformed line goes to problems as "FILE:LINE: message" and is left
// out. With checkRecords, a kind the loaded balance table has no record for
// is a problem too. An army without units, or of more than
// game::MAX_UNITS_PER_SIDE, is a problem (and only the units up to the limit
// are returned).
std::vector<ArmyUnit> ParseArmy(const std::string& path, const std::string& text, bool checkRecords,
                                ProblemList& problems);

// The same for a stage source, whose units must also number from one to the
// limit.
stage::StageData ParseStageText(const std::string& path, const std::string& text, bool checkRecords,
                                ProblemList& problems);

// The source text of a stage. Kinds that name no member are written as
// numbers, which ParseStageText refuses.
std::string FormatStageText(const stage::StageData& data);

// The problems of a binary stage, each as "FILE: byte N: message"; with
// checkRecords, kinds without a balance record too.
ProblemList CheckStageBytes(const std::string& path, const std::vector<uint8_t>& bytes,
                                         bool checkRecords);

}  // namespace cli
