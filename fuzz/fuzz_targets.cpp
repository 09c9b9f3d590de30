#include "fuzz_targets.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "army_text.h"
#include "balance_text.h"
#include "cli_io.h"
#include "json_value.h"
#include "engine/assets.h"
#include "game/stat.h"
#include "progress/lang.h"
#include "setup/stage_file.h"

#ifndef BS_ASSET_DIR
#define BS_ASSET_DIR "assets/Resources"
#endif

namespace fuzz {
namespace {

std::string g_assetDir = BS_ASSET_DIR;

// A broken promise of a reader: reported like a crash, so that libFuzzer keeps
// the input and the regression test fails on it.
void Require(bool ok, const char* target, const char* promise) {
  if (ok) return;
  std::fprintf(stderr, "fuzz %s: broken promise: %s\n", target, promise);
  std::abort();
}

// The explicit length keeps zero bytes inside the input, so the text readers see them too.
std::string AsText(Input input) { return std::string(reinterpret_cast<const char*>(input.data()), input.size()); }

std::vector<uint8_t> PackStats(const game::stat::Stats& stats) {
  game::ByteWriter writer;
  stats.Pack(writer);
  return writer.Bytes();
}

// Whether two record lists hold the same records in the same order; where
// they came from does not matter.
bool SameRecords(const std::vector<cli::BalanceRecord>& a, const std::vector<cli::BalanceRecord>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!(a[i].stat == b[i].stat)) return false;
  }
  return true;
}

}  // namespace

// Call this before the first battle input: that target loads its balance table from here once per
// process and keeps it, so a later change does not reach it.
void SetAssetDir(const std::string& dir) { g_assetDir = dir; }
const std::string& AssetDir() { return g_assetDir; }

std::span<const Target> Targets() {
  static constexpr Target targets[] = {
      {"balance-bytes", BalanceBytes}, {"balance-text", BalanceText}, {"stage-bytes", StageBytes},
      {"stage-text", StageText},       {"army", ArmyText},            {"lang", LangTable},
      {"wav", Wav},                    {"png", Png},                  {"battle", Battle},
      {"batch-json", BatchJson},
  };
  return targets;
}

const Target* FindTarget(const std::string& name) {
  for (const Target& t : Targets()) {
    // Compares the characters, not the pointers, and needs an exact match; an unknown name gives
    // null.
    if (name == t.name) return &t;
  }
  return nullptr;
}

void BalanceBytes(Input input) {
  cli::ProblemList problems;
  const std::vector<cli::BalanceRecord> records = cli::ReadBalanceBytes("fuzz.bytes", input, problems);
  // Taken before the rule checks add to the same list: a table may break a balance rule and still
  // have been read whole, and only the reading decides whether the promises below apply.
  const bool sound = problems.empty();
  cli::CheckBalanceRules(records, problems, true);
  problems.clear();
  cli::CheckBalanceRules(records, problems, false);

  bool loaded = false;
  // Runs for unsound input as well. DataError counts as a refusal; an exception of another type
  // escapes and ends the run.
  try {
    loaded = game::Stat::LoadData(input);
  } catch (const game::DataError&) {
    loaded = false;
  }
  if (!sound) return;
  // Checked in one direction only: the game may load a table in which the checker found problems.
  Require(loaded, "balance-bytes", "a table the checker reads whole loads into the game");
  const game::stat::Stats stats = cli::ToStats(records);
  Require(PackStats(stats) == std::vector<uint8_t>(input.begin(), input.end()), "balance-bytes",
          "a table read whole packs back to the same bytes");

  // Unpacking to text and packing again gives the same table, unless unpack
  // refuses the table's texts.
  if (!cli::TextCellProblems(records).empty()) return;
  cli::ProblemList textProblems;
  const std::vector<cli::BalanceRecord> again =
      cli::ParseBalanceTsv("fuzz.tsv", cli::FormatBalanceTsv(stats, {}), textProblems);
  Require(textProblems.empty() && SameRecords(records, again), "balance-bytes",
          "unpack then pack gives back the same table");
}

