#pragma once
// Runs the battlesim-cli executable as a user would, for the command-line
// tests: every argument shell-quoted, standard output and error captured in
// files of a scratch folder, the exit status as the shell reports it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace cli::testing {

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

// s in single quotes for the shell.
std::string Quote(const std::string& s);
// The tool with args, run from cwd (empty: the test's own folder); output in
// scratch/stdout and scratch/stderr.
CliRun RunCli(const std::vector<std::string>& args, const std::filesystem::path& scratch, const std::string& cwd = {});

// A fixture with a fresh scratch folder, dir, for each test: named after the
// suite, the test and this process (ctest runs the tests of one binary in
// processes side by side), and removed after the test.
class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path dir;
};

}  // namespace cli::testing
