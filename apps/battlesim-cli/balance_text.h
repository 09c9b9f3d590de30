#pragma once
// The balance table's text source (data/balance.tsv) and the checks a table
// must pass before it ships.
//
// The source is tab-separated UTF-8. Lines whose first non-blank character is
// '#' are comments and blank lines are skipped; the first other line is the
// header, naming every field of the file record exactly once (in any order);
// each further line is one record. Enumerations are written as their member
// names, the two flags as 0 or 1. Unpacking writes the fields in file order.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cli_io.h"
#include "game/stat.h"

namespace cli {

// The 33 field names of a file record, in file order.
std::span<const char* const> BalanceFieldNames();

// One record of a table with where it came from: "FILE:LINE" for a text
// source, "FILE: byte N" for a binary file.
struct BalanceRecord {
  game::stat::Stat stat;
  std::string where;
};

// Parses a TSV source. Every malformed line is reported in problems as
// "FILE:LINE: message" and left out of the result. Numbers may be padded
// with blanks; names may not (a name with a leading or trailing blank is a
// problem, never trimmed).
std::vector<BalanceRecord> ParseBalanceTsv(const std::string& path, const std::string& text,
                                           ProblemList& problems);

// Reads a binary table record by record. A file that ends inside a record,
// a negative count or bytes after the last record is reported with its byte
// offset; the records read before the problem are returned.
std::vector<BalanceRecord> ReadBalanceBytes(const std::string& path, std::span<const uint8_t> bytes,
                                            ProblemList& problems);

// Why a text field of a binary record cannot be written as a cell of the
// text source and read back the same: it holds a tab or a line break, starts
// or ends with a blank (the text source refuses such names rather than
// trimming them), or starts with '#' (the line
// would read as a comment). Every such field as "WHERE: field 'NAME': why";
// unpack refuses a table with any, as it would lose or change records.
std::vector<std::string> TextCellProblems(const std::vector<BalanceRecord>& records);

// The text source of a table: the comment lines (each written after "# "),
// then the header and one line per record, in record order.
std::string FormatBalanceTsv(const game::stat::Stats& stats, const std::vector<std::string>& comments);

// Every way the table breaks the game's rules: names the loader would
// reject, values outside their domains or unfit for the kind's class
// (game::CheckProps, the same rules every loader that runs battles
// applies), kinds the battle creates without a record, and records that
// name unfit records (game::CheckTableLinks).
//
// With designRules also the design rules that a battle survives: flags
// other than 0 or 1, repeated kinds, fighting kinds that cannot fight
// (no physics, no hit points, no turn, an empty range band), prices and
// tier limits. A designer's experimental table may break these; pack only
// warns about them.
void CheckBalanceRules(const std::vector<BalanceRecord>& records, ProblemList& problems,
                       bool designRules = true);

game::stat::Stats ToStats(const std::vector<BalanceRecord>& records);

}  // namespace cli
