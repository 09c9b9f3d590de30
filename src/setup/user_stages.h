#pragma once
// The player's own stages: the stage editor saves there, never into the
// asset root (the source tree for a developer, a system folder a user cannot
// write for an installed game). A level whose number has a stage there plays
// that stage instead of the shipped one, in the lobby and in a battle
// started from the command line.
//
// The folder is the one chosen with SetFolder (the game's --user-stages
// DIR, for a designer who wants the stages beside the shipped ones), else
// "stages" beside the settings file when that is on disk
// ($XDG_DATA_HOME/battlesim/stages on the desktop, the browser's stored
// files on the web), else stage::DefaultUserStageDir(). Only stage numbers
// in 1..9999 are ever turned into a path.
#include <cstdint>
#include <string>
#include <vector>

namespace setup {

class UserStages {
 public:
  static constexpr int32_t MIN_STAGE = 1;
  static constexpr int32_t MAX_STAGE = 9999;
  // No stage the editor writes comes near this (16 + 12 bytes per unit).
  static constexpr uintmax_t MAX_BYTES = 1 << 20;

  // An empty folder goes back to the default.
  static void SetFolder(std::string folder);
  // Empty when there is nowhere to keep them.
  static std::string Folder();
  // Throws std::invalid_argument for a number out of range or no folder.
  static std::string PathOf(int32_t no);
  static bool Has(int32_t no);

  // The bytes of stage no: the player's own when there is one, else the
  // shipped resource. origin names where they came from (the file, or the
  // resource path "Data/Stage/N"); user tells which. False with a sentence
  // in error when there is neither, or the player's file cannot be read.
  static bool Read(int32_t no, std::vector<uint8_t>& bytes, std::string& origin, bool& user, std::string& error);
  // The shipped stage only.
  static bool ReadShipped(int32_t no, std::vector<uint8_t>& bytes, std::string& error);
  // Removes the player's own stage no, so the shipped one plays again.
  // False with a sentence when there is none or it cannot be removed.
  static bool Remove(int32_t no, std::string& error);
};

}  // namespace setup
