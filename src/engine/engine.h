#pragma once
// The engine instance: owns the scene system, clocks, input, resources,
// settings and the presentation subsystems, and runs frames.
//
// The device language (Application::systemLanguage) is taken from LC_ALL,
// LC_MESSAGES or LANG when the engine is made.
//
// One engine is current at a time (the static facades Time, Input,
// SceneManager, Resources, Settings... reach it); constructing one makes it
// current, destroying it tears every scene down and restores the previous
// one. Main thread only.
//
// A frame (Frame(dt)):
//   1. clocks and audio outputs advance; a scene load requested with
//      LoadSceneAsync completes;
//   2. window events are polled and input applied; UI pointer events
//      (clicks, presses) are dispatched;
//   3. fixed steps until the fixed clock has caught up: pending Starts,
//      FixedUpdate, presentation physics;
//   4. pending Starts, Update; due delayed calls; LateUpdate;
//   5. destroyed objects go; a scene load requested with LoadScene happens;
//   6. the render frame is built and drawn.

#include <memory>
#include <string>

#include "engine/platform.h"

namespace engine {

class SceneSystem;
class InputState;
class TimeState;
class SettingsStore;
class ResourceSystem;
class PresentationSystems;
struct RenderFrame;

struct EngineConfig {
  // Directory holding the resources ("assets/Resources" of the source tree).
  std::string assetRoot;
  // Settings database: empty for the default XDG location, ":memory:" for
  // none on disk.
  std::string settingsPath;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();

  void SetPlatform(const Platform& platform);
  const Platform& platform() const { return platform_; }

  // Runs one frame of realDeltaSeconds of real time.
  void Frame(double realDeltaSeconds);
  // Runs one frame timed by the platform clock, waiting to keep
  // Application::targetFrameRate when one is set.
  void RunFrame();
  // RunFrame until Application::Quit or a window close; returns the frame
  // count run.
  int64_t Run();
  bool quitRequested() const;

  // The last frame built for the renderer (also without a renderer).
  const RenderFrame& renderFrame() const;
  // Builds the render frame again now (tests, screenshots between frames).
  const RenderFrame& BuildRenderFrame();

  SceneSystem& scenes() { return *scenes_; }
  TimeState& time() { return *time_; }
  InputState& input() { return *input_; }
  SettingsStore& settings() { return *settings_; }
  ResourceSystem& resources() { return *resources_; }
  PresentationSystems& presentation() { return *presentation_; }
  const EngineConfig& config() const { return config_; }

 private:
  void HandleWindowEvents();

  EngineConfig config_;
  Platform platform_;
  Engine* previous_ = nullptr;
  double lastClock_ = -1;
  std::unique_ptr<TimeState> time_;
  std::unique_ptr<InputState> input_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<ResourceSystem> resources_;
  std::unique_ptr<SceneSystem> scenes_;
  std::unique_ptr<PresentationSystems> presentation_;
};

}  // namespace engine
