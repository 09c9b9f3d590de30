#include "setup/stage_file.h"
#include "game/unit_limits.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using stage::StageData;
using stage::UnitInfo;

// Inputs made here take their byte order from the Writer. The tests with literal bytes are what
// pin that order.
std::vector<uint8_t> Ints(std::initializer_list<int32_t> values) {
  stage::Writer writer;
  for (int32_t v : values) writer.WriteInt32(v);
  return writer.bytes();
}

TEST(StageFileTest, WorkedExampleIsTwentyEightExactBytes) {
  StageData data;
  data.no = 3;
  data.nation = 2;
  data.salary = 1500;
  data.unitInfos.push_back(UnitInfo(8, -150, -950));
  // 1500 is 0x05DC, stored low byte first as DC 05 00 00. In two's complement -150 is 0xFFFFFF6A
  // and -950 is 0xFFFFFC4A. A header of 16 bytes and one unit of 12 make 28.
  const std::vector<uint8_t> expected = {0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0xDC, 0x05,
                                         0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,
                                         0x6A, 0xFF, 0xFF, 0xFF, 0x4A, 0xFC, 0xFF, 0xFF};
  EXPECT_EQ(data.ToBytes(), expected);

  stage::Reader reader(expected);
  StageData back;
  back.Unpack(reader);
  EXPECT_EQ(back, data);
  EXPECT_EQ(reader.remaining(), 0u);
}

TEST(StageFileTest, RoundTripKeepsUnitOrderAndExtremeValues) {
  StageData data;
  data.no = -7;
  data.nation = 1;
  data.salary = INT32_MAX;
  // Two equal units and values far outside the field must survive: packing and unpacking neither
  // merge, sort nor range-check units.
  data.unitInfos = {UnitInfo(19, 2600, -4000), UnitInfo(1, -2600, 0), UnitInfo(19, 2600, -4000),
                    UnitInfo(INT32_MIN, INT32_MAX, -1)};
  const std::vector<uint8_t> bytes = data.ToBytes();
  ASSERT_EQ(bytes.size(), 16u + 12u * 4u);
  stage::Reader reader(bytes);
  StageData back;
  back.Unpack(reader);
  EXPECT_EQ(back, data);
}

// The format holds a stage without units, and the plain reader reads it;
// the checked reader, which every way into a battle goes through, refuses
// it: such a level is won at its first frame.
TEST(StageFileTest, EmptyStageIsSixteenBytesAndRefusedByTheCheckedReader) {
  StageData data;
  data.no = 1;
  const std::vector<uint8_t> bytes = data.ToBytes();
  EXPECT_EQ(bytes.size(), 16u);
  stage::Reader reader(bytes);
  StageData back;
  back.Unpack(reader);
  EXPECT_TRUE(back.unitInfos.empty());
  try {
    stage::LoadStage(bytes);
    ADD_FAILURE() << "loaded";
  } catch (const stage::FormatError& e) {
    EXPECT_EQ(e.offset(), 12u);
    EXPECT_STREQ(e.what(), "byte 12: the stage has no units; a level needs an opponent army");
  }
}

TEST(StageFileTest, UnpackReadsNoUnitForNegativeCount) {
  const std::vector<uint8_t> bytes = Ints({1, 1, 100, -5});
  stage::Reader reader(bytes);
  StageData data;
  // This unit must be gone afterwards: Unpack replaces the list and does not add to it.
  data.unitInfos.push_back(UnitInfo(1, 0, 0));
  data.Unpack(reader);
  EXPECT_TRUE(data.unitInfos.empty());
}

TEST(StageFileTest, UnpackOfHugeCountFailsAtFirstMissingByte) {
  // A count near INT32_MAX must not reserve memory for units that are not there.
  const std::vector<uint8_t> bytes = Ints({1, 1, 100, INT32_MAX, 8, -150});
  stage::Reader reader(bytes);
  StageData data;
  try {
    data.Unpack(reader);
    FAIL() << "no error";
  } catch (const stage::FormatError& e) {
    // The header fills bytes 0 to 15, uid 8 starts at 16 and x -150 at 20, so y would start at 24,
    // just where the data ends.
    EXPECT_EQ(e.offset(), 24u);
    EXPECT_STREQ(e.what(), "byte 24: file ends inside the y of unit 0 (4 bytes needed, 0 left)");
  }
}

// One input for CheckStage with the full list of problems expected, in order. An empty list means
// that the bytes are accepted.
struct CheckCase {
  const char* name;
  std::vector<uint8_t> bytes;
  std::vector<stage::Problem> problems;
};

