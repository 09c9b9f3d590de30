#include "cli_runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "cli_io.h"

namespace cli::testing {

std::string Quote(const std::string& s) {
  std::string q = "'";
  // A quote inside s closes the string, adds an escaped quote and opens it again: it's becomes
  // 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

CliRun RunCli(const std::vector<std::string>& args, const std::filesystem::path& scratch, const std::string& cwd) {
  std::string cmd = cwd.empty() ? std::string() : "cd " + Quote(cwd) + " && ";
  cmd += Quote(BS_CLI_PATH);
  for (const std::string& a : args) {
    cmd += ' ';
    cmd += Quote(a);
  }
  const std::string out = (scratch / "stdout").string();
  const std::string err = (scratch / "stderr").string();
  cmd += " >";
  cmd += Quote(out);
  cmd += " 2>";
  cmd += Quote(err);
  CliRun r;
  const int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  r.out = cli::ReadText(out);
  r.err = cli::ReadText(err);
  return r;
}

void ScratchTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "bs_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" + std::to_string(getpid());
  std::replace(name.begin(), name.end(), '/', '_');
  dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
}

void ScratchTest::TearDown() { std::filesystem::remove_all(dir); }

}  // namespace cli::testing