void BalanceText(Input input) {
  cli::ProblemList problems;
  const std::vector<cli::BalanceRecord> records = cli::ParseBalanceTsv("fuzz.tsv", AsText(input), problems);
  const bool sound = problems.empty();
  cli::CheckBalanceRules(records, problems, true);
  if (!sound) return;

  const game::stat::Stats stats = cli::ToStats(records);
  const std::vector<uint8_t> bytes = PackStats(stats);
  cli::ProblemList byteProblems;
  const std::vector<cli::BalanceRecord> fromBytes = cli::ReadBalanceBytes("fuzz.bytes", bytes, byteProblems);
  Require(byteProblems.empty() && SameRecords(records, fromBytes), "balance-text",
          "a packed table reads back the same");

  // Unlike in BalanceBytes, no table is excused for its texts here: these cells came from a text,
  // so they must survive being written as one.
  cli::ProblemList textProblems;
  const std::vector<cli::BalanceRecord> again =
      cli::ParseBalanceTsv("fuzz.tsv", cli::FormatBalanceTsv(stats, {}), textProblems);
  Require(textProblems.empty() && SameRecords(records, again), "balance-text",
          "a parsed table formats to a text that parses to the same table");
}

void StageBytes(Input input) {
  const std::vector<uint8_t> bytes(input.begin(), input.end());
  const std::vector<stage::Problem> problems = stage::CheckStage(input);
  cli::CheckStageBytes("fuzz.bytes", bytes, false);
  cli::CheckStageBytes("fuzz.bytes", bytes, true);
  // Unpacks directly, besides the LoadStage call below. The result is dropped; a FormatError is an
  // accepted answer.
  try {
    stage::StageData plain;
    stage::Reader reader(input);
    plain.Unpack(reader);
  } catch (const stage::FormatError&) {
  }

  stage::StageData data;
  bool loaded = true;
  try {
    data = stage::LoadStage(input);
  } catch (const stage::FormatError&) {
    loaded = false;
  }
  // Holds both ways: a stage that loads despite a reported problem fails, and so does a clean one
  // that is refused.
  Require(loaded == problems.empty(), "stage-bytes", "a stage loads exactly when the check finds no problem");
  if (!loaded) return;
  Require(data.ToBytes() == bytes, "stage-bytes", "a loaded stage packs back to the same bytes");

  cli::ProblemList textProblems;
  const stage::StageData again = cli::ParseStageText("fuzz.txt", cli::FormatStageText(data), false, textProblems);
  Require(textProblems.empty() && again == data, "stage-bytes", "a loaded stage unpacks to a text that packs the same");
}

void StageText(Input input) {
  cli::ProblemList problems;
  const stage::StageData data = cli::ParseStageText("fuzz.txt", AsText(input), false, problems);
  // A separate list, so that problems found only with the flag set do not skip the promises below.
  cli::ProblemList withRecords;
  cli::ParseStageText("fuzz.txt", AsText(input), true, withRecords);
  if (!problems.empty()) return;
  Require(stage::CheckStage(data.ToBytes()).empty(), "stage-text",
          "a stage the text reader accepts passes the binary check");
  cli::ProblemList textProblems;
  const stage::StageData again = cli::ParseStageText("fuzz.txt", cli::FormatStageText(data), false, textProblems);
  Require(textProblems.empty() && again == data, "stage-text", "a stage formats to a text that parses the same");
}

