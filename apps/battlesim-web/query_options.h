#pragma once

#include <string>

#include "app_options.h"

namespace app {

// The page's query string as the game's options:
//   ?battle&army=NAME&level=N   straight into a battle against level N
//   ?battle&army=NAME&up_army=NAME
//   ?level=N&army=CODE          a challenge: a code for any army (BS1-...,
//   ?up=CODE&army=CODE          battlesim-cli army code), "battle" implied
//   &speed=X                    game-time scale of the battle
//   ?scene=NAME, ?demo          another first scene
//   &quality=low|medium|high    the graphics preset
//   &frame_stats                each frame's statistics on the console, one
//                               "battlesim: frame {...}" line a frame
// Armies are named as the files of data/armies (shipped at armiesDir)
// without ".txt": letters, digits, '-' and '_' only, so a name never
// reaches outside the folder. False with a one-line message for an unknown
// key or a bad value.
bool OptionsFromQuery(const std::string& query, const std::string& armiesDir, Options& options,
                      std::string& error);

}  // namespace app
