#include "setup/army_memory.h"

#include <charconv>

#include "setup/stage_file.h"

namespace setup {
namespace {

bool ReadInt(std::string_view text, int32_t& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

std::string FormatArmy(const std::vector<UnitInfo>& units) {
  std::string out;
  for (const UnitInfo& unit : units) {
    if (!out.empty()) out += ';';
    out += std::to_string(static_cast<int32_t>(unit.uid)) + ',' + std::to_string(unit.pos._x) + ',' +
           std::to_string(unit.pos._y);
  }
  return out;
}

bool ParseArmy(std::string_view text, int32_t minY, int32_t maxY, std::vector<UnitInfo>& units, std::string& reason) {
  units.clear();
  size_t start = 0;
  int index = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find(';', start), text.size());
    const std::string_view entry = text.substr(start, end - start);
    start = end + 1;
    ++index;
    int32_t cells[3] = {0, 0, 0};
    size_t from = 0;
    for (int c = 0; c < 3; ++c) {
      const size_t to = c < 2 ? entry.find(',', from) : entry.size();
      if (to == std::string_view::npos || !ReadInt(entry.substr(from, to - from), cells[c])) {
        reason = "entry " + std::to_string(index) + " does not read";
        return false;
      }
      from = to + 1;
    }
    if (!stage::IsDeployable(cells[0])) {
      reason = "entry " + std::to_string(index) + " names kind " + std::to_string(cells[0]) + ", which cannot be deployed";
      return false;
    }
    if (cells[1] < stage::MIN_X || cells[1] > stage::MAX_X || cells[2] < minY || cells[2] > maxY) {
      reason = "entry " + std::to_string(index) + " stands off its half";
      return false;
    }
    units.emplace_back(static_cast<game::UID>(cells[0]), d2::Vector(cells[1], cells[2]));
  }
  return true;
}

}  // namespace setup
