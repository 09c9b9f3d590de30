#pragma once

#include <string>
#include <vector>

namespace platform {

// Looks for the system fonts the game draws with, at run time, because their
// location differs between distributions and nothing is bundled: DejaVu Sans
// for Latin text, then WenQuanYi Micro Hei or Noto Sans CJK for Chinese and
// Hangul. Returns the files found, in the order a glyph is looked up in them;
// a family that is not installed is simply missing from the list.
//
// The folders searched are $BS_FONT_DIR (if set), the user's font folders
// ($XDG_DATA_HOME/fonts, ~/.local/share/fonts, ~/.fonts) and the system ones
// (/usr/local/share/fonts, /usr/share/fonts), each with its subfolders.
std::vector<std::string> FindSystemFonts();

// The same search over the given folders only (tests use it).
std::vector<std::string> FindFontsIn(const std::vector<std::string>& folders);

}  // namespace platform
