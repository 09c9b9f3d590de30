#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fstream>
#include <iterator>

#include "app_options.h"
#include "army_text.h"
#include "game/byte_io.h"
#include "engine/settings.h"
#include "game/stat.h"
#include "game/state_hash.h"
#include "match/battle_file.h"
#include "match/headless_match.h"
#include "match/match_result.h"
#include "platform/gl/image_io.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/sound_devices.h"
#include "setup/challenge_code.h"
#include "setup/stage_file.h"

namespace app {
namespace {

namespace fs = std::filesystem;

bool Parse(std::vector<const char*> args, Options& out, std::string& error) {
  // The parser expects a program name in front, as in a real argument vector. The list is taken by
  // value, so the caller's copy stays as it was.
  args.insert(args.begin(), "battlesim");
  return ParseOptions(static_cast<int>(args.size()), args.data(), out, error);
}

TEST(AppOptions, HelpListsTheScenesAndTheWayToTheStageEditor) {
  const std::string help = HelpText();
  for (const char* scene : {"Home", "Lobby", "Custom", "Stat", "Game", "Editor", "Settings"}) {
    EXPECT_NE(help.find(scene), std::string::npos) << scene;
  }
  EXPECT_NE(help.find("\"Stage editor\" button on the home screen"), std::string::npos);
}

TEST(AppOptions, ReadsEveryOption) {
  Options o;
  std::string error;
  ASSERT_TRUE(Parse({"--assets", "/data", "--fullscreen", "--screenshot=shot.png", "--frames", "12", "--size",
                     "800x600"},
                    o, error))
      << error;
  EXPECT_EQ(o.assets, "/data");
  EXPECT_TRUE(o.fullscreen);
  EXPECT_EQ(o.screenshot, "shot.png");
  EXPECT_EQ(o.frames, 12);
  EXPECT_EQ(o.width, 800);
  EXPECT_EQ(o.height, 600);
  EXPECT_TRUE(o.sizeGiven);
  EXPECT_TRUE(o.fullscreenGiven);
  ASSERT_TRUE(Parse({"--fullscreen", "--windowed"}, o, error));
  EXPECT_FALSE(o.fullscreen);
  EXPECT_TRUE(o.fullscreenGiven);
  EXPECT_FALSE(o.sizeGiven);
  ASSERT_TRUE(Parse({"--script", "flow.script", "--scene", "Lobby", "--headless", "--size", "640x360"}, o, error))
      << error;
  EXPECT_EQ(o.script, "flow.script");
  EXPECT_EQ(o.scene, "Lobby");
  EXPECT_EQ(o.frames, 0) << "a headless script runs until its last step";
  ASSERT_TRUE(Parse({"--screenshot", "x.png"}, o, error));
  EXPECT_EQ(o.frames, kDefaultScreenshotFrames);
  ASSERT_TRUE(Parse({"--help"}, o, error));
  EXPECT_TRUE(o.help);
  ASSERT_TRUE(Parse({"--demo", "--headless"}, o, error));
  EXPECT_TRUE(o.demo);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, kDefaultHeadlessFrames);
  ASSERT_TRUE(Parse({}, o, error));
  EXPECT_EQ(o.frames, 0);
  EXPECT_EQ(o.width, 1280);
  // Without the flags the stored window settings apply.
  EXPECT_FALSE(o.sizeGiven);
  EXPECT_FALSE(o.fullscreenGiven);
  EXPECT_EQ(o.ads, AdsMode::None);
  ASSERT_TRUE(Parse({"--ads", "simulate"}, o, error));
  EXPECT_EQ(o.ads, AdsMode::Simulate);
  ASSERT_TRUE(Parse({"--ads=simulate", "--ads=none"}, o, error));
  EXPECT_EQ(o.ads, AdsMode::None);
}

TEST(AppOptions, RefusesBadInputWithAOneLineReason) {
  struct Row {
    std::vector<const char*> args;
    const char* message;
  };
  const Row rows[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"map.txt"}, "unknown option 'map.txt'"},
      {{"--assets"}, "--assets needs a directory"},
      {{"--assets="}, "--assets needs a directory"},
      {{"--screenshot"}, "--screenshot needs a file name"},
      {{"--frames", "0"}, "--frames needs a whole number from 1 to 10000000, not '0'"},
      {{"--frames", "ten"}, "--frames needs a whole number from 1 to 10000000, not 'ten'"},
      {{"--frames", "5x"}, "--frames needs a whole number from 1 to 10000000, not '5x'"},
      {{"--frames", "99999999999"}, "--frames needs a whole number from 1 to 10000000, not '99999999999'"},
      {{"--size", "800"}, "--size needs WIDTHxHEIGHT, each from 64 to 8192, not '800'"},
      {{"--size", "10x10"}, "--size needs WIDTHxHEIGHT, each from 64 to 8192, not '10x10'"},
      {{"--size", "16384x16384"}, "--size needs WIDTHxHEIGHT, each from 64 to 8192, not '16384x16384'"},
      {{"--size", "8193x720"}, "--size needs WIDTHxHEIGHT, each from 64 to 8192, not '8193x720'"},
      {{"--help=yes"}, "--help takes no value"},
      {{"--headless", "--screenshot", "a.png"}, "--screenshot needs a window; it cannot go with --headless"},
      {{"--result", "r.json"}, "--result goes with --battle or --replay"},
      {{"--battle", "--army", "a.txt", "--level", "2", "--replay", "b.txt"}, "--battle and --replay cannot go together"},
      {{"--replay", "b.txt", "--scene", "Home"}, "--replay cannot go with --scene or --lineup"},
      {{"--script"}, "--script needs a file name"},
      {{"--script="}, "--script needs a file name"},
      {{"--script", "a.script", "--demo"}, "--script cannot go with --battle, --replay, --lineup or --demo"},
      {{"--script", "a.script", "--replay", "b.txt"}, "--script cannot go with --battle, --replay, --lineup or --demo"},
      {{"--script", "a.script", "--screenshot", "s.png"},
       "--script cannot go with --screenshot or --frames (its own shot and wait steps do that)"},
      {{"--ads"}, "--ads needs none or simulate"},
      {{"--ads", "real"}, "--ads needs none or simulate, not 'real'"},
      {{"--quality"}, "--quality needs low, medium or high"},
      {{"--quality", "ultra"}, "--quality needs low, medium or high, not 'ultra'"},
      {{"--quality=Low"}, "--quality needs low, medium or high, not 'Low'"},
      {{"--frame-stats"}, "--frame-stats needs a file name"},
      {{"--headless", "--frame-stats", "s.jsonl"}, "--frame-stats and --quality need a window; they cannot go with --headless"},
      {{"--headless", "--quality", "low"}, "--frame-stats and --quality need a window; they cannot go with --headless"},
  };
  for (const Row& row : rows) {
    Options o;
    std::string error;
    EXPECT_FALSE(Parse(row.args, o, error)) << row.message;
    EXPECT_EQ(error, row.message);
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

// The game's outputs (--result, --screenshot) against its inputs (--army,
// --up-army, --replay) and each other: refused while the options are read,
// before any file is opened.
TEST(AppOptions, AnOutputOverAnInputOrTheOtherOutputIsRefused) {
  const fs::path dir = fs::temp_directory_path() / ("bs_app_clash_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* name : {"a.txt", "u.txt", "b.txt"}) std::ofstream(dir / name) << "kept\n";
  fs::create_symlink(dir / "a.txt", dir / "a-link.txt");
  fs::create_hard_link(dir / "u.txt", dir / "u-hard.txt");
  const std::string a = (dir / "a.txt").string();
  const std::string aLink = (dir / "a-link.txt").string();
  const std::string u = (dir / "u.txt").string();
  const std::string uHard = (dir / "u-hard.txt").string();
  const std::string b = (dir / "b.txt").string();
  const std::string fresh = (dir / "new.png").string();
  const std::string freshAgain = (dir / "." / "new.png").string();
  struct Row {
    std::vector<const char*> args;
    const char* output;
    const char* input;
  };
  const Row rows[] = {
      {{"--headless", "--battle", "--army", a.c_str(), "--level", "2", "--result", a.c_str()}, "--result", "--army"},
      {{"--headless", "--battle", "--army", a.c_str(), "--level", "2", "--result", aLink.c_str()}, "--result", "--army"},
      {{"--headless", "--battle", "--army", a.c_str(), "--up-army", u.c_str(), "--result", uHard.c_str()}, "--result",
       "--up-army"},
      {{"--headless", "--replay", b.c_str(), "--result", b.c_str()}, "--result", "--replay"},
      {{"--battle", "--army", a.c_str(), "--level", "2", "--screenshot", aLink.c_str()}, "--screenshot", "--army"},
      {{"--battle", "--army", a.c_str(), "--up-army", u.c_str(), "--screenshot", uHard.c_str()}, "--screenshot",
       "--up-army"},
      {{"--replay", b.c_str(), "--screenshot", b.c_str()}, "--screenshot", "--replay"},
      {{"--battle", "--army", a.c_str(), "--level", "2", "--result", fresh.c_str(), "--screenshot", freshAgain.c_str()},
       "--screenshot", "--result"},
  };
  for (const Row& row : rows) {
    Options o;
    std::string error;
    EXPECT_FALSE(Parse(row.args, o, error)) << row.output << " over " << row.input;
    EXPECT_EQ(error.rfind(std::string(row.output) + " '", 0), 0u) << error;
    EXPECT_NE(error.find(std::string("' is the same file as ") + row.input + " '"), std::string::npos) << error;
  }
  Options o;
  std::string error;
  EXPECT_TRUE(Parse({"--headless", "--battle", "--army", a.c_str(), "--up-army", u.c_str(), "--result", fresh.c_str()}, o,
                    error))
      << error;
  for (const char* name : {"a.txt", "u.txt", "b.txt"}) {
    std::ifstream in(dir / name);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept\n") << name;
  }
  EXPECT_FALSE(fs::exists(fresh));
  fs::remove_all(dir);
}

// Runs the game binary with the environment given (on top of a copy of
// ours) and returns its exit code; its output goes to outFile, its errors
// to errFile (to outFile too when none is given).
int RunGame(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env,
            const std::vector<std::string>& unset, const std::string& outFile, const std::string& errFile = {}) {
  // The child leaves through _exit on failure, so it never runs the rest of the test program or
  // flushes buffers copied from the parent. Code 127 marks a child that could not start the game.
  const pid_t pid = fork();
  if (pid == 0) {
    // Removal comes before setting, so a name found in both lists ends up set.
    for (const std::string& name : unset) unsetenv(name.c_str());
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    // Without a file of its own, standard error shares standard output's open
    // file, so that neither writes over the other's lines.
    if (!freopen(outFile.c_str(), "w", stdout)) _exit(127);
    if (errFile.empty() ? dup2(fileno(stdout), fileno(stderr)) < 0 : !freopen(errFile.c_str(), "w", stderr)) {
      _exit(127);
    }
    std::vector<char*> argv;
    std::string exe = BATTLESIM_EXE;
    argv.push_back(exe.data());
    // execv wants writable, null-terminated pointers. The strings are copied in full before their
    // addresses are taken, so no later growth of the vector can move them.
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    // Reached only if execv failed, since on success it does not return.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal gives 128 plus the signal number, as shells do: an abort, signal 6,
  // becomes 134. A crash thus cannot pass for one of the game's own codes 0, 1 and 2.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadAll(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  // A file that is not there reads as empty text, so a missing output shows up as a failed
  // comparison in the caller.
  if (!f) return {};
  std::string text;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof(buf), f)) > 0;) text.append(buf, n);
  std::fclose(f);
  return text;
}

class GameBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("bs_app_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  // Settings go to a private folder, never to the user's. In sanitizer
  // builds every run is checked for leaks at its end, with the suppressions
  // of the GL drivers' own blocks that CI uses.
  std::vector<std::pair<std::string, std::string>> Offscreen() const {
    return {{"SDL_VIDEODRIVER", "offscreen"},
            {"SDL_AUDIODRIVER", "dummy"},
            {"XDG_DATA_HOME", dir_.string()},
            {"XDG_STATE_HOME", dir_.string()},
            {"ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1"},
            {"LSAN_OPTIONS", "suppressions=" BS_SOURCE_DIR "/.ci/lsan.supp"}};
  }
  fs::path dir_;
};

TEST_F(GameBinaryTest, ScreenshotOfTheDemoSceneIsWritten) {
  const std::string shot = Path("shot.png");
  const int code = RunGame({"--demo", "--size", "320x180", "--frames", "20", "--screenshot", shot}, Offscreen(), {},
                           Path("out.txt"));
  ASSERT_EQ(code, 0) << ReadAll(Path("out.txt"));
  platform::Image image;
  std::string error;
  ASSERT_TRUE(platform::LoadImageFile(shot, image, error)) << error;
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.height, 180);
  // Not a blank frame: sky at the top, ground below, and more than a few colours.
  std::vector<int> seen(64, 0);
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    // Two bits of each channel give one of 64 coarse colours. For example (200, 100, 50) becomes
    // 3, 1 and 0, which is slot 3 * 16 + 1 * 4 + 0 = 52. Alpha is left out.
    ++seen[(image.rgba[i] >> 6) * 16 + (image.rgba[i + 1] >> 6) * 4 + (image.rgba[i + 2] >> 6)];
  }
  int colours = 0;
  // A slot counts only with more than 20 of the 57600 pixels, so a few stray ones do not make a
  // colour.
  for (int n : seen) colours += n > 20 ? 1 : 0;
  EXPECT_GE(colours, 6);
}

