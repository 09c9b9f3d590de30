// battlesim-cli stage pack|unpack|check
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include "army_text.h"
#include "cli_io.h"
#include "commands.h"
#include "fileio/safe_file.h"
#include "game/stat.h"
#include "setup/level_table.h"

namespace cli {

namespace {

// The length test comes first because size() - 4 would wrap around on a shorter path.
bool IsText(const std::string& path) { return path.size() >= 4 && path.compare(path.size() - 4, 4, ".txt") == 0; }

// The line of a source's "no N" setting (0 when it has none).
constexpr int32_t kMinCampaignSalary = 20;

// The line of the first 'KEY ...' line of a source; 0 when there is none.
int KeyLine(const std::string& text, const std::string& key) {
  // The added space stops a key from matching a longer word that starts with it.
  const std::string prefix = key + " ";
  int line = 1;
  size_t pos = 0;
  while (pos < text.size()) {
    // Newlines are not skipped, so a blank line cannot match the text of the line after it. For a
    // comment line followed by "  no 7", the key "no" gives 2.
    const size_t start = text.find_first_not_of(" \t", pos);
    if (start != std::string::npos && text.compare(start, prefix.size(), prefix) == 0) return line;
    const size_t end = text.find('\n', pos);
    if (end == std::string::npos) break;
    pos = end + 1;
    ++line;
  }
  return 0;
}

// The stage files under ASSETS/Data/Stage, in level order.
std::vector<std::string> ShippedStages(const Context& ctx) {
  // The number comes first in the pair, so the sort puts 2 before 10; sorting the paths as text
  // would not.
  std::vector<std::pair<int, std::string>> found;
  const std::filesystem::path dir = ctx.assets + "/Data/Stage";
  std::error_code ec;
  // With an error code, a directory that cannot be opened gives an empty loop, so ec has to be
  // tested afterwards to tell it from an empty one.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string stem = entry.path().stem().string();
    int32_t level = 0;
    if (entry.path().extension() == ".bytes" && ParseInt32(stem, level)) {
      found.emplace_back(level, entry.path().string());
    }
  }
  if (ec) throw InputError(dir.string() + ": cannot list: " + ec.message());
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (const auto& f : found) paths.push_back(f.second);
  return paths;
}

// Every N.txt of sourceDir packed into stageDir/N.bytes, or nothing at all
// when any source has a problem: a half-packed campaign would ship levels
// that disagree with their sources.
int PackAll(const Context& ctx, const std::string& sourceDir, const std::string& stageDir) {
  std::vector<std::pair<int32_t, std::string>> sources;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(sourceDir, ec)) {
    int32_t n = 0;
    if (entry.path().extension() == ".txt" && ParseInt32(entry.path().stem().string(), n)) {
      sources.emplace_back(n, entry.path().string());
    }
  }
  if (ec) throw InputError(sourceDir + ": cannot list: " + ec.message());
  if (sources.empty()) throw InputError(sourceDir + ": no stage sources (N.txt)");
  std::sort(sources.begin(), sources.end());
  // Every output against every source (a STAGE_DIR/N.bytes linked to a
  // source, or to the table) before anything is read or written.
  std::vector<fileio::NamedPath> inputs = {{"--assets", BalancePath(ctx)}};
  std::vector<fileio::NamedPath> outputs;
  for (const auto& [fileNo, path] : sources) {
    inputs.push_back({"SOURCE_DIR", path});
    outputs.push_back({"STAGE_DIR", stageDir + "/" + std::to_string(fileNo) + ".bytes"});
  }
  // The level table, when the sources have one, ships beside the stages.
  const std::string tablePath = sourceDir + "/levels.table";
  const bool hasTable = std::filesystem::is_regular_file(tablePath, ec);
  if (hasTable) {
    inputs.push_back({"SOURCE_DIR", tablePath});
    outputs.push_back({"STAGE_DIR", stageDir + "/levels.txt"});
  }
  RefuseOutputClash(inputs, outputs);
  LoadBalanceTable(ctx);
  ProblemList problems;
  std::vector<std::pair<std::string, stage::StageData>> packed;
  std::map<int32_t, std::string> numbers;  // stage number to the source line that set it
  for (const auto& [fileNo, path] : sources) {
    const std::string text = ReadText(path);
    const size_t before = problems.size();
    const stage::StageData data = ParseStageText(path, text, true, problems);
    if (problems.size() != before) continue;
    const std::string at = AtLine(path, KeyLine(text, "no"), "");
    if (data.salary < kMinCampaignSalary) {
      // A stage file may hold any salary up to the bound; a campaign level
      // must let the player buy at least a rifleman.
      problems.Add(AtLine(path, KeyLine(text, "salary"),
                          "salary " + std::to_string(data.salary) + " is out of range (" +
                              std::to_string(kMinCampaignSalary) + ".." + std::to_string(stage::MAX_SALARY) +
                              "): a level needs money for a rifleman"));
    } else if (const auto seen = numbers.find(data.no); seen != numbers.end()) {
      problems.Add(at + "level " + std::to_string(data.no) + " is also set by " + seen->second);
    } else if (data.no != fileNo) {
      problems.Add(at + "level " + std::to_string(data.no) + " in a file named " + std::to_string(fileNo) + ".txt");
    }
    numbers.emplace(data.no, at.substr(0, at.size() - 2));
    packed.emplace_back(stageDir + "/" + std::to_string(fileNo) + ".bytes", data);
  }
  std::string tableText;
  if (hasTable) {
    tableText = ReadText(tablePath);
    std::vector<std::string> tableProblems;
    const stage::LevelTable table = stage::ParseLevelTable(tablePath, tableText, tableProblems);
    for (const std::string& line : tableProblems) problems.Add(line);
    for (const auto& [level, at] : numbers) {
      if (table.theatreOf.count(level) == 0) problems.Add(tablePath + ": level " + std::to_string(level) + " has no theatre");
    }
  }
  if (!problems.empty()) {
    problems.Print(stderr);
    throw InputError(sourceDir + ": " + std::to_string(problems.size()) + " problem(s); nothing packed");
  }
  for (const auto& [out, data] : packed) WriteBytes(out, data.ToBytes());
  if (hasTable) WriteText(stageDir + "/levels.txt", tableText);
  std::printf("%zu stage(s) packed into %s\n", packed.size(), stageDir.c_str());
  return 0;
}

}  // namespace

