#include "shard_results.h"

#include <cstdio>

#include "cli_io.h"
#include "fileio/safe_file.h"

namespace cli {

namespace {

// "HEAD TABLE:KEY:I/N" into its parts; false for anything else.
bool SplitId(const std::string& id, const char* head, std::string& table, std::string& key, size_t& index,
             size_t& total) {
  if (id.rfind(head, 0) != 0) return false;
  const std::string rest = id.substr(std::char_traits<char>::length(head));
  const size_t c1 = rest.find(':');
  const size_t c2 = c1 == std::string::npos ? c1 : rest.find(':', c1 + 1);
  const size_t slash = c2 == std::string::npos ? c2 : rest.find('/', c2 + 1);
  if (slash == std::string::npos) return false;
  table = rest.substr(0, c1);
  key = rest.substr(c1 + 1, c2 - c1 - 1);
  int32_t i = 0;
  int32_t n = 0;
  if (!ParseInt32(rest.substr(c2 + 1, slash - c2 - 1), i) || !ParseInt32(rest.substr(slash + 1), n) || i < 0 ||
      n < 1 || i >= n) {
    return false;
  }
  index = static_cast<size_t>(i);
  total = static_cast<size_t>(n);
  return true;
}

}  // namespace

std::string ArmyJson(const std::vector<UnitInfo>& army) {
  std::string s = "[";
  for (size_t i = 0; i < army.size(); ++i) {
    if (i > 0) s += ", ";
    s += "[\"" + game::ToString(army[i].uid) + "\", " + std::to_string(army[i].pos._x) + ", " +
         std::to_string(army[i].pos._y) + "]";
  }
  return s + "]";
}

std::string ShardJobId(const char* head, const std::string& table, const std::string& key, size_t index,
                       size_t total) {
  return std::string(head) + table + ":" + key + ":" + std::to_string(index) + "/" + std::to_string(total);
}

void ReadShardResults(const std::vector<std::string>& shards, const ShardJobs& jobs,
                      const std::function<std::string(const JsonValue& line, size_t index)>& check,
                      const std::function<void(const JsonValue& line, size_t index)>& take) {
  // Where each battle's result was found, "FILE:LINE", empty while none was.
  std::vector<std::string> seenAt(jobs.total);
  ProblemList problems;
  for (const std::string& shard : shards) {
    std::string text;
    try {
      text = ReadText(shard);
    } catch (const InputError& e) {
      problems.Add(e.what());
      continue;
    }
    // One line a file: its first problem and how many lines more have one,
    // so that a shard of another table is one message, not thousands.
    ProblemList here;
    int lineNo = 0;
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(pos, end - pos);
      pos = end + 1;
      ++lineNo;
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      JsonValue v;
      std::string error;
      if (!ParseJson(line, v, error, MAX_JSON_VALUES, nullptr, true) || v.kind != JsonValue::Kind::Object) {
        here.Add(AtLine(shard, lineNo, "not a whole result line of batch (the output was cut short?)"));
        continue;
      }
      const JsonValue* id = v.Find("id");
      std::string table;
      std::string key;
      size_t index = 0;
      size_t n = 0;
      if (id == nullptr || id->kind != JsonValue::Kind::String ||
          !SplitId(id->text, jobs.head, table, key, index, n)) {
        here.Add(AtLine(shard, lineNo, jobs.noId));
        continue;
      }
      if (table != jobs.table) {
        here.Add(AtLine(shard, lineNo, jobs.otherTable(table)));
        continue;
      }
      if (key != jobs.key || n != jobs.total) {
        here.Add(AtLine(shard, lineNo, jobs.otherKey(key)));
        continue;
      }
      if (const JsonValue* e = v.Find("error")) {
        here.Add(AtLine(shard, lineNo, "battle " + std::to_string(index) + " failed in batch: " +
                                           (e->kind == JsonValue::Kind::String ? e->text : std::string("?"))));
        continue;
      }
      const std::string wrong = check(v, index);
      if (!wrong.empty()) {
        here.Add(AtLine(shard, lineNo, wrong));
        continue;
      }
      if (!seenAt[index].empty()) {
        here.Add(AtLine(shard, lineNo, "battle " + std::to_string(index) + " again, first in " + seenAt[index] +
                                           " (a shard given twice?)"));
        continue;
      }
      seenAt[index] = fileio::ShownPath(shard) + ":" + std::to_string(lineNo);
      take(v, index);
    }
    if (!here.empty()) {
      const size_t more = here.size() - 1;
      problems.Add(here.front() + (more == 0 ? "" : " (and " + std::to_string(more) + " more line" +
                                                        (more == 1 ? "" : "s") + " of this file)"));
    }
  }
  size_t missing = 0;
  size_t firstMissing = 0;
  for (size_t i = 0; i < jobs.total; ++i) {
    if (seenAt[i].empty() && missing++ == 0) firstMissing = i;
  }
  if (missing > 0) {
    problems.Add(std::to_string(missing) + " of the " + std::to_string(jobs.total) +
                 " battles are in no shard output, the first battle " + std::to_string(firstMissing) +
                 " (job line " + std::to_string(firstMissing + 1) + "): a shard output is missing or cut short");
  }
  if (!problems.empty()) {
    problems.Print(stderr, "battlesim-cli: ");
    throw InputError("--merge: " + std::to_string(problems.size()) + " problem" + (problems.size() == 1 ? "" : "s") +
                     " with the shard outputs; nothing written");
  }
}

}  // namespace cli
