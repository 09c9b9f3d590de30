#include "fileio/output_clash.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class OutputClashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / ("bs_clash_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "in.txt") << "input";
    std::ofstream(dir / "other.txt") << "other";
    fs::create_hard_link(dir / "in.txt", dir / "hard.txt");
    fs::create_symlink(dir / "in.txt", dir / "soft.txt");
    fs::create_symlink(dir / "sub", dir / "sublink");
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string P(const std::string& rel) const { return (dir / rel).string(); }

  fs::path dir;
};

TEST_F(OutputClashTest, AnOutputOnAnInputOrAnotherOutputIsNamedWithBothOptions) {
  struct Row {
    const char* what;
    std::vector<fileio::NamedPath> inputs;
    std::vector<fileio::NamedPath> outputs;
    const char* clash;  // "OUT IN" options of the clash; nullptr: none
  };
  const std::vector<Row> rows = {
      {"the same spelling", {{"--army", P("in.txt")}}, {{"--record", P("in.txt")}}, "--record --army"},
      {"a hard link", {{"--army", P("in.txt")}}, {{"--record", P("hard.txt")}}, "--record --army"},
      {"a symbolic link", {{"--army", P("in.txt")}}, {{"--record", P("soft.txt")}}, "--record --army"},
      {"a relative spelling", {{"--army", P("in.txt")}}, {{"--record", P("sub/../in.txt")}}, "--record --army"},
      {"the second input", {{"--army", P("other.txt")}, {"--up-army", P("in.txt")}}, {{"--trace", P("soft.txt")}},
       "--trace --up-army"},
      {"two new outputs", {}, {{"--trace", P("new.txt")}, {"--record", P("sub/../new.txt")}}, "--record --trace"},
      {"two new outputs through a folder link", {}, {{"--trace", P("sub/n")}, {"--record", P("sublink/n")}},
       "--record --trace"},
      {"two existing outputs", {}, {{"--trace", P("in.txt")}, {"--record", P("hard.txt")}}, "--record --trace"},
      {"different files", {{"--army", P("in.txt")}}, {{"--record", P("other.txt")}}, nullptr},
      {"a new output", {{"--army", P("in.txt")}}, {{"--record", P("new.txt")}}, nullptr},
      {"two different new outputs", {}, {{"--trace", P("a.txt")}, {"--record", P("b.txt")}}, nullptr},
      {"standard output twice", {{"IN", "-"}}, {{"--trace", "-"}, {"--record", "-"}}, nullptr},
      {"options not given", {{"--army", ""}}, {{"--trace", ""}, {"--record", ""}}, nullptr},
      {"a missing input", {{"--army", P("gone.txt")}}, {{"--record", P("gone.txt")}}, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string got = fileio::FindOutputClash(row.inputs, row.outputs);
    if (row.clash == nullptr) {
      EXPECT_EQ(got, "");
      continue;
    }
    const std::string options = row.clash;
    const std::string out = options.substr(0, options.find(' '));
    const std::string in = options.substr(options.find(' ') + 1);
    EXPECT_EQ(got.rfind(out + " '", 0), 0u) << got;
    EXPECT_NE(got.find("' is the same file as " + in + " '"), std::string::npos) << got;
    EXPECT_NE(got.find("; write it to another file"), std::string::npos) << got;
    EXPECT_EQ(got.find('\n'), std::string::npos);
  }
}

}  // namespace
