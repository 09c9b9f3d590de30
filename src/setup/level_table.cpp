#include "setup/level_table.h"

#include <charconv>
#include <sstream>

namespace stage {

const std::vector<std::string>& TheatreNames() {
  static const std::vector<std::string> names = {"normandy", "ardennes", "desert", "town"};
  return names;
}

int32_t TheatreIndex(const std::string& name) {
  const std::vector<std::string>& names = TheatreNames();
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<int32_t>(i);
  }
  return -1;
}

namespace {

std::string KnownList() {
  std::string list;
  for (const std::string& n : TheatreNames()) list += (list.empty() ? "" : ", ") + n;
  return list;
}

}  // namespace

LevelTable ParseLevelTable(const std::string& path, const std::string& text, std::vector<std::string>& problems) {
  LevelTable table;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string levelWord, theatre, extra;
    if (!(words >> levelWord)) continue;
    const std::string at = path + ":" + std::to_string(lineNo) + ": ";
    if (!(words >> theatre) || (words >> extra)) {
      problems.push_back(at + "expected LEVEL THEATRE, got '" + line + "'");
      continue;
    }
    int32_t level = 0;
    const auto [end, ec] = std::from_chars(levelWord.data(), levelWord.data() + levelWord.size(), level);
    if (ec != std::errc() || end != levelWord.data() + levelWord.size() || level < 1 || level > 9999) {
      problems.push_back(at + "'" + levelWord + "' is not a level (1..9999)");
      continue;
    }
    const std::string lv = "level " + std::to_string(level);
    if (const auto seen = table.lineOf.find(level); seen != table.lineOf.end()) {
      problems.push_back(at + lv + " is also set on line " + std::to_string(seen->second));
      continue;
    }
    if (TheatreIndex(theatre) < 0) {
      problems.push_back(at + lv + ": theatre '" + theatre + "' does not exist (the theatres are " + KnownList() +
                         ")");
    }
    table.theatreOf.emplace(level, theatre);
    table.lineOf.emplace(level, lineNo);
  }
  return table;
}

}  // namespace stage