TEST(StageFileTest, CheckReportsEveryProblemWithItsOffset) {
  // A sound stage of n riflemen.
  auto riflemen = [](int32_t n) {
    std::vector<int32_t> ints = {3, 2, 1500, n};
    for (int32_t k = 0; k < n; ++k) ints.insert(ints.end(), {8, -2600 + k % 50 * 100, -100 - k / 50 * 90});
    std::vector<uint8_t> bytes;
    for (int32_t v : ints) {
      for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b)));
    }
    return bytes;
  };
  const std::vector<uint8_t> atLimit = riflemen(game::MAX_UNITS_PER_SIDE);
  const std::vector<uint8_t> pastLimit = riflemen(game::MAX_UNITS_PER_SIDE + 1);
  std::vector<uint8_t> cut = Ints({3, 2, 1500, 2, 8, -150, -950, 8});
  cut.push_back(0x11);
  std::vector<uint8_t> oddTail = Ints({3, 2, 1500, 1, 8, -150, -950});
  oddTail.insert(oddTail.end(), {1, 2, 3});
  const std::vector<CheckCase> cases = {
      {"sound", Ints({3, 2, 1500, 1, 8, -150, -950}), {}},
      {"empty file", {}, {{0, "file ends inside the stage number (4 bytes needed, 0 left)"}}},
      {"cut in header", {3, 0, 0, 0, 2, 0}, {{4, "file ends inside the nation (4 bytes needed, 2 left)"}}},
      {"cut in units", cut, {{33, "file is truncated: 2 units need 40 bytes, the file has 33"}}},
      {"trailing bytes", oddTail, {{28, "3 bytes after the last unit"}}},
      {"bad header values",
       Ints({3, 5, -1, -2}),
       {{4, "nation 5 is not 0 (NONE), 1 (USA) or 2 (GER)"},
        {8, "salary -1 is negative"},
        {12, "unit count -2 is negative"}}},
      // A stage that loads must unpack to a source that packs again.
      {"salary beyond the sources' bound", Ints({3, 2, 100001, 1, 8, 0, -100}),
       {{8, "salary 100001 is out of range (0..100000)"}}},
      {"salary at the bound", Ints({3, 2, 100000, 1, 8, 0, -100}), {}},
      {"stage number below 1", Ints({0, 2, 100, 1, 8, 0, -100}), {{0, "stage number 0 is not a level (1 or more)"}}},
      {"no units", Ints({3, 2, 100, 0}), {{12, "the stage has no units; a level needs an opponent army"}}},
      {"units at the limit", atLimit, {}},
      {"units past the limit", pastLimit, {{12, "unit count: 2001 units on one side; the limit is 2000 units a side"}}},
      {"bad units",
       Ints({3, 2, 1500, 4, 7, 0, -100, 1, 2601, -100, 37, 0, 1, 15, 0, -4000}),
       {{16, "unit 0: uid 7 is not a deployable kind"},
        {32, "unit 1: position (2601, -100) is outside the bottom half (x -2600..2600, y -4000..0)"},
        {40, "unit 2: uid 37 is not a deployable kind"},
        {44, "unit 2: position (0, 1) is outside the bottom half (x -2600..2600, y -4000..0)"}}},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<stage::Problem> got = stage::CheckStage(c.bytes);
    ASSERT_EQ(got.size(), c.problems.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].offset, c.problems[i].offset);
      EXPECT_EQ(got[i].message, c.problems[i].message);
    }
  }
}

TEST(StageFileTest, LoadStageThrowsTheFirstProblem) {
  try {
    // One unit ends the stage at 16 + 12 = 28, so the last integer is left over as 4 bytes.
    stage::LoadStage(Ints({3, 2, 1500, 1, 8, -150, -950, 0}));
    FAIL() << "no error";
  } catch (const stage::FormatError& e) {
    EXPECT_STREQ(e.what(), "byte 28: 4 bytes after the last unit");
  }
}

TEST(StageFileTest, EditorNationRuleTakesOnlyExactNames) {
  const struct {
    const char* name;
    int32_t nation;
  } cases[] = {{"NONE", 0}, {"USA", 1}, {"GER", 2}, {"", 0},      {"usa", 0},
               {"Ger", 0},  {"GER ", 0}, {"UK", 0}, {"USAGER", 0}};
  // A wrong case, a trailing space or a longer name gives 0 without an error, so the result cannot
  // be told from NONE.
  for (const auto& c : cases) EXPECT_EQ(stage::NationFromName(c.name), c.nation) << c.name;
}

