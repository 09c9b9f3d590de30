#include "platform/sdl/font_finder.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace platform {
namespace {

namespace fs = std::filesystem;

// One entry per family; the first file name of a family that is found wins.
// WenQuanYi comes before Noto because it is a TrueType collection that is a
// tenth of the size to load and covers both Chinese and Hangul.
const std::array<std::array<std::string_view, 3>, 2> kFamilies = {{
    {"DejaVuSans.ttf", "", ""},
    {"wqy-microhei.ttc", "NotoSansCJK-Regular.ttc", "NotoSansCJKsc-Regular.otf"},
}};

std::string FindFile(const std::vector<std::string>& folders, std::string_view name) {
  for (const std::string& folder : folders) {
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) continue;
    const fs::path direct = fs::path(folder) / name;
    if (fs::is_regular_file(direct, ec)) return direct.string();
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->path().filename() == name && it->is_regular_file(ec)) return it->path().string();
    }
  }
  return {};
}

}  // namespace

std::vector<std::string> FindFontsIn(const std::vector<std::string>& folders) {
  std::vector<std::string> found;
  for (const auto& family : kFamilies) {
    for (std::string_view name : family) {
      if (name.empty()) continue;
      std::string path = FindFile(folders, name);
      if (!path.empty()) {
        found.push_back(std::move(path));
        break;
      }
    }
  }
  return found;
}

std::vector<std::string> FindSystemFonts() {
  std::vector<std::string> folders;
  if (const char* dir = std::getenv("BS_FONT_DIR")) folders.emplace_back(dir);
  if (const char* data = std::getenv("XDG_DATA_HOME")) folders.push_back(std::string(data) + "/fonts");
  if (const char* home = std::getenv("HOME")) {
    folders.push_back(std::string(home) + "/.local/share/fonts");
    folders.push_back(std::string(home) + "/.fonts");
  }
  folders.emplace_back("/usr/local/share/fonts");
  folders.emplace_back("/usr/share/fonts");
  return FindFontsIn(folders);
}

}  // namespace platform
