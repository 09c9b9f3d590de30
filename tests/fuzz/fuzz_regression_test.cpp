// Every fuzz target over its committed inputs: the seeds fuzz/seeds.txt names
// (the shipped files) and every input a fuzzing run crashed on, kept in
// fuzz/regressions/TARGET/. A target aborts on a crash or a broken promise,
// which fails this test; the sanitizer build of CI runs it too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::vector<fs::path> FilesIn(const fs::path& dir, const std::string& end) {
  std::vector<fs::path> files;
  if (!fs::is_directory(dir)) return files;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    if (e.is_regular_file() && EndsWith(e.path().filename().string(), end)) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The seed files of target as fuzz/seeds.txt gives them.
std::vector<fs::path> Seeds(const std::string& target) {
  const fs::path root = BS_SOURCE_DIR;
  std::ifstream list(root / "fuzz/seeds.txt");
  std::vector<fs::path> files;
  std::string line;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    std::string name, dir, end;
    fields >> name >> dir >> end;
    if (name != target) continue;
    for (const fs::path& f : FilesIn(root / dir, end)) files.push_back(f);
  }
  return files;
}

class FuzzRegressionTest : public ::testing::TestWithParam<fuzz::Target> {};

TEST_P(FuzzRegressionTest, CommittedInputsRunClean) {
  const fuzz::Target& target = GetParam();
  fuzz::SetAssetDir(BS_ASSET_DIR);
  const std::vector<fs::path> seeds = Seeds(target.name);
  ASSERT_FALSE(seeds.empty()) << "fuzz/seeds.txt names no existing seed for " << target.name;
  std::vector<fs::path> inputs = seeds;
  for (const fs::path& f : FilesIn(fs::path(BS_SOURCE_DIR) / "fuzz/regressions" / target.name, "")) {
    inputs.push_back(f);
  }
  for (const fs::path& f : inputs) {
    SCOPED_TRACE(f.string());
    const std::vector<uint8_t> bytes = ReadFile(f);
    target.run(bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressionTest, ::testing::ValuesIn(fuzz::Targets().begin(), fuzz::Targets().end()),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