TEST_F(GameBinaryTest, LineupSheetShowsEveryModelAndQuits) {
  const std::string sheet = Path("lineup.png");
  ASSERT_EQ(RunGame({"--lineup", sheet}, Offscreen(), {}, Path("out.txt")), 0) << ReadAll(Path("out.txt"));
  platform::Image image;
  std::string error;
  ASSERT_TRUE(platform::LoadImageFile(sheet, image, error)) << error;
  EXPECT_EQ(image.width, 1920);
  EXPECT_EQ(image.height, 1080);
  // Each close-up cell holds a drawn model: within the picture part of the
  // first cell (U_Rifle) there are pixels of other colours than its plain
  // background at its corner.
  const auto at = [&](int x, int y) {
    // Four bytes per pixel, row after row; the fourth, alpha, is not compared.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + x) * 4;
    return std::array<int, 3>{image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
  };
  const std::array<int, 3> background = at(12, 12);
  int drawn = 0;
  // Every second pixel both ways makes 65 * 80 = 5200 samples. A sample counts as drawn when its
  // three channel differences add up to more than 40, so slight shading of the background is
  // ignored.
  for (int y = 20; y < 150; y += 2) {
    for (int x = 40; x < 200; x += 2) {
      const std::array<int, 3> c = at(x, y);
      if (std::abs(c[0] - background[0]) + std::abs(c[1] - background[1]) + std::abs(c[2] - background[2]) > 40) ++drawn;
    }
  }
  EXPECT_GT(drawn, 100);
  // The sheet needs a window, so asking for it together with --headless is refused.
  EXPECT_EQ(RunGame({"--headless", "--lineup", sheet}, Offscreen(), {}, Path("out.txt")), 2);
  EXPECT_NE(ReadAll(Path("out.txt")).find("--lineup draws with the window"), std::string::npos);
}

TEST_F(GameBinaryTest, TheHomeScreenOpensFirst) {
  const std::string shot = Path("home.png");
  ASSERT_EQ(RunGame({"--size", "320x180", "--frames", "5", "--screenshot", shot}, Offscreen(), {}, Path("out.txt")), 0)
      << ReadAll(Path("out.txt"));
  // Headless runs print a summary that names the scene, which shows the start scene without
  // looking at pixels.
  EXPECT_EQ(RunGame({"--headless", "--frames", "5"}, Offscreen(), {}, Path("out.txt")), 0);
  EXPECT_EQ(ReadAll(Path("out.txt")), "battlesim: ran 5 frames headless, scene Home\n");
}

TEST_F(GameBinaryTest, TraceLinesGoToTheLogFileAndToTheTerminalOnlyWhenVerbose) {
  const struct {
    bool verbose;
  } rows[] = {{false}, {true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.verbose ? "--verbose" : "quiet");
    fs::remove_all(dir_ / "battlesim");
    std::vector<std::string> args = {"--headless", "--scene", "Stat", "--frames", "5"};
    if (row.verbose) args.push_back("--verbose");
    ASSERT_EQ(RunGame(args, Offscreen(), {}, Path("out.txt"), Path("err.txt")), 0) << ReadAll(Path("err.txt"));
    const std::string err = ReadAll(Path("err.txt"));
    const std::string log = ReadAll((dir_ / "battlesim" / "battlesim.log").string());
    // The catalogue traces every kind it lists.
    EXPECT_NE(log.find(">>>>> catalogue: U_Rifle"), std::string::npos) << log;
    EXPECT_EQ(err.find(">>>>> catalogue: U_Rifle") != std::string::npos, row.verbose) << err;
  }
}

TEST_F(GameBinaryTest, WithoutADisplayItSaysHowToRunAndExitsTwo) {
  // With a display at hand the game would really open a window, and there would be no refusal to
  // check.
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "a display is available here";
  // Offscreen() is not used here, because it names a video driver that works without a display.
  // The variable is also removed in case the test itself was started with it.
  const int code = RunGame({},
                           {{"XDG_DATA_HOME", dir_.string()},
                            {"XDG_STATE_HOME", dir_.string()},
                            {"ASAN_OPTIONS", "detect_leaks=0"}},
                           {"SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"}, Path("out.txt"));
  EXPECT_EQ(code, 2);
  const std::string out = ReadAll(Path("out.txt"));
  // Only the help: nothing from the display libraries SDL tried.
  EXPECT_EQ(out, platform::NoDisplayHelp());
  EXPECT_NE(out.find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << out;
  EXPECT_NE(out.find("battlesim-cli"), std::string::npos) << out;
}

TEST_F(GameBinaryTest, BadCommandLinesAndFoldersAreOneLineErrors) {
  struct Row {
    std::vector<std::string> args;
    int code;
    const char* text;
  };
  const Row rows[] = {
      {{"--frames", "x"}, 2, "battlesim: --frames needs a whole number from 1 to 10000000, not 'x' (try --help)\n"},
      {{"--assets", "/nonexistent-folder"}, 2,
       "battlesim: asset folder '/nonexistent-folder' does not exist (give one with --assets DIR)\n"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(RunGame(row.args, Offscreen(), {}, Path("out.txt")), row.code);
    EXPECT_EQ(ReadAll(Path("out.txt")), row.text);
  }
  EXPECT_EQ(RunGame({"--version"}, Offscreen(), {}, Path("out.txt")), 0);
  // Searching backwards from position 0 can match only at the start, so this asks whether the text
  // begins with the name.
  EXPECT_EQ(ReadAll(Path("out.txt")).rfind("battlesim ", 0), 0u);
  EXPECT_EQ(RunGame({"--help"}, Offscreen(), {}, Path("out.txt")), 0);
  EXPECT_NE(ReadAll(Path("out.txt")).find("--screenshot FILE"), std::string::npos);
}

// An asset folder the game cannot start from is refused before any window
// opens, in one line, with exit 2 (bad input), however the game was asked
// to start.
TEST_F(GameBinaryTest, AnAssetFolderWithoutUsableTablesIsRefusedInOneLine) {
  const std::string shipped = ReadAll(BS_ASSET_DIR "/Data/balance.bytes");
  const std::string lang = ReadAll(BS_ASSET_DIR "/Data/lang.txt");
  ASSERT_FALSE(shipped.empty());
  // The shipped table with one value outside its domain.
  std::string unrunnable;
  {
    const std::vector<uint8_t> bytes(shipped.begin(), shipped.end());
    game::ByteReader reader(bytes);
    game::stat::Stats stats;
    stats.Unpack(reader);
    for (game::stat::Stat& s : stats.stats) {
      if (s.uid == "G_MG") s.scatter = 2000000000;
    }
    game::ByteWriter writer;
    stats.Pack(writer);
    unrunnable.assign(writer.Bytes().begin(), writer.Bytes().end());
  }
  struct Row {
    const char* name;
    std::vector<std::pair<const char*, std::string>> files;
    std::string line;  // after "battlesim: " and the folder
  };
  const Row rows[] = {
      {"empty", {}, "' has no Data/balance.bytes; give the folder that holds the game's resources (Data/, Sounds/, ...) "
                    "with --assets DIR"},
      {"no language table", {{"Data/balance.bytes", shipped}},
       "' has no Data/lang.txt; give the folder that holds the game's resources (Data/, Sounds/, ...) with --assets DIR"},
      {"truncated table", {{"Data/balance.bytes", shipped.substr(0, 100)}, {"Data/lang.txt", lang}},
       "/Data/balance.bytes: unexpected end of data at byte 97: an integer needs 4 bytes, 3 left"},
      {"table the battle cannot run", {{"Data/balance.bytes", unrunnable}, {"Data/lang.txt", lang}},
       "/Data/balance.bytes: the battle cannot run this table: G_MG: scatter must lie in 0..10000, not 2000000000"},
      {"no English column", {{"Data/balance.bytes", shipped}, {"Data/lang.txt", "Key\tKorean\nHUMAN\t보병\n"}},
       "/Data/lang.txt: no English column in its header row"},
  };
  const std::string army = std::string(BS_SOURCE_DIR) + "/data/armies/usa_mixed.txt";
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path folder = dir_ / ("assets" + std::to_string(n++));
    fs::create_directories(folder / "Data");
    for (const auto& [name, bytes] : row.files) std::ofstream(folder / name, std::ios::binary) << bytes;
    const std::string expected =
        (row.files.empty() || row.files.size() == 1 ? "battlesim: asset folder '" : "battlesim: ") + folder.string() +
        row.line + "\n";
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--size", "160x120", "--frames", "2"},
                                                 std::vector<std::string>{"--headless", "--frames", "2"},
                                                 std::vector<std::string>{"--headless", "--battle", "--army", army,
                                                                          "--level", "2"}}) {
      std::vector<std::string> full = {"--assets", folder.string()};
      full.insert(full.end(), args.begin(), args.end());
      EXPECT_EQ(RunGame(full, Offscreen(), {}, Path("out.txt")), 2) << args[0];
      EXPECT_EQ(ReadAll(Path("out.txt")), expected) << args[0];
    }
  }
}

