// Work handed to batch as job lines and batch's result lines read back: the
// part the matrix and the solver share. A job's id is "HEAD TABLE:KEY:I/N"
// (HEAD "matrix:" or "solve:", TABLE the balance table's hash, KEY what
// names the job list, I the battle of N), so that a result line tells which
// battle it is and from which list.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "battle_run.h"
#include "json_value.h"

namespace cli {

// An army as batch's job lines write it: [["U_Rifle", x, y], ...].
std::string ArmyJson(const std::vector<UnitInfo>& army);

// The id of battle `index` of `total`.
std::string ShardJobId(const char* head, const std::string& table, const std::string& key, size_t index,
                       size_t total);

// What the ids of one job list must carry, and how a stray line is named.
struct ShardJobs {
  const char* head = "";
  std::string table;
  std::string key;
  size_t total = 0;
  // A line whose id is not one of this head's ids.
  std::string noId;
  // A line of this head from another table or another key.
  std::function<std::string(const std::string& table)> otherTable;
  std::function<std::string(const std::string& key)> otherKey;
};

// Reads every shard's result lines. For each line of this job list that
// batch did not fail, `check` names what is wrong with it ("" when nothing
// is) and `take` then takes it, once per battle. Whatever is wrong (a file
// that cannot be read, a cut or foreign line, a battle twice or in no shard)
// is printed on stderr, one line a file, and thrown as InputError before
// anything is written; `take` may have been called by then, so callers
// keep what it fills until this returns.
void ReadShardResults(const std::vector<std::string>& shards, const ShardJobs& jobs,
                      const std::function<std::string(const JsonValue& line, size_t index)>& check,
                      const std::function<void(const JsonValue& line, size_t index)>& take);

}  // namespace cli
