// The help of battlesim-cli: the whole text lists every command, and each
// command asked for --help answers with its own usage alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli_runner.h"

namespace {

namespace fs = std::filesystem;

using cli::testing::CliRun;

struct CommandForms {
  std::string name;
  std::vector<std::string> forms;  // the start of each of its usage lines
};

const std::vector<CommandForms> kCommands = {
    {"balance", {"  balance pack SOURCE.tsv OUT.bytes", "  balance unpack IN.bytes OUT.tsv", "  balance check [FILE]"}},
    {"stage",
     {"  stage pack SOURCE.txt OUT.bytes", "  stage unpack IN.bytes OUT.txt", "  stage pack-all SOURCE_DIR STAGE_DIR",
      "  stage check [FILE...]"}},
    {"kinds", {"  kinds "}},
    {"matrix", {"  matrix [--cost C]"}},
    {"army", {"  army code FILE", "  army decode CODE FILE"}},
    {"battle", {"  battle (--army FILE | --army-code CODE)"}},
    {"replay", {"  replay FILE [--json]"}},
    {"batch", {"  batch FILE|- [--threads N] [--shard I/N]"}},
    {"solve", {"  solve (--level N | --stage FILE)"}},
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

bool HasLineStarting(const std::string& text, const std::string& start) {
  for (const std::string& line : Lines(text)) {
    if (line.rfind(start, 0) == 0) return true;
  }
  return false;
}

class CliHelpTest : public cli::testing::ScratchTest {
 protected:
  CliRun Cli(const std::vector<std::string>& args) { return cli::testing::RunCli(args, dir); }
};

TEST_F(CliHelpTest, TheWholeHelpListsEveryFormOfEveryCommand) {
  const CliRun r = Cli({"--help"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const CommandForms& c : kCommands) {
    for (const std::string& form : c.forms) EXPECT_TRUE(HasLineStarting(r.out, form)) << form;
  }
}

TEST_F(CliHelpTest, EachCommandAnswersHelpWithItsOwnUsageOnly) {
  const size_t whole = Lines(Cli({"--help"}).out).size();
  for (const CommandForms& c : kCommands) {
    SCOPED_TRACE(c.name);
    const CliRun r = Cli({c.name, "--help"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("Usage: battlesim-cli [--assets DIR] " + c.name + " ", 0), 0u) << r.out;
    for (const std::string& form : c.forms) EXPECT_TRUE(HasLineStarting(r.out, form)) << form << "\n" << r.out;
    for (const CommandForms& other : kCommands) {
      if (other.name == c.name) continue;
      EXPECT_FALSE(HasLineStarting(r.out, "  " + other.name + " ")) << other.name << " in\n" << r.out;
    }
    EXPECT_LT(Lines(r.out).size(), whole / 2) << r.out;
  }
}

// Wherever --help stands, and whatever else the line holds, the command
// named first decides whose usage is shown; nothing is run.
TEST_F(CliHelpTest, HelpAnywhereOnTheLineShowsTheCommandsUsage) {
  const std::string stage = Cli({"stage", "--help"}).out;
  const std::vector<std::vector<std::string>> lines = {
      {"--help", "stage"}, {"stage", "-h"}, {"stage", "pack", "--help"},
      {"stage", "pack", "no-such.txt", (dir / "out.bytes").string(), "--help"},
      {"--assets", (dir / "nowhere").string(), "stage", "check", "--help"}};
  for (const auto& args : lines) {
    SCOPED_TRACE(args.back());
    const CliRun r = Cli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, stage);
  }
  EXPECT_FALSE(fs::exists(dir / "out.bytes"));
}

TEST_F(CliHelpTest, HelpOfAnUnknownCommandIsAnError) {
  const CliRun r = Cli({"nosuch", "--help"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "battlesim-cli: unknown command 'nosuch' (try --help)\n");
}

TEST_F(CliHelpTest, StageWithoutAKnownVerbNamesAllFour) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"stage"}, {"stage", "repack", "x"}}) {
    SCOPED_TRACE(args.back());
    const CliRun r = Cli(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find("pack, unpack, check or pack-all"), std::string::npos) << r.err;
  }
}

// The lobby and the custom battle hide every card's lock; only the
// catalogue asks whether an epic kind was bought.
TEST_F(CliHelpTest, KindsSaysTheLobbyDeploysEpicKindsUnbought) {
  const CliRun r = Cli({"kinds"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(),
            "Tier E kinds (epic) are sold for gems in the catalogue; the lobby and the custom battle deploy every "
            "kind, bought or not.");
}

}  // namespace