// A statistics file that cannot be written: one line and exit 2, and no
// window ever opens (so no screenshot either).
TEST_F(GameBinaryTest, AFrameStatsFileThatCannotBeWrittenStopsTheGameBeforeAnyWindow) {
  fs::create_directories(Path("adir"));
  for (const std::string& target : {Path("adir"), std::string("/nonexistent-dir/stats.jsonl")}) {
    const int code = RunGame({"--size", "160x120", "--frames", "2", "--screenshot", Path("shot.png"),
                              "--frame-stats", target},
                             Offscreen(), {}, Path("out.txt"));
    EXPECT_EQ(code, 2) << target;
    const std::string out = ReadAll(Path("out.txt"));
    EXPECT_EQ(out.rfind("battlesim: --frame-stats: ", 0), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_FALSE(fs::exists(Path("shot.png")));
  }
}

// A stage folder that is a file: one line and exit 2 before any window; a
// folder not made yet is the editor's to make, so the game plays.
TEST_F(GameBinaryTest, AUserStagesFolderThatIsAFileStopsTheGameBeforeAnyWindow) {
  std::ofstream(Path("stages.txt")) << "not a folder\n";
  const int code = RunGame({"--size", "160x120", "--frames", "2", "--screenshot", Path("shot.png"),
                            "--user-stages", Path("stages.txt")},
                           Offscreen(), {}, Path("out.txt"));
  EXPECT_EQ(code, 2);
  EXPECT_EQ(ReadAll(Path("out.txt")), "battlesim: --user-stages: '" + Path("stages.txt") + "' is not a directory\n");
  EXPECT_FALSE(fs::exists(Path("shot.png")));
  EXPECT_EQ(RunGame({"--size", "160x120", "--frames", "2", "--screenshot", Path("shot.png"), "--user-stages",
                     Path("later/stages")},
                    Offscreen(), {}, Path("out.txt")),
            0)
      << ReadAll(Path("out.txt"));
  EXPECT_TRUE(fs::exists(Path("shot.png")));
}

// One JSON line per frame with every field; the preset is --quality's, else
// the one the settings screen stored, else the context's (llvmpipe: low).
TEST_F(GameBinaryTest, FrameStatsWriteOneLinePerFrameWithTheQualityInForce) {
  const auto run = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {"--size", "320x180", "--frames", "6", "--frame-stats", Path("stats.jsonl")};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(RunGame(args, Offscreen(), {}, Path("out.txt")), 0) << ReadAll(Path("out.txt"));
    std::ifstream in(Path("stats.jsonl"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  };
  std::vector<std::string> lines = run({"--quality", "medium"});
  ASSERT_EQ(lines.size(), 6u);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    EXPECT_EQ(l.rfind("{\"frame\":" + std::to_string(i + 1) + ",\"cpu_ms\":", 0), 0u) << l;
    for (const char* field : {"\"draws\":", "\"triangles\":", "\"mesh_copies\":", "\"particles\":"}) {
      EXPECT_NE(l.find(field), std::string::npos) << field << " in " << l;
    }
    EXPECT_NE(l.find("\"quality\":\"medium\"}"), std::string::npos) << l;
  }
  EXPECT_EQ(lines.back().find("\"draws\":0,"), std::string::npos) << "the home screen draws something";

  // The settings screen's choice, stored where the game keeps its settings.
  {
    fs::create_directories(dir_ / "battlesim");
    engine::SettingsStore store((dir_ / "battlesim" / "settings.db").string());
    ASSERT_TRUE(store.SetString("graphics_quality", "high"));
  }
  lines = run({});
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("\"quality\":\"high\"}"), std::string::npos) << lines.back();
  lines = run({"--quality", "low"});
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("\"quality\":\"low\"}"), std::string::npos) << lines.back();
}

