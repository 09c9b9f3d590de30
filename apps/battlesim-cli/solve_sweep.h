#pragma once
// The solver as work for batch, one generation at a time.
//
// A generation's candidates depend on the best armies of the generations
// before it, so the search cannot be handed out as one job list. What can
// be is each generation: its candidates are fixed by the problem, the
// options and the search so far. The search so far lives in a state file;
// `solve --emit-jobs` writes the next generation's battles as batch job
// lines, `solve --merge` reads batch's results of them, takes them into
// the search exactly as a local run takes its own battles, and writes the
// state file anew. A local `solve` with the same options (and no time
// budget reached) goes through the same states.
#include <string>
#include <vector>

#include "solver.h"

namespace cli {

struct SolveSearch {
  SolveProblem problem;
  SolveOptions options;
  // Where batch finds the enemy, as the members of a job line:
  // "\"level\": N" or "\"stage\": \"PATH\"".
  std::string enemySource;
  std::string tableHash;  // TableHash of the balance table's bytes
};

// The state file's text. Its last line checks the rest, so that an edited
// or cut file is refused rather than read.
std::string SolveStateText(const SolveSearch& search, const SolveState& state);
// The state in path, or a new search when no file is there. A file of
// another search (other level, options or table), one cut short or edited,
// is an InputError naming it.
SolveState ReadSolveState(const SolveSearch& search, const std::string& path);
// The next generation's battles as JSON lines for batch, each with an "id"
// of "solve:TABLE:STATE:I/N" (the table's hash, a hash of the state file's
// text, the battle's index, the generation's size) and "values": true, so
// that batch reports what the search compares losses by.
std::string SolveJobLines(const SolveSearch& search, const SolveState& state);
// Takes the generation's results from batch outputs (any order, any split)
// into state. A file that cannot be read, a line cut short, a battle twice
// or in no file, a result of another table or state, a failed battle: each
// is printed on standard error, one line naming the file and line, and the
// whole is an InputError with state unchanged.
void MergeSolveShards(const SolveSearch& search, SolveState& state, const std::vector<std::string>& shards);

}  // namespace cli
