/*
 * Builds and tears down the subsystems and drives them through each frame. Run repeats RunFrame,
 * which measures the elapsed time and passes it to Frame, where the order of steps is fixed. The
 * static pointer g_current decides which engine the facades reach, and each engine remembers the
 * one it replaced.
 */
#include "engine/engine.h"

#include <cstdio>
#include <cstdlib>

#include "engine/application.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/presentation.h"
#include "engine/resource_system.h"
#include "engine/scene_system.h"
#include "engine/settings.h"
#include "engine/time.h"

namespace engine {
namespace {
Engine* g_current = nullptr;

std::string SettingsPathFor(const EngineConfig& config) {
  if (!config.settingsPath.empty()) return config.settingsPath;
  std::string path = SettingsStore::DefaultPath();
  if (path.empty()) {
    Debug::LogError("Settings: neither XDG_DATA_HOME nor HOME is set; settings will not be kept after this run");
    return ":memory:";
  }
  return path;
}
}  // namespace

Engine::Engine(EngineConfig config) : config_(std::move(config)), previous_(g_current) {
  // Set before the subsystems are built, so that Engine::Current() already works in their
  // constructors; those not yet built are still null.
  g_current = this;
  Application::ClearQuit();
  std::string locale;
  // The first non-empty variable wins: with LC_ALL empty, LC_MESSAGES unset and LANG de_DE.UTF-8,
  // the locale is de_DE.UTF-8.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (!locale.empty()) break;
    if (const char* v = std::getenv(var)) locale = v;
  }
  Application::SetSystemLanguage(Application::LanguageFromLocale(locale));
  time_ = std::make_unique<TimeState>();
  input_ = std::make_unique<InputState>();
  settings_ = std::make_unique<SettingsStore>(SettingsPathFor(config_));
  resources_ = std::make_unique<ResourceSystem>(config_.assetRoot);
  scenes_ = std::make_unique<SceneSystem>();
  presentation_ = std::make_unique<PresentationSystems>(*this);
}

Engine::~Engine() {
  // Scene objects go first, while every facade still works: their
  // OnDisable and OnDestroy may use any of them.
  scenes_->Shutdown();
  scenes_.reset();
  presentation_.reset();
  resources_.reset();
  settings_.reset();
  input_.reset();
  time_.reset();
  // Engines must be destroyed in the reverse order of their construction, or this would make a
  // destroyed engine or the wrong one current.
  g_current = previous_;
}

Engine& Engine::Current() {
  if (!g_current) {
    std::fprintf(stderr, "engine: no engine is running (construct an engine::Engine first)\n");
    std::abort();
  }
  return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

void Engine::SetPlatform(const Platform& platform) {
  platform_ = platform;
  // Takes the window's present size at once, without waiting for a resize event.
  if (platform_.window) Screen::SetSize(platform_.window->width(), platform_.window->height());
}

bool Engine::quitRequested() const { return Application::quitRequested(); }

void Engine::HandleWindowEvents() {
  if (!platform_.window) return;
  // Kept between calls so that its storage is reused; it must be cleared before each poll.
  static thread_local std::vector<PlatformEvent> events;
  events.clear();
  platform_.window->PollEvents(events);
  for (const PlatformEvent& e : events) {
    switch (e.type) {
      case PlatformEvent::Type::Quit:
        Application::Quit();
        break;
      case PlatformEvent::Type::Resize:
        Screen::SetSize(e.width, e.height);
        break;
      default:
        input_->Queue(e);
        break;
    }
  }
}

void Engine::Frame(double realDeltaSeconds) {
  time_->BeginFrame(realDeltaSeconds);
  // Sounds started during a frame first advance in the next one.
  presentation_->AdvanceAudio(realDeltaSeconds);
  scenes_->BeginFrame();
  // Events are queued before input_->BeginFrame, so input that arrives now can count in this
  // frame.
  HandleWindowEvents();
  input_->BeginFrame();
  presentation_->DispatchUiEvents();

  while (time_->NextFixedStep()) {
    time_->inFixedStep = true;
    // Runs in each step, so that a component added during one step can get its Start before the
    // next step's FixedUpdate.
    scenes_->RunStarts();
    scenes_->FixedUpdate();
    presentation_->PhysicsStep(time_->fixedDeltaTime);
    time_->inFixedStep = false;
  }

  // Needed again here: a frame may have no fixed step at all, and the last step may have added
  // components.
  scenes_->RunStarts();
  scenes_->Update();
  scenes_->RunInvokes(time_->gameTime);
  scenes_->LateUpdate();
  scenes_->EndFrame();

  presentation_->BuildRenderFrame(presentation_->frame());
  if (platform_.renderer) platform_.renderer->Render(presentation_->frame());
}

void Engine::RunFrame() {
  // Without a clock each frame counts as 1/30 second and nothing waits.
  if (!platform_.clock) {
    Frame(1.0 / 30.0);
    return;
  }
  Clock& clock = *platform_.clock;
  const int fps = Application::targetFrameRate();
  // A negative lastClock_ means no frame has run yet: there is no wait and dt is 0. At 50 fps with
  // the last frame at 10.00, this sleeps until 10.02. Waking at 10.025 gives dt 0.025 and a next
  // target of 10.045, so lateness is not made up.
  if (lastClock_ >= 0 && fps > 0) clock.SleepUntil(lastClock_ + 1.0 / fps);
  const double now = clock.Now();
  const double dt = lastClock_ < 0 ? 0.0 : now - lastClock_;
  lastClock_ = now;
  Frame(dt);
}

int64_t Engine::Run() {
  int64_t frames = 0;
  // Quit is tested between frames, so the frame that requests it still finishes and is counted.
  while (!quitRequested()) {
    RunFrame();
    ++frames;
  }
  return frames;
}

const RenderFrame& Engine::renderFrame() const { return presentation_->frame(); }

const RenderFrame& Engine::BuildRenderFrame() {
  // Rebuilds into the presentation's own frame, so references returned earlier show the new
  // contents.
  presentation_->BuildRenderFrame(presentation_->frame());
  return presentation_->frame();
}

}  // namespace engine
