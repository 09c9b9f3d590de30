#pragma once
// Runs the game's scenes in the engine without a window, frame by frame:
// load a scene, tap screen points or widgets, read widget texts, stored
// settings and log lines.
//
// The engine runs on the headless backend: a virtual clock of a fixed frame
// time (1/30 s unless told), scripted touches, a renderer that only counts.
// Settings go to a database file in a temporary directory of the harness, so
// tests see real stored values and never touch the user's progress. Log
// lines are captured, not printed.

#include <glm/glm.hpp>
#include <initializer_list>
#include <memory>
#include <string>

#include "engine/application.h"
#include "engine/input_types.h"
#include "engine/log.h"
#include "platform/headless/headless.h"
#include "temp_dir.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

struct HarnessOptions {
  // Empty: the asset root of the source tree.
  std::string assetRoot;
  engine::SystemLanguage language = engine::SystemLanguage::English;
  int width = 1280;
  int height = 720;
  double frameSeconds = 1.0 / 30.0;
};

class SceneHarness {
 public:
  explicit SceneHarness(HarnessOptions options = {});
  ~SceneHarness();
  SceneHarness(const SceneHarness&) = delete;
  SceneHarness& operator=(const SceneHarness&) = delete;

  engine::Engine& engine() { return *engine_; }
  platform::HeadlessPlatform& platform() { return platform_; }
  engine::LogCapture& log() { return log_; }
  const std::string& settingsPath() const { return settingsPath_; }

  // Loads a registered scene now and runs one frame (creation, first update).
  void Load(const std::string& scene);
  void Frame();
  void Frames(int count);
  // Frames until at least seconds of real time have passed.
  void RunFor(double seconds);

  std::string activeScene() const;
  // An active object by name or by path from a root ("Canvas/Menu/Level").
  engine::GameObject* Find(const std::string& path) const;
  // The text shown by the object at path, or by its child "Text" (a button's
  // label). Throws std::runtime_error when there is no such widget.
  std::string Text(const std::string& path) const;
  // The centre of a widget's rectangle in screen pixels; throws when missing.
  glm::vec2 ScreenCenter(const std::string& path) const;

  // A finger down and up at a screen point (pixels, y up), over two frames.
  void Tap(const glm::vec2& screenPoint);
  // Taps the centre of a widget; throws when it is missing.
  void TapWidget(const std::string& path);
  // The right mouse button down and up at a screen point, a frame after
  // each, and one more frame.
  void RightClick(const glm::vec2& screenPoint);
  // The keys pressed together: all down, a frame, all up, a frame.
  void Keys(std::initializer_list<engine::Key> keys);

  int SettingInt(const std::string& key, int fallback = 0) const;
  std::string SettingString(const std::string& key, const std::string& fallback = {}) const;

 private:
  HarnessOptions options_;
  TempDir dir_;
  std::string settingsPath_;
  engine::LogCapture log_;
  platform::HeadlessPlatform platform_;
  std::unique_ptr<engine::Engine> engine_;
};
