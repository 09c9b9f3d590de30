#pragma once

#include <string>

#include "app_options.h"
#include "battle_launch.h"
#include "demo_scene.h"

namespace app {

// Registers the scenes the game knows and loads the first one to show:
// --scene NAME, the line-up sheet, a straight battle, the demo or the home
// screen. False, with a message on standard error, for a scene nobody built
// or a battle that cannot start. Call with the engine current.
bool LoadFirstScene(const Options& options, DemoOptions demo, BattleSession& battle);

// The settings file for a run: battles from the command line keep the
// player's stored progress out of it (in memory); otherwise empty, the
// store's default.
std::string SettingsPathFor(const Options& options);

}  // namespace app
