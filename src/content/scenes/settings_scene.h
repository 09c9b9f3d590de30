#pragma once
// The settings screen: language, music and effects volume, fullscreen,
// window size and graphics quality (content/game_settings.h). It is the
// scene "Settings", reached from the home screen, and a panel over the
// battle that Escape opens (the match stands still while it shows).
//
// The panel "Settings" (on "Canvas" in the settings scene, on
// "SettingsCanvas" over the battle) holds a box "Box" with one row per
// option, each a label and its controls: "Language/English",
// "Language/Korean"; "Music/Down", "Music/Value", "Music/Up" and the same
// under "Effects"; "Fullscreen/Toggle"; "Window/Smaller", "Window/Value",
// "Window/Larger"; "Quality/Low", "Quality/Medium", "Quality/High"; and
// "Close" (labelled Back on the scene). Every change is stored and applied
// at once; the chosen language and quality are highlighted.

#include <functional>
#include <utility>

#include "engine/component.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace content {

// The panel's behaviour: shows the stored options, changes them, and in the
// battle holds the game clock while it is shown.
class SettingsPanel : public engine::ComponentOf<SettingsPanel> {
 public:
  // Run by "Close" (and Escape on the settings scene).
  std::function<void()> onClose;
  // Stop the game clock while shown, as the battle wants.
  bool pauseWhileShown = false;

  void Refresh();
  void Close();
  void StepVolume(bool music, int delta);
  // Moves through GameSettings::WindowSizes from the size shown.
  void StepWindowSize(int delta);
  // The window size the screen shows: the one just chosen here, else the
  // window's own (it may have opened with --size, or scaled down to fit its
  // display), else the stored one (fullscreen, or a host without a window).
  std::pair<int, int> ShownWindowSize() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::pair<int, int> asked_{0, 0};
  float heldTimeScale_ = 1;
  bool holding_ = false;
};

// Builds the panel (full-screen, a darkened blocker behind a box) under a
// canvas object, with "Close" labelled closeKey (a language table key).
SettingsPanel* BuildSettingsPanel(engine::GameObject& canvas, const char* closeKey);

}  // namespace content