TEST(StageFileTest, MakeStageKeepsPlacementOrder) {
  const std::vector<UnitInfo> placed = {UnitInfo(19, 50, -150), UnitInfo(1, -2350, -3950),
                                        UnitInfo(19, 50, -150)};
  const StageData data = stage::MakeStage(12, "USA", 900, placed);
  EXPECT_EQ(data.no, 12);
  EXPECT_EQ(data.nation, 1);
  EXPECT_EQ(data.salary, 900);
  EXPECT_EQ(data.unitInfos, placed);
  // MakeStage applies the same exact-name rule, so "Usa" quietly becomes nation 0.
  EXPECT_EQ(stage::MakeStage(12, "Usa", 900, placed).nation, 0);
}

// A file that cannot be opened gives an empty vector, not an error, so a comparison with expected
// bytes fails.
std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(StageFileTest, EditorSaveWritesTheStageUnderTheProjectFolder) {
  namespace fs = std::filesystem;
  const fs::path cwd = fs::temp_directory_path() / ("bs_stage_save_" + std::to_string(getpid()));
  // The folder must be absent at the start: the first save is expected to fail and to leave it
  // absent.
  fs::remove_all(cwd);
  const fs::path folder = cwd / "Assets/Resources/Data/Stage";
  EXPECT_EQ(stage::StageSavePath(cwd.string(), 3), cwd.string() + "/Assets/Resources/Data/Stage/3.bytes");

  const std::vector<UnitInfo> placed = {UnitInfo(8, -150, -950)};
  // Without the resource folder nothing is written and the error names the file.
  try {
    stage::SaveStage(cwd.string(), 3, "GER", 1500, placed);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("3.bytes: cannot write"), std::string::npos) << e.what();
  }
  // SaveStage must not create missing folders, so not even the top one may have appeared.
  EXPECT_FALSE(fs::exists(cwd));

  fs::create_directories(folder);
  EXPECT_EQ(stage::SaveStage(cwd.string(), 3, "GER", 1500, placed), ">>>>> write complete:3");
  const std::vector<uint8_t> worked = {0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0xDC, 0x05,
                                       0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,
                                       0x6A, 0xFF, 0xFF, 0xFF, 0x4A, 0xFC, 0xFF, 0xFF};
  EXPECT_EQ(FileBytes(folder / "3.bytes"), worked);

  // Saving the same number again replaces the file; an unknown nation name is NONE.
  EXPECT_EQ(stage::SaveStage(cwd.string(), 3, "Germany", 900, {}), ">>>>> write complete:3");
  // The new file has 16 bytes where the old one had 28, so nothing of the old content may remain
  // behind the header.
  EXPECT_EQ(FileBytes(folder / "3.bytes"), Ints({3, 0, 900, 0}));
  // A single entry shows that the two saves left no temporary file beside 3.bytes.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  // A stage number naming a folder cannot be replaced; the old folder stays.
  fs::create_directories(folder / "4.bytes");
  EXPECT_THROW(stage::SaveStage(cwd.string(), 4, "USA", 900, placed), std::runtime_error);
  EXPECT_TRUE(fs::is_directory(folder / "4.bytes"));
  EXPECT_FALSE(fs::exists(folder / "4.bytes.partial"));
  fs::remove_all(cwd);
}

TEST(StageFileTest, ResourcePathHasNoLeadingZeros) {
  // A resource path carries no extension, unlike the path that StageSavePath gives for the file on
  // disk.
  EXPECT_EQ(stage::StageResourcePath(7), "Data/Stage/7");
  EXPECT_EQ(stage::StageResourcePath(40), "Data/Stage/40");
}

}  // namespace

namespace {

// Sets an environment variable for one scope, restoring it after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(StageFileTest, UserStagesLiveInTheUsersDataFolder) {
  const struct {
    const char* xdg;
    const char* home;
    const char* folder;
  } cases[] = {
      {"/data/me", "/home/me", "/data/me/battlesim/stages"},
      {nullptr, "/home/me", "/home/me/.local/share/battlesim/stages"},
      {"relative/dir", "/home/me", "/home/me/.local/share/battlesim/stages"},
      {"", "/home/me", "/home/me/.local/share/battlesim/stages"},
      {nullptr, nullptr, ""},
      {nullptr, "not/absolute", ""},
  };
  for (const auto& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(stage::DefaultUserStageDir(), c.folder) << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
  EXPECT_EQ(stage::UserStagePath("/data/me/battlesim/stages", 7), "/data/me/battlesim/stages/7.bytes");
}

}  // namespace