std::string StagePath(const Context& ctx, int level) {
  return ctx.assets + "/Data/Stage/" + std::to_string(level) + ".bytes";
}

std::string LevelPath(const Context& ctx, int level) {
  std::error_code ec;
  if (!ctx.userStages.empty()) {
    const std::string own = stage::UserStagePath(ctx.userStages, level);
    if (std::filesystem::is_regular_file(own, ec)) {
      // Said, so that a designer's own stage never stands in silently.
      std::fprintf(stderr, "battlesim-cli: level %d: your stage %s\n", level, fileio::ShownPath(own).c_str());
      return own;
    }
  }
  const std::string path = StagePath(ctx, level);
  if (std::filesystem::exists(path, ec)) return path;
  int32_t first = 0;
  int32_t last = 0;
  for (const std::string& shipped : ShippedStages(ctx)) {
    int32_t n = 0;
    ParseInt32(std::filesystem::path(shipped).stem().string(), n);
    if (first == 0) first = n;
    last = n;
  }
  if (first == 0) throw InputError("level " + std::to_string(level) + ": " + ctx.assets + "/Data/Stage holds no levels");
  throw InputError("level " + std::to_string(level) + " is not shipped; the levels are " + std::to_string(first) +
                   " to " + std::to_string(last) + " (" + path + " does not exist)");
}

// Finds oddities that do not make a stage invalid. StageCommand prints them without counting the
// file as bad.
std::vector<std::string> StageWarnings(const std::string& path, const stage::StageData& data) {
  std::vector<std::string> warnings;
  const game::NATION nation = static_cast<game::NATION>(data.nation);
  size_t foreign = 0;
  std::string first;
  for (const stage::UnitInfo& u : data.unitInfos) {
    const game::UID uid = static_cast<game::UID>(u.uid);
    // A stage whose nation is NONE may mix units freely, so nothing is counted for it.
    if (nation != game::NATION::NONE && game::NationOf(uid) != nation) {
      if (foreign++ == 0) first = game::ToString(uid);
    }
  }
  if (foreign > 0) {
    warnings.push_back(path + ": warning: " + std::to_string(foreign) + " unit(s) (the first " + first +
                       ") are not of the stage's nation " + game::ToString(nation));
  }
  int32_t fileNo = 0;
  const std::string stem = std::filesystem::path(path).stem().string();
  // A file whose name is not a number makes no claim about its level, so it is not compared.
  if (ParseInt32(stem, fileNo) && fileNo != data.no) {
    warnings.push_back(path + ": warning: the stage number is " + std::to_string(data.no) + " but the file is named " +
                       std::filesystem::path(path).filename().string());
  }
  return warnings;
}