void ArmyText(Input input) {
  cli::ProblemList problems;
  const std::vector<cli::ArmyUnit> units = cli::ParseArmy("fuzz.txt", AsText(input), false, problems);
  cli::ProblemList withRecords;
  cli::ParseArmy("fuzz.txt", AsText(input), true, withRecords);
  Require(!units.empty() || !problems.empty(), "army", "an army without units is a problem");
  // Also runs when problems were reported, so units kept from a partly bad army must be valid too.
  for (const cli::ArmyUnit& u : units) {
    Require(stage::IsDeployable(static_cast<int32_t>(u.uid)), "army", "every unit read is deployable");
    Require(u.x >= stage::MIN_X && u.x <= stage::MAX_X && u.y >= stage::MIN_Y && u.y <= stage::MAX_Y, "army",
            "every unit read stands in the bottom half");
  }
}

namespace {

// Every number of v holds what its digits say: its value when int64 has it,
// marked inexact (and 0) when not; every string quotes and parses back.
void CheckJsonValue(const cli::JsonValue& v) {
  if (v.kind == cli::JsonValue::Kind::Number) {
    int64_t parsed = 0;
    const char* first = v.text.data();
    const auto [ptr, ec] = std::from_chars(first, first + v.text.size(), parsed);
    Require(ptr == first + v.text.size() || ec == std::errc::result_out_of_range, "batch-json",
            "a number's text is its digits");
    Require(v.exact == (ec == std::errc()), "batch-json", "a number is exact exactly when int64 holds it");
    Require(v.exact ? v.number == parsed : v.number == 0, "batch-json", "a number never wraps");
  }
  if (v.kind == cli::JsonValue::Kind::String) {
    cli::JsonValue back;
    std::string error;
    Require(cli::ParseJson(cli::JsonQuoted(v.text), back, error) && back.text == v.text, "batch-json",
            "a string quotes to a literal that reads back the same");
  }
  for (const cli::JsonValue& item : v.items) CheckJsonValue(item);
  for (const cli::JsonMember& member : v.members) CheckJsonValue(member.second);
}

}  // namespace

void BatchJson(Input input) {
  const std::string text = AsText(input);
  cli::JsonValue value;
  std::string error;
  bool tooMany = false;
  if (cli::ParseJson(text, value, error, 64, &tooMany)) CheckJsonValue(value);
  if (!cli::ParseJson(text, value, error)) return;
  CheckJsonValue(value);
}

void LangTable(Input input) {
  const std::string text = AsText(input);
  // The languages share Lang::_map, one after the other. If English is found and Korean is not,
  // the failed Init must also have removed the English entries.
  for (const char* language : {"English", "Korean", "Key"}) {
    const bool found = Lang::Init(language, text);
    if (!found) {
      Require(Lang::_map.empty(), "lang", "a table without the language's column leaves no entries");
      continue;
    }
    for (const auto& [key, value] : Lang::_map) {
      Require(Lang::Has(key) && Lang::Get(key) == value, "lang", "every loaded key reads back its text");
    }
  }
}

void Wav(Input input) {
  std::string error;
  const auto clip = engine::DecodeWav(std::vector<uint8_t>(input.begin(), input.end()), "fuzz.wav", &error);
  if (!clip) {
    Require(!error.empty(), "wav", "a refused sound says why");
    return;
  }
  // The channel count is tested first because the remainder would divide by zero without it. Seven
  // samples in two channels leave one over and fail.
  Require(clip->channels >= 1 && clip->samples.size() % static_cast<size_t>(clip->channels) == 0, "wav",
          "a decoded sound holds whole frames");
}

void Png(Input input) {
  std::string error;
  const auto texture = engine::DecodePng(std::vector<uint8_t>(input.begin(), input.end()), "fuzz.png", &error);
  if (!texture) {
    Require(!error.empty(), "png", "a refused image says why");
    return;
  }
  // Widening before multiplying avoids int overflow: 40000 by 40000 pixels need 6.4 billion bytes.
  // A 2 by 3 image must hold exactly 24.
  Require(texture->width > 0 && texture->height > 0 &&
              texture->rgba.size() == static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4,
          "png", "a decoded image holds width * height RGBA pixels");
}

}  // namespace fuzz
