#pragma once
// The home screen's buttons to the other screens.

#include "engine/component.h"

class SceneLoader : public engine::ComponentOf<SceneLoader> {
 public:
  static constexpr const char* Home = "Home";
  static constexpr const char* Lobby = "Lobby";
  static constexpr const char* Custom = "Custom";
  static constexpr const char* Stat = "Stat";
  static constexpr const char* Game = "Game";

  // Stores "Mode" = "Level" and loads "Lobby" in the background.
  void AsyncLoadLevel();
  // Stores "Mode" = "Custom" and loads "Custom" in the background.
  void AsyncLoadCustom();
  // An interstitial ad, then "Stat".
  void LoadStat();
};