TEST_F(GameBinaryTest, AScreenshotThatCannotBeWrittenFails) {
  // The run itself is valid and draws its frames; only the saving fails, hence code 1 and not 2.
  const int code = RunGame({"--size", "160x120", "--frames", "2", "--screenshot", "/nonexistent-dir/x.png"},
                           Offscreen(), {}, Path("out.txt"));
  EXPECT_EQ(code, 1);
  EXPECT_NE(ReadAll(Path("out.txt")).find("battlesim: screenshot not written: cannot write /nonexistent-dir/x.png"),
            std::string::npos)
      << ReadAll(Path("out.txt"));
}

// The players of armyFile against level's stage, as the game sets them up.
void LevelPlayers(const std::string& armyFile, int level, PlayerInfo& down, PlayerInfo& up) {
  std::ifstream table(BS_ASSET_DIR "/Data/balance.bytes", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(table)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(game::Stat::LoadData(bytes));
  std::ifstream army(armyFile);
  const std::string text((std::istreambuf_iterator<char>(army)), std::istreambuf_iterator<char>());
  cli::ProblemList problems;
  std::vector<UnitInfo> units;
  for (const cli::ArmyUnit& u : cli::ParseArmy(armyFile, text, true, problems)) {
    units.emplace_back(u.uid, d2::Vector(u.x, u.y));
  }
  down.Init(PLAYER_MODE::AI, -1, "DOWN", 1000, game::NATION::USA, units);
  std::ifstream stageFile(std::string(BS_ASSET_DIR) + "/Data/Stage/" + std::to_string(level) + ".bytes",
                          std::ios::binary);
  const std::vector<uint8_t> stageBytes((std::istreambuf_iterator<char>(stageFile)), std::istreambuf_iterator<char>());
  const stage::StageData data = stage::LoadStage(stageBytes);
  units.clear();
  for (const stage::UnitInfo& u : data.unitInfos) units.emplace_back(static_cast<game::UID>(u.uid), d2::Vector(u.x, u.y));
  up.Init(PLAYER_MODE::AI, -1, "UP", 1000, static_cast<game::NATION>(data.nation), units);
}

// The command line's result of the same battle, computed in this process.
std::string ExpectedResult(const std::string& armyFile, int level) {
  PlayerInfo down;
  PlayerInfo up;
  LevelPlayers(armyFile, level, down, up);
  bool ok = false;
  const HeadlessResult r = RunHeadlessMatch(GAME_MODE::LEVEL, down, up, nullptr, MatchServices{}, {}, ok);
  return MatchResultJson(r.finished, r.winSide, r.frame, r.seed, game::StateHash()) + "\n";
}

TEST_F(GameBinaryTest, AStraightBattleWritesTheCommandLinesResult) {
  const std::string army = std::string(BS_SOURCE_DIR) + "/data/armies/usa_mixed.txt";
  const std::string expected = ExpectedResult(army, 2);
  ASSERT_EQ(RunGame({"--headless", "--battle", "--army", army, "--level", "2", "--result", Path("headless.json")},
                    Offscreen(), {}, Path("out.txt")),
            0)
      << ReadAll(Path("out.txt"));
  EXPECT_EQ(ReadAll(Path("headless.json")), expected);
  // In the window, at eight times the speed: the same battle.
  ASSERT_EQ(RunGame({"--battle", "--army", army, "--level", "2", "--speed", "8", "--size", "160x120", "--frames",
                     "200", "--result", Path("window.json")},
                    Offscreen(), {}, Path("out.txt")),
            0)
      << ReadAll(Path("out.txt"));
  EXPECT_EQ(ReadAll(Path("window.json")), expected);

  // The army as a challenge code: the same battle.
  std::ifstream in(army);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  cli::ProblemList problems;
  std::vector<stage::ChallengeUnit> units;
  for (const cli::ArmyUnit& u : cli::ParseArmy(army, text, false, problems)) {
    units.push_back({static_cast<int32_t>(u.uid), u.x, u.y});
  }
  ASSERT_TRUE(problems.empty());
  ASSERT_EQ(RunGame({"--headless", "--battle", "--army-code", stage::EncodeChallenge(units), "--level", "2", "--result",
                     Path("code.json")},
                    Offscreen(), {}, Path("out.txt")),
            0)
      << ReadAll(Path("out.txt"));
  EXPECT_EQ(ReadAll(Path("code.json")), expected);
}

// The battle of armyFile against level's stage as a battle file, fought in
// this process; stopped undecided after maxFrames when that is less than
// the battle takes.
BattleRecord RecordLevelBattle(const std::string& armyFile, int level, int32_t maxFrames = 25 * 60 * 10) {
  PlayerInfo down;
  PlayerInfo up;
  LevelPlayers(armyFile, level, down, up);
  BattleRecorder recorder;
  recorder.Begin(BS_VERSION, GAME_MODE::LEVEL, level, down, up);
  HeadlessOptions options;
  options.maxFrames = maxFrames;
  options.afterFrame = [&](int32_t frame) { recorder.AfterFrame(frame); };
  bool ok = false;
  const HeadlessResult r = RunHeadlessMatch(GAME_MODE::LEVEL, down, up, nullptr, MatchServices{}, options, ok);
  recorder.End(r.frame, r.winSide);
  BattleRecord record = recorder.record();
  record.finished = r.finished;
  return record;
}

// A replay out of step with its file fails as the command line's replay
// does (exit 1), in the window and headless, and its result line says where.
TEST_F(GameBinaryTest, AReplayOutOfSyncExitsOneAndItsResultSaysWhere) {
  const BattleRecord record = RecordLevelBattle(std::string(BS_SOURCE_DIR) + "/data/armies/usa_mixed.txt", 2);
  ASSERT_GE(record.hashes.size(), 2u);
  ASSERT_TRUE(record.finished);
  struct Case {
    const char* name;
    void (*tamper)(BattleRecord&);
    int code;
    const char* sync;
  };
  const Case cases[] = {
      {"as fought", [](BattleRecord&) {}, 0, "\"sync\": true, \"outOfSyncFrame\": 0}"},
      {"first hash", [](BattleRecord& r) { r.hashes[0] ^= 1; }, 1, "\"sync\": false, \"outOfSyncFrame\": 100}"},
      {"second hash", [](BattleRecord& r) { r.hashes[1] ^= 1; }, 1, "\"sync\": false, \"outOfSyncFrame\": 200}"},
      {"end hash", [](BattleRecord& r) { r.endHash ^= 1; }, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BattleRecord tampered = record;
    c.tamper(tampered);
    std::ofstream(Path("battle.txt")) << FormatBattle(tampered);
    const std::string endSync = "\"sync\": false, \"outOfSyncFrame\": " + std::to_string(record.endFrame) + "}";
    const std::string sync = c.sync ? c.sync : endSync;
    const std::vector<std::string> runs[] = {
        {"--headless", "--replay", Path("battle.txt"), "--result", Path("r.json")},
        {"--replay", Path("battle.txt"), "--speed", "8", "--size", "160x120", "--frames", "200", "--result",
         Path("r.json")},
    };
    for (const std::vector<std::string>& args : runs) {
      SCOPED_TRACE(args[0]);
      fs::remove(Path("r.json"));
      EXPECT_EQ(RunGame(args, Offscreen(), {}, Path("out.txt")), c.code) << ReadAll(Path("out.txt"));
      const std::string result = ReadAll(Path("r.json"));
      ASSERT_GE(result.size(), sync.size() + 1) << result;
      EXPECT_EQ(result.substr(result.size() - sync.size() - 1), sync + "\n");
      EXPECT_NE(result.find("\"frame\": " + std::to_string(record.endFrame) + ","), std::string::npos) << result;
    }
  }
  // A battle stopped undecided is replayed as far as it went and is in sync
  // there, as the command line's replay finds it.
  const BattleRecord stopped = RecordLevelBattle(std::string(BS_SOURCE_DIR) + "/data/armies/usa_mixed.txt", 2, 250);
  ASSERT_FALSE(stopped.finished);
  std::ofstream(Path("stopped.txt")) << FormatBattle(stopped);
  ASSERT_EQ(RunGame({"--headless", "--replay", Path("stopped.txt"), "--result", Path("r.json")}, Offscreen(), {},
                    Path("out.txt")),
            0)
      << ReadAll(Path("out.txt"));
  const std::string result = ReadAll(Path("r.json"));
  EXPECT_EQ(result.rfind("{\"winner\": \"UNFINISHED\", \"frame\": 250,", 0), 0u) << result;
  EXPECT_NE(result.find("\"sync\": true, \"outOfSyncFrame\": 0}\n"), std::string::npos) << result;
  EXPECT_NE(ReadAll(Path("out.txt")).find("battlesim: replay in sync\n"), std::string::npos) << ReadAll(Path("out.txt"));
}

TEST_F(GameBinaryTest, TheWindowShowsABattleFileItCannotReplay) {
  // The build's own version is written in, so the file gets past the version check and fails at
  // its fourth line, where the first hash should be for frame 100. The unnamed stream closes at
  // the end of the statement, so the text is on disk before the game starts.
  std::ofstream(Path("broken.txt")) << "battlesim-battle 1\nversion " BS_VERSION "\nmode LEVEL\nhash 300 00\n";
  EXPECT_EQ(RunGame({"--replay", Path("broken.txt"), "--size", "320x180", "--frames", "5", "--screenshot",
                     Path("refused.png")},
                    Offscreen(), {}, Path("out.txt")),
            2);
  const std::string out = ReadAll(Path("out.txt"));
  EXPECT_NE(out.find("battlesim: " + Path("broken.txt") +
                     ":4: broken hash stream: expected the hash of frame 100, found '300'\n"),
            std::string::npos)
      << out;
  // The refusal is drawn as well as printed: the window ran its frames and took the picture,
  // although the exit code is 2.
  EXPECT_TRUE(fs::exists(Path("refused.png")));
}

TEST_F(GameBinaryTest, BadBattleFilesAndArmiesAreOneLineErrors) {
  const std::string army = std::string(BS_SOURCE_DIR) + "/data/armies/usa_mixed.txt";
  std::ofstream(Path("old.txt")) << "battlesim-battle 1\nversion 0.0.0-old\nmode LEVEL\nend 0 NONE 0000000000000000\n";
  std::ofstream(Path("army.txt")) << "U_Rifle 0 500\n";
  std::ofstream(Path("nobody.txt")) << "battlesim-battle 1\nversion " BS_VERSION "\nmode CUSTOM\n"
                                       "unit DOWN U_Rifle 0 -100\nend 0 DOWN 0000000000000000\n";
  // The shipped resources with an empty level 1.
  fs::copy(BS_ASSET_DIR, Path("assets"), fs::copy_options::recursive);
  std::ofstream(Path("assets/Data/Stage/1.bytes"), std::ios::binary | std::ios::trunc)
      << std::string("\x01\0\0\0\x02\0\0\0\xdc\x05\0\0\0\0\0\0", 16);
  {
    std::ofstream crowd(Path("crowd.txt"));
    for (int k = 0; k < 2001; ++k) crowd << "U_Rifle " << -2500 + k % 50 * 100 << " " << -100 - k / 50 * 90 << "\n";
  }
  const struct {
    std::vector<std::string> args;
    std::string text;
  } rows[] = {
      {{"--headless", "--replay", Path("old.txt")},
       "battlesim: " + Path("old.txt") + ": battle file of game version '0.0.0-old', this is version " BS_VERSION
       "; it cannot be replayed\n"},
      {{"--headless", "--battle", "--army", Path("army.txt"), "--level", "1"},
       "battlesim: " + Path("army.txt") +
           ":1: position (0, 500) is outside the bottom half of the field (x -2600..2600, y -4000..0)\n"},
      {{"--headless", "--battle", "--army", army, "--level", "999"}, "battlesim: level 999: no stage Data/Stage/999\n"},
      {{"--headless", "--battle", "--army", Path("crowd.txt"), "--level", "1"},
       "battlesim: " + Path("crowd.txt") + ": 2001 units on one side; the limit is 2000 units a side\n"},
      {{"--headless", "--battle", "--army", army, "--up-army", Path("crowd.txt")},
       "battlesim: " + Path("crowd.txt") + ": 2001 units on one side; the limit is 2000 units a side\n"},
      {{"--assets", Path("assets"), "--headless", "--battle", "--army", army, "--level", "1"},
       "battlesim: Data/Stage/1: byte 12: the stage has no units; a level needs an opponent army\n"},
      {{"--headless", "--battle", "--army-code", "BS1-AQAB", "--level", "1"},
       "battlesim: --army-code: This challenge code is cut short.\n"},
      {{"--headless", "--battle", "--army", army, "--up-army-code", "BS9-AQAB"},
       "battlesim: --up-army-code: This challenge code is of version 9; this game reads version 1.\n"},
      {{"--headless", "--replay", Path("nobody.txt")},
       "battlesim: " + Path("nobody.txt") + ": side UP has no units ('unit SIDE KIND X Y')\n"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(RunGame(row.args, Offscreen(), {}, Path("out.txt")), 2);
    // The last line; the start-up before it may report missing resources.
    const std::string out = ReadAll(Path("out.txt"));
    const size_t start = out.rfind('\n', out.size() >= 2 ? out.size() - 2 : 0);
    EXPECT_EQ(start == std::string::npos ? out : out.substr(start + 1), row.text);
  }
}

// Where there is simply no sound device the game says so in one line on
// standard error, with nothing from the sound libraries' probing (ALSA's
// "cannot find card", PulseAudio's complaint about a runtime directory of
// another user's), and nothing at all on standard output. The line is in the
// log file under the state directory too.
TEST_F(GameBinaryTest, WithoutASoundDeviceOneLineSaysTheGameRunsSilent) {
  const fs::path foreign = dir_ / "runtime-of-another-user";
  fs::create_directories(foreign);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
  }
  const std::string otherRuntime = geteuid() == 0 ? foreign.string() : "/";
  // Judged in this process as the game will judge it.
  const char* savedDriver = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = savedDriver ? savedDriver : "";
  unsetenv("SDL_AUDIODRIVER");
  const bool device = platform::SoundDevicesMayExist();
  if (savedDriver) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  if (device) GTEST_SKIP() << "this machine may have a sound device";

  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> unset;
    const char* line;
  };
  std::vector<std::pair<std::string, std::string>> base = Offscreen();
  base.erase(base.begin() + 1);  // no SDL_AUDIODRIVER
  std::vector<std::pair<std::string, std::string>> foreignEnv = base;
  foreignEnv.push_back({"XDG_RUNTIME_DIR", otherRuntime});
  std::vector<std::pair<std::string, std::string>> alsaEnv = base;
  alsaEnv.push_back({"SDL_AUDIODRIVER", "alsa"});
  const Row rows[] = {
      {"no runtime directory", base, {"SDL_AUDIODRIVER", "XDG_RUNTIME_DIR"},
       "warning: battlesim: no sound device; the game runs silent\n"},
      {"another user's runtime directory", foreignEnv, {"SDL_AUDIODRIVER"},
       "warning: battlesim: no sound device; the game runs silent\n"},
      {"ALSA asked for by name", alsaEnv, {"XDG_RUNTIME_DIR"}, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(dir_ / "battlesim");
    ASSERT_EQ(RunGame({"--size", "160x120", "--frames", "2"}, row.env, row.unset, Path("out.txt"), Path("err.txt")),
              0)
        << ReadAll(Path("err.txt"));
    EXPECT_EQ(ReadAll(Path("out.txt")), "");
    const std::string err = ReadAll(Path("err.txt"));
    if (row.line) {
      EXPECT_EQ(err, row.line);
    } else {
      // SDL's own reason, in the same one line.
      EXPECT_EQ(err.rfind("warning: battlesim: no sound: ", 0), 0u) << err;
      EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
      EXPECT_NE(err.find("; the game runs silent\n"), std::string::npos) << err;
    }
    const std::string log = ReadAll((dir_ / "battlesim" / "battlesim.log").string());
    EXPECT_NE(log.find(err), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// The game played from its script files as a player would: two campaign
// battles in a row, in English and in Korean, in the offscreen window and
// headless; a unit selected, followed and let go; a deployment zoomed, seen
// on the whole field and fought; a battle saved, listed, charted, replayed
// and deleted.
TEST_F(GameBinaryTest, ScriptsPlayTwoCampaignBattlesInARowInEnglishAndKorean) {
  struct Row {
    const char* script;
    const char* lang;
    bool headless;
  };
  const Row rows[] = {
      {"campaign_en.script", "en_US.UTF-8", false},
      {"campaign_ko.script", "ko_KR.UTF-8", false},
      {"campaign_en.script", "en_US.UTF-8", true},
      {"select_follow.script", "en_US.UTF-8", false},
      {"select_follow.script", "en_US.UTF-8", true},
      {"retry_loop.script", "en_US.UTF-8", true},
      {"deploy_view.script", "en_US.UTF-8", false},
      {"deploy_view.script", "en_US.UTF-8", true},
      {"replays.script", "en_US.UTF-8", false},
      {"replays.script", "en_US.UTF-8", true},
  };
  // What each run reports: its steps, frames and game time.
  std::map<std::pair<std::string, bool>, std::string> summaries;
  int run = 0;
  for (const Row& row : rows) {
    // Every run starts from no stored progress.
    const fs::path home = dir_ / ("player" + std::to_string(run++));
    fs::create_directories(home);
    std::vector<std::pair<std::string, std::string>> env = Offscreen();
    env.push_back({"XDG_DATA_HOME", home.string()});
    env.push_back({"XDG_STATE_HOME", home.string()});
    env.push_back({"LANG", row.lang});
    // The scripts read prices and salaries off the screen: the frozen table and stages.
    std::vector<std::string> args = {"--assets", BS_FROZEN_ASSET_DIR, "--script",
                                     std::string(BS_SOURCE_DIR) + "/tests/e2e/scripts/" + row.script, "--size", "640x360"};
    if (row.headless) args.push_back("--headless");
    const int code = RunGame(args, env, {"LC_ALL", "LC_MESSAGES"}, Path("out.txt"));
    const std::string out = ReadAll(Path("out.txt"));
    EXPECT_EQ(code, 0) << row.script << " " << row.lang << "\n" << out;
    const std::string passed = std::string("script ") + BS_SOURCE_DIR + "/tests/e2e/scripts/" + row.script + " passed";
    const std::size_t at = out.find(passed);
    ASSERT_NE(at, std::string::npos) << out;
    summaries[{row.script, row.headless}] = out.substr(at, out.find('\n', at) - at);
  }
  // The game's clock, not the machine's: drawn or not, the same flow takes
  // the same frames.
  const std::string drawn = summaries[std::make_pair(std::string("campaign_en.script"), false)];
  const std::string headless = summaries[std::make_pair(std::string("campaign_en.script"), true)];
  EXPECT_EQ(drawn, headless);
}

// The army on the field outlives the game: deployed in one run, it stands
// again in the next run on the same user's data, and a stage saved in the
// editor lands in that user's folder, where the next run's lobby plays it.
TEST_F(GameBinaryTest, TheLastArmyAndTheEditorsStageStandAgainAfterARestart) {
  const fs::path home = dir_ / "restart";
  fs::create_directories(home);
  std::vector<std::pair<std::string, std::string>> env = Offscreen();
  env.push_back({"XDG_DATA_HOME", home.string()});
  env.push_back({"XDG_STATE_HOME", home.string()});
  env.push_back({"LANG", "en_US.UTF-8"});
  const auto run = [&](const std::string& name, const std::string& steps, const std::string& scene) {
    const std::string script = Path(name.c_str());
    std::ofstream(script) << steps;
    std::vector<std::string> args = {"--assets", BS_FROZEN_ASSET_DIR, "--script", script, "--size", "640x360", "--headless"};
    if (!scene.empty()) {
      args.push_back("--scene");
      args.push_back(scene);
    }
    const int code = RunGame(args, env, {"LC_ALL", "LC_MESSAGES"}, Path("out.txt"));
    EXPECT_EQ(code, 0) << name << "\n" << ReadAll(Path("out.txt"));
  };
  run("deploy.script", "press Campaign\nuntil BATTLE 5\npress Rifleman\ntap 320 200\ntap 240 200\nexpect 360\n", "");
  run("again.script", "press Campaign\nuntil BATTLE 5\nexpect 360\npress Clear\nexpect 400\n", "");
  run("empty.script", "press Campaign\nuntil BATTLE 5\nexpect 400\n", "");
  // The editor's stage 1: one rifleman, a cap of 150.
  run("edit.script",
      "press Rifleman\ntap 320 200\npress Stage\ntype 1\npress Salary\ntype 150\npress Save\n"
      "wait 0.3\n",
      "Editor");
  EXPECT_TRUE(fs::exists(home / "battlesim" / "stages" / "1.bytes"));
  run("play.script", "press Campaign\nuntil BATTLE 5\nexpect 150\n", "");
}

TEST_F(GameBinaryTest, AScriptsFailedCheckNamesItsLineAndWhatIsOnScreen) {
  const std::string script = Path("fail.script");
  std::ofstream(script) << "# home first\nexpect Campaign\n\nuntil Victory 0.5\n";
  const int code = RunGame({"--script", script, "--size", "320x180"}, Offscreen(), {"LC_ALL", "LC_MESSAGES", "LANG"},
                           Path("out.txt"));
  const std::string out = ReadAll(Path("out.txt"));
  EXPECT_EQ(code, 1) << out;
  EXPECT_NE(out.find("battlesim: " + script + ":4: until \"Victory\": not on screen within 0.5 s\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("on screen (scene Home"), std::string::npos) << out;
  EXPECT_NE(out.find("\n  \"Campaign\"\n"), std::string::npos) << out;
}

TEST_F(GameBinaryTest, BadScriptFilesAreOneLineErrorsAndOpenNoWindow) {
  const std::string binary = Path("shot.png");
  std::ofstream(binary, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  const std::string unknown = Path("bad.script");
  std::ofstream(unknown) << "press Campaign\n\nclick BATTLE\n";
  const std::string unopened = Path("locked.script");
  std::ofstream(unopened) << "wait 1\n";
  fs::permissions(unopened, fs::perms::none);
  struct Row {
    std::string file;
    std::string line;
  };
  std::vector<Row> rows = {
      {Path("none.script"), "battlesim: cannot read script '" + Path("none.script") + "': no such file\n"},
      {dir_.string(), "battlesim: cannot read script '" + dir_.string() + "': not a regular file\n"},
      {binary, "battlesim: " + binary + ":1: not a script: binary data (a NUL byte or bytes that are not UTF-8)\n"},
      {unknown, "battlesim: " + unknown +
                    ":3: unknown step 'click' (the steps: press, tap, drag, wheel, key, type, wait, until, expect, "
                    "expect-not, shot, repeat, end)\n"},
  };
  // Root reads a file whatever its permissions say.
  if (::geteuid() != 0) {
    rows.push_back({unopened, "battlesim: cannot read script '" + unopened + "': Permission denied\n"});
  }
  const fs::path home = dir_ / "player";
  fs::create_directories(home);
  std::vector<std::pair<std::string, std::string>> env = Offscreen();
  env.push_back({"XDG_DATA_HOME", home.string()});
  for (const Row& row : rows) {
    EXPECT_EQ(RunGame({"--script", row.file}, env, {}, Path("out.txt")), 2) << row.file;
    EXPECT_EQ(ReadAll(Path("out.txt")), row.line);
  }
  // No game ran: it never made its settings store.
  EXPECT_FALSE(fs::exists(home / "battlesim" / "settings.db"));
  EXPECT_EQ(RunGame({"--script", unknown, "--frames", "3"}, env, {}, Path("out.txt")), 2);
  EXPECT_EQ(ReadAll(Path("out.txt")),
            "battlesim: --script cannot go with --screenshot or --frames (its own shot and wait steps do that) (try "
            "--help)\n");
}

// The settings screen played by script, and the next start of the game in
// the same player's folder opening as it was left: in Korean, with the
// volumes chosen, whatever the session's language.
TEST_F(GameBinaryTest, SettingsAreStoredAndTheNextStartUsesThem) {
  const fs::path home = dir_ / "player";
  fs::create_directories(home);
  std::vector<std::pair<std::string, std::string>> env = Offscreen();
  env.push_back({"XDG_DATA_HOME", home.string()});
  env.push_back({"XDG_STATE_HOME", home.string()});
  env.push_back({"LANG", "en_US.UTF-8"});
  const std::vector<std::string> unset = {"LC_ALL", "LC_MESSAGES"};
  const int code = RunGame({"--script", std::string(BS_SOURCE_DIR) + "/tests/e2e/scripts/settings.script", "--size",
                            "640x360"},
                           env, unset, Path("out.txt"));
  ASSERT_EQ(code, 0) << ReadAll(Path("out.txt"));
  const std::string next = Path("next.script");
  std::ofstream(next) << "expect 캠페인\nexpect-not Campaign\npress 설정\nexpect 60\nexpect 90\n";
  EXPECT_EQ(RunGame({"--script", next, "--size", "640x360"}, env, unset, Path("out.txt")), 0)
      << ReadAll(Path("out.txt"));
  EXPECT_EQ(RunGame({"--scene", "Settings", "--headless", "--frames", "3"}, env, unset, Path("out.txt")), 0);
  EXPECT_EQ(ReadAll(Path("out.txt")), "battlesim: ran 3 frames headless, scene Settings\n");
}

}  // namespace
}  // namespace app
