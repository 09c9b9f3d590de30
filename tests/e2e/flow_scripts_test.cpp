#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// The screen flows a new player goes through, each played by the game
// binary from its script in tests/e2e/scripts, offscreen, with the player's
// settings and stages in a folder of its own that starts empty: the
// catalogue (browse, refused, bought), the custom battle (Again, Edit
// armies, Home), every screen in Korean and back, the lobby's map and army
// buttons, the stage editor's Save and Load, a lost battle retried, a
// level played on a phone-shaped window, and the result popup following a
// change of language.

namespace {

namespace fs = std::filesystem;

struct Flow {
  const char* name;  // the test's name
  const char* script;
  const char* size;
  std::vector<std::string> extra;  // more options
  std::vector<std::string> files;  // what the flow leaves in the player's data folder
};

void PrintTo(const Flow& flow, std::ostream* out) { *out << flow.script << " at " << flow.size; }

// Runs the game with the environment given; its output and errors go to
// outFile. The exit code, or 128 plus the signal that ended it.
int RunGame(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env,
            const std::string& outFile) {
  const pid_t pid = fork();
  if (pid == 0) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES"}) unsetenv(name);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    if (!freopen(outFile.c_str(), "w", stdout) || dup2(fileno(stdout), fileno(stderr)) < 0) _exit(127);
    std::vector<std::string> copy = args;
    std::string exe = BATTLESIM_EXE;
    std::vector<char*> argv = {exe.data()};
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadAll(const fs::path& path) {
  std::string text;
  if (std::FILE* f = std::fopen(path.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof(buf), f)) > 0;) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

class FlowScript : public ::testing::TestWithParam<Flow> {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    dir_ = fs::temp_directory_path() / ("bs_flow_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_P(FlowScript, PlaysThrough) {
  const Flow& flow = GetParam();
  const std::string script = std::string(BS_SOURCE_DIR) + "/tests/e2e/scripts/" + flow.script;
  const std::vector<std::pair<std::string, std::string>> env = {
      {"SDL_VIDEODRIVER", "offscreen"},
      {"SDL_AUDIODRIVER", "dummy"},
      {"XDG_DATA_HOME", dir_.string()},
      {"XDG_STATE_HOME", dir_.string()},
      {"LANG", "en_US.UTF-8"},
      {"ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1"},
      {"LSAN_OPTIONS", "suppressions=" BS_SOURCE_DIR "/.ci/lsan.supp"}};
  // The scripts read prices and salaries off the screen: the frozen table and stages.
  std::vector<std::string> args = {"--assets", BS_FROZEN_ASSET_DIR, "--script", script, "--size", flow.size};
  args.insert(args.end(), flow.extra.begin(), flow.extra.end());
  const fs::path out = dir_ / "out.txt";
  const int code = RunGame(args, env, out.string());
  const std::string text = ReadAll(out);
  EXPECT_EQ(code, 0) << text;
  EXPECT_NE(text.find("script " + script + " passed"), std::string::npos) << text;
  for (const std::string& file : flow.files) {
    EXPECT_TRUE(fs::is_regular_file(dir_ / "battlesim" / file)) << file << "\n" << text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Flows, FlowScript,
    ::testing::Values(
        Flow{"Catalogue", "catalogue.script", "1280x720", {"--ads", "simulate"}, {}},
        Flow{"CataloguePhone", "catalogue.script", "720x1280", {"--ads", "simulate"}, {}},
        Flow{"CustomBattle", "custom_battle.script", "1280x720", {}, {}},
        Flow{"KoreanScreens", "korean_screens.script", "1280x720", {}, {"stages/77.bytes"}},
        Flow{"LobbyArmy", "lobby_army.script", "1280x720", {}, {}},
        Flow{"StageEditor", "stage_editor.script", "1280x720", {}, {"stages/123.bytes"}},
        Flow{"LossRetry", "loss_retry.script", "1280x720", {}, {}},
        Flow{"PhoneCampaign", "phone_campaign.script", "720x1280", {}, {}},
        Flow{"ResultLanguage", "result_language.script", "1280x720", {}, {}}),
    [](const ::testing::TestParamInfo<Flow>& info) { return std::string(info.param.name); });

}  // namespace
