// The matrix as work for batch: its battles as job lines, and the batch
// results of any number of shards put back into the matrix's scores.
#include <cinttypes>
#include <cstdio>

#include "cli_io.h"
#include "fileio/safe_file.h"
#include "json_value.h"
#include "matrix.h"
#include "shard_results.h"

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

}  // namespace

std::string TableHash(std::span<const uint8_t> tableBytes) { return Hex(Fnv1a(tableBytes.data(), tableBytes.size())); }

std::string MatrixJobLines(const MatrixPlan& plan, const std::string& tableHash) {
  const std::vector<std::string> bodies = JobBodies(plan);
  const std::string jobsHash = JobsHash(bodies);
  std::string text;
  for (size_t i = 0; i < bodies.size(); ++i) {
    text += "{\"id\": \"" + ShardJobId(ID_HEAD, tableHash, jobsHash, i, bodies.size()) + "\", " + bodies[i] + "\n";
  }
  return text;
}

std::vector<double> MergeMatrixShards(const MatrixPlan& plan, const std::string& tableHash,
                                      const std::vector<std::string>& shards) {
  const std::string jobsHash = JobsHash(JobBodies(plan));
  const size_t total = MatrixBattles(plan);
  std::vector<double> score(total, 0.0);
  ShardJobs jobs;
  jobs.head = ID_HEAD;
  jobs.table = tableHash;
  jobs.key = jobsHash;
  jobs.total = total;
  jobs.noId = "not the result of a job of matrix --emit-jobs (no matrix id)";
  jobs.otherTable = [&](const std::string& table) {
    return "from another balance table (" + table + ", this one " + tableHash + ")";
  };
  jobs.otherKey = [&](const std::string& key) {
    return "from another job list (" + key + ", these options give " + jobsHash +
           "; the same --cost, --kinds, --seed and --max-frames?)";
  };
  std::string w;
  ReadShardResults(
      shards, jobs,
      [&](const JsonValue& v, size_t index) -> std::string {
        const JsonValue* winner = v.Find("winner");
        w = winner != nullptr && winner->kind == JsonValue::Kind::String ? winner->text : "";
        if (w != "UP" && w != "DOWN" && w != "NONE" && w != "UNFINISHED") {
          return "battle " + std::to_string(index) + " has no winner: not a result line of batch";
        }
        return "";
      },
      [&](const JsonValue&, size_t index) {
        score[index] = MatrixScore(w != "UNFINISHED", w == "UP"     ? game::SIDE::UP
                                                      : w == "DOWN" ? game::SIDE::DOWN
                                                                    : game::SIDE::NONE);
      });
  return score;
}

}  // namespace cli
