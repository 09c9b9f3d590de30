#include "resource_check.h"

#include <filesystem>
#include <string_view>
#include <vector>

#include "fileio/safe_file.h"
#include "game/byte_io.h"
#include "game/props_check.h"
#include "game/stat.h"
#include "progress/lang.h"

namespace app {
namespace {

// Far above the shipped tables; a wrong file must not fill memory.
constexpr uintmax_t kMaxTableBytes = 16u << 20;

// The file the resource loader takes for path: the first of the
// extensions that exists, as it tries them. Empty when none does.
std::string Find(const std::string& assets, const std::string& path, std::initializer_list<const char*> extensions) {
  std::error_code ec;
  for (const char* ext : extensions) {
    const std::string file = (std::filesystem::path(assets) / (path + ext)).string();
    if (std::filesystem::exists(file, ec)) return file;
  }
  return {};
}

bool Read(const std::string& file, std::vector<uint8_t>& bytes, std::string& error) {
  try {
    bytes = fileio::ReadRegularFile(file, kMaxTableBytes);
    return true;
  } catch (const fileio::FileError& e) {
    error = e.what();
    return false;
  }
}

std::string Missing(const std::string& assets, const char* what) {
  return "asset folder '" + assets + "' has no " + what +
         "; give the folder that holds the game's resources (Data/, Sounds/, ...) with --assets DIR";
}

}  // namespace

bool CheckResources(const std::string& assets, const std::string& language, std::string& error) {
  // The loader's extensions for bytes and for text.
  const std::string balance = Find(assets, "Data/balance", {".bytes", ".txt", ".bin"});
  if (balance.empty()) {
    error = Missing(assets, "Data/balance.bytes");
    return false;
  }
  const std::string lang = Find(assets, "Data/lang", {".txt", ".bytes", ".json", ".csv"});
  if (lang.empty()) {
    error = Missing(assets, "Data/lang.txt");
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!Read(balance, bytes, error)) return false;
  try {
    game::Stat::LoadData(bytes);
  } catch (const game::DataError& e) {
    error = balance + ": " + e.what();
    return false;
  }
  const std::vector<game::PropsProblem> problems = game::CheckLoadedTable(true);
  if (!problems.empty()) {
    error = balance + ": the battle cannot run this table: " + game::ProblemSummary(problems);
    return false;
  }
  if (!Read(lang, bytes, error)) return false;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!Lang::Init(language, text)) {
    error = lang + ": no " + language + " column in its header row";
    return false;
  }
  return true;
}

}  // namespace app
