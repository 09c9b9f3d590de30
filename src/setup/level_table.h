#pragma once
// The level table: which theatre each campaign level is fought in. It sits
// beside the stage sources (data/stages/levels.table) and ships as the text
// resource "Data/Stage/levels"; the stage file format itself knows nothing of
// theatres, so a stage from the editor plays in its level's theatre.
//
// One "LEVEL THEATRE" pair a line; '#' starts a comment. Engine-free, so that
// the command-line check and the game read it the same way.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace stage {

// The theatres' names as the table spells them, in order; the first is the
// one a level falls back to.
const std::vector<std::string>& TheatreNames();
// Index in TheatreNames(), or -1 for a name that is not a theatre.
int32_t TheatreIndex(const std::string& name);

struct LevelTable {
  // Level to the theatre's name as written (possibly not a theatre: the
  // game falls back for those, the check refuses them).
  std::map<int32_t, std::string> theatreOf;
  // Line of each level's entry, for messages.
  std::map<int32_t, int> lineOf;
};

// Reads the table; every problem (a line that is not two words, a level out
// of 1..9999 or set twice, a theatre that does not exist) is appended to
// problems as one line "PATH:LINE: ..." naming the level and the theatre.
// Lines with problems of form are skipped; an unknown theatre is kept.
LevelTable ParseLevelTable(const std::string& path, const std::string& text, std::vector<std::string>& problems);

}  // namespace stage
