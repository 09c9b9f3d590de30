// The matrix as work for batch: its battles as job lines, and the batch
// results of any number of shards put back into the matrix's scores.
#include <cinttypes>
#include <cstdio>

#include "cli_io.h"
#include "fileio/safe_file.h"
#include "json_value.h"
#include "matrix.h"

namespace cli {

namespace {

uint64_t Fnv1a(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

std::string Hex(uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
  return buf;
}

std::string ArmyJson(const std::vector<UnitInfo>& army) {
  std::string s = "[";
  for (size_t i = 0; i < army.size(); ++i) {
    if (i > 0) s += ", ";
    s += "[\"" + game::ToString(army[i].uid) + "\", " + std::to_string(army[i].pos._x) + ", " +
         std::to_string(army[i].pos._y) + "]";
  }
  return s + "]";
}

// Each job line without its id, in battle order.
std::vector<std::string> JobBodies(const MatrixPlan& plan) {
  std::vector<std::string> bodies;
  const size_t total = MatrixBattles(plan);
  for (size_t i = 0; i < total; ++i) {
    const BattleJob job = MatrixJob(plan, i);
    bodies.push_back("\"down\": " + ArmyJson(job.down) + ", \"up\": " + ArmyJson(job.up) +
                     ", \"mode\": \"custom\", \"max_frames\": " + std::to_string(job.maxFrames) + "}");
  }
  return bodies;
}

std::string JobsHash(const std::vector<std::string>& bodies) {
  std::string all;
  for (const std::string& b : bodies) all += b + "\n";
  return Hex(Fnv1a(all.data(), all.size()));
}

constexpr const char* ID_HEAD = "matrix:";

// "matrix:TABLE:JOBS:I/N" into its parts; false for anything else.
bool SplitId(const std::string& id, std::string& table, std::string& jobs, size_t& index, size_t& total) {
  if (id.rfind(ID_HEAD, 0) != 0) return false;
  const std::string rest = id.substr(std::char_traits<char>::length(ID_HEAD));
  const size_t c1 = rest.find(':');
  const size_t c2 = c1 == std::string::npos ? c1 : rest.find(':', c1 + 1);
  const size_t slash = c2 == std::string::npos ? c2 : rest.find('/', c2 + 1);
  if (slash == std::string::npos) return false;
  table = rest.substr(0, c1);
  jobs = rest.substr(c1 + 1, c2 - c1 - 1);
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

std::string TableHash(std::span<const uint8_t> tableBytes) { return Hex(Fnv1a(tableBytes.data(), tableBytes.size())); }

std::string MatrixJobLines(const MatrixPlan& plan, const std::string& tableHash) {
  const std::vector<std::string> bodies = JobBodies(plan);
  const std::string head = std::string(ID_HEAD) + tableHash + ":" + JobsHash(bodies) + ":";
  std::string text;
  for (size_t i = 0; i < bodies.size(); ++i) {
    text += "{\"id\": \"" + head + std::to_string(i) + "/" + std::to_string(bodies.size()) + "\", " + bodies[i] + "\n";
  }
  return text;
}

std::vector<double> MergeMatrixShards(const MatrixPlan& plan, const std::string& tableHash,
                                      const std::vector<std::string>& shards) {
  const std::string jobsHash = JobsHash(JobBodies(plan));
  const size_t total = MatrixBattles(plan);
  std::vector<double> score(total, 0.0);
  // Where each battle's result was found, "FILE:LINE", empty while none was.
  std::vector<std::string> seenAt(total);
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
      std::string jobs;
      size_t index = 0;
      size_t n = 0;
      if (id == nullptr || id->kind != JsonValue::Kind::String || !SplitId(id->text, table, jobs, index, n)) {
        here.Add(AtLine(shard, lineNo, "not the result of a job of matrix --emit-jobs (no matrix id)"));
        continue;
      }
      if (table != tableHash) {
        here.Add(AtLine(shard, lineNo, "from another balance table (" + table + ", this one " + tableHash + ")"));
        continue;
      }
      if (jobs != jobsHash || n != total) {
        here.Add(AtLine(shard, lineNo, "from another job list (" + jobs + ", these options give " + jobsHash +
                                               "; the same --cost, --kinds, --seed and --max-frames?)"));
        continue;
      }
      if (const JsonValue* e = v.Find("error")) {
        here.Add(AtLine(shard, lineNo, "battle " + std::to_string(index) + " failed in batch: " +
                                               (e->kind == JsonValue::Kind::String ? e->text : std::string("?"))));
        continue;
      }
      const JsonValue* winner = v.Find("winner");
      const std::string w = winner != nullptr && winner->kind == JsonValue::Kind::String ? winner->text : "";
      if (w != "UP" && w != "DOWN" && w != "NONE" && w != "UNFINISHED") {
        here.Add(AtLine(shard, lineNo, "battle " + std::to_string(index) + " has no winner: not a result line of batch"));
        continue;
      }
      const std::string at = fileio::ShownPath(shard) + ":" + std::to_string(lineNo);
      if (!seenAt[index].empty()) {
        here.Add(AtLine(shard, lineNo, "battle " + std::to_string(index) + " again, first in " + seenAt[index] +
                                               " (a shard given twice?)"));
        continue;
      }
      seenAt[index] = at;
      score[index] = MatrixScore(w != "UNFINISHED", w == "UP"     ? game::SIDE::UP
                                                    : w == "DOWN" ? game::SIDE::DOWN
                                                                  : game::SIDE::NONE);
    }
    if (!here.empty()) {
      const size_t more = here.size() - 1;
      problems.Add(here.front() + (more == 0 ? "" : " (and " + std::to_string(more) + " more line" +
                                                        (more == 1 ? "" : "s") + " of this file)"));
    }
  }
  size_t missing = 0;
  size_t firstMissing = 0;
  for (size_t i = 0; i < total; ++i) {
    if (seenAt[i].empty() && missing++ == 0) firstMissing = i;
  }
  if (missing > 0) {
    problems.Add(std::to_string(missing) + " of the " + std::to_string(total) +
                 " battles are in no shard output, the first battle " + std::to_string(firstMissing) +
                 " (job line " + std::to_string(firstMissing + 1) + "): a shard output is missing or cut short");
  }
  if (!problems.empty()) {
    problems.Print(stderr, "battlesim-cli: ");
    throw InputError("--merge: " + std::to_string(problems.size()) + " problem" + (problems.size() == 1 ? "" : "s") +
                     " with the shard outputs; nothing written");
  }
  return score;
}

}  // namespace cli