int StageCommand(const Context& ctx, const std::vector<std::string>& args) {
  if (args.empty()) throw InputError("stage: expected pack, unpack, check or pack-all (try stage --help)");
  const std::string& sub = args[0];
  if (sub == "pack") {
    if (args.size() != 3) throw InputError("usage: battlesim-cli stage pack SOURCE.txt OUT.bytes");
    RefuseOutputClash({{"SOURCE.txt", args[1]}, {"--assets", BalancePath(ctx)}}, {{"OUT.bytes", args[2]}});
    LoadBalanceTable(ctx);
    ProblemList problems;
    const stage::StageData data = ParseStageText(args[1], ReadText(args[1]), true, problems);
    if (!problems.empty()) {
      problems.Print(stderr);
      throw InputError(args[1] + ": " + std::to_string(problems.size()) + " problem(s); nothing written");
    }
    WriteBytes(args[2], data.ToBytes());
    return 0;
  }
  if (sub == "pack-all") {
    if (args.size() != 3) throw InputError("usage: battlesim-cli stage pack-all SOURCE_DIR STAGE_DIR");
    return PackAll(ctx, args[1], args[2]);
  }
  if (sub == "unpack") {
    if (args.size() != 3) throw InputError("usage: battlesim-cli stage unpack IN.bytes OUT.txt (- for standard output)");
    RefuseOutputClash({{"IN.bytes", args[1]}}, {{"OUT.txt", args[2]}});
    const std::vector<uint8_t> bytes = ReadBytes(args[1]);
    stage::StageData data;
    try {
      stage::Reader reader(bytes);
      data.Unpack(reader);
      if (reader.remaining() > 0) {
        throw stage::FormatError(reader.offset(), std::to_string(reader.remaining()) + " bytes after the last unit");
      }
    } catch (const stage::FormatError& e) {
      throw InputError(args[1] + ": " + e.what());
    }
    for (size_t k = 0; k < data.unitInfos.size(); ++k) {
      game::UID uid{};
      const std::string name = game::ToString(static_cast<game::UID>(data.unitInfos[k].uid));
      if (!game::TryParse(name, uid)) {
        throw InputError(AtByte(args[1], stage::StageData::HEADER_SIZE + stage::StageData::UNIT_SIZE * k,
                                "unit " + std::to_string(k) + ": uid " + name + " is not a kind"));
      }
    }
    WriteText(args[2], "# Unpacked from " + OneLine(args[1]) + ".\n" + FormatStageText(data));
    return 0;
  }
  if (sub == "check") {
    LoadBalanceTable(ctx);
    std::vector<std::string> paths(args.begin() + 1, args.end());
    if (paths.empty()) paths = ShippedStages(ctx);
    int bad = 0;
    // One cap for the whole run: a thousand broken files give a screenful
    // too, the rest only counted.
    ProblemList shown;
    for (const std::string& path : paths) {
      ProblemList problems;
      stage::StageData data;
      if (const auto name = std::filesystem::path(path).filename(); name == "levels.table" || name == "levels.txt") {
        std::vector<std::string> tableProblems;
        stage::ParseLevelTable(path, ReadText(path), tableProblems);
        for (std::string& line : tableProblems) problems.Add(std::move(line));
        for (const std::string& line : problems) std::fprintf(stderr, "%s\n", line.c_str());
        bad += problems.empty() ? 0 : 1;
        continue;
      }
      if (IsText(path)) {
        data = ParseStageText(path, ReadText(path), true, problems);
      } else {
        const std::vector<uint8_t> bytes = ReadBytes(path);
        problems = CheckStageBytes(path, bytes, true);
        if (problems.empty()) data = stage::LoadStage(bytes);
      }
      for (const std::string& line : problems) {
        if (shown.lines().size() < ProblemList::MAX_PROBLEMS) std::fprintf(stderr, "%s\n", line.c_str());
        shown.Add(line);
      }
      shown.Count(problems.size() - problems.lines().size());
      if (problems.empty()) {
        for (const std::string& w : StageWarnings(path, data)) std::fprintf(stderr, "%s\n", w.c_str());
      }
      bad += problems.empty() ? 0 : 1;
    }
    if (const size_t more = shown.size() - shown.lines().size(); more > 0) {
      std::fprintf(stderr, "... and %zu more problem%s\n", more, more == 1 ? "" : "s");
    }
    if (bad > 0) return 1;
    std::printf("%zu stage file(s), no problems\n", paths.size());
    return 0;
  }
  throw InputError("stage: unknown subcommand " + Quoted(sub) + " (expected pack, unpack, check or pack-all)");
}

}  // namespace cli
