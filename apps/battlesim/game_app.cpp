#include "game_app.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fileio/asset_root.h"
#include "frame_stats_log.h"
#include "battle_launch.h"
#include "demo_scene.h"
#include "first_scene.h"
#include "resource_check.h"
#include "script_runner.h"
#include "volume_mixer.h"
#include "content/game_settings.h"
#include "engine/settings.h"
#include "content/models/lineup_sheet.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "messaging/desktop_host.h"
#include "platform/headless/headless.h"
#include "platform/sdl/engine_window.h"
#include "platform/sdl/font_finder.h"
#include "platform/gl/gl_render_backend.h"
#include "platform/gl/gl_renderer.h"
#include "platform/sdl/sdl_audio_output.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_clipboard.h"
#include "engine/clipboard.h"
#include "platform/sdl/sdl_window.h"
#include "setup/user_stages.h"

namespace app {
namespace {

// Frames drawn per second while the window is in the background: enough to
// notice it coming back, little enough to leave the machine alone.
constexpr double kBackgroundFrameSeconds = 0.1;

std::string StatusLine(const platform::GlRenderBackend& backend, const platform::SdlClock& clock) {
  static double last = 0;
  static double smoothed = 1.0 / 60.0;
  const double now = const_cast<platform::SdlClock&>(clock).Now();
  if (last > 0) smoothed = smoothed * 0.95 + (now - last) * 0.05;
  last = now;
  const platform::RenderStats& s = backend.LastStats();
  char text[160];
  std::snprintf(text, sizeof(text), "%.1f ms/frame  |  %d draw calls  |  %d meshes  |  %d particles",
                smoothed * 1000.0, s.drawCalls, s.meshInstances, s.particles);
  return text;
}

// The language the player's session asks for, as the locale variables give it.
engine::SystemLanguage SessionLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return engine::Application::LanguageFromLocale(value);
  }
  return engine::SystemLanguage::English;
}

int RunHeadless(const Options& options, const std::string& assets, const Script* script) {
  platform::HeadlessPlatform headless(options.width, options.height, 1.0 / 60.0);
  engine::EngineConfig config;
  config.assetRoot = assets;
  config.settingsPath = SettingsPathFor(options);
  engine::Engine engine(config);
  headless.Attach(engine);
  engine::Application::SetSystemLanguage(SessionLanguage());
  content::GameSettings::ApplyStartup();
  BattleSession battle(options);
  if (!LoadFirstScene(options, DemoOptions{}, battle)) return 2;
  if (script) {
    ScriptHooks hooks;
    hooks.frame = [&headless](double seconds) {
      headless.SetFrameTime(seconds);
      headless.Frame();
    };
    hooks.quit = [&engine] { return engine.quitRequested(); };
    return ScriptRunner(*script, hooks).Run();
  }
  int frames = 0;
  if (BattleSession::Wanted(options)) {
    // As fast as it goes: every frame is long enough for the driver's five
    // steps at the chosen speed.
    const double frameSeconds = BattleSession::kFastFrameSeconds;
    for (; (options.frames == 0 || frames < options.frames) && !engine.quitRequested(); ++frames) {
      engine.Frame(frameSeconds);
      if (battle.Done()) break;
    }
    return battle.exitCode();
  }
  for (; frames < options.frames && !engine.quitRequested(); ++frames) engine.Frame(1.0 / 60.0);
  std::printf("battlesim: ran %d frames headless, scene %s\n", frames,
              engine::SceneManager::GetActiveScene().name().c_str());
  return 0;
}

}  // namespace

int RunGame(const Options& given) {
  Options options = given;
  if (!options.lineup.empty()) {
    // The sheet is one picture: draw it, save it, quit. It gets room for
    // legible names unless a size was asked for.
    if (options.headless) {
      std::fputs("battlesim: --lineup draws with the window (set SDL_VIDEODRIVER=offscreen to run without a display)\n",
                 stderr);
      return 2;
    }
    options.screenshot = options.lineup;
    options.frames = content::kLineupFrames;
    if (options.width == 1280 && options.height == 720) {
      options.width = 1920;
      options.height = 1080;
    }
  }
  if (!options.userStages.empty()) {
    // A folder not made yet is fine (the editor makes it on its first save);
    // a file there could never hold a stage, and the editor's saves would fail.
    std::error_code ec;
    if (std::filesystem::exists(options.userStages, ec) && !std::filesystem::is_directory(options.userStages, ec)) {
      std::fprintf(stderr, "battlesim: --user-stages: '%s' is not a directory\n", options.userStages.c_str());
      return 2;
    }
    setup::UserStages::SetFolder(options.userStages);
  }
  const std::string assets = options.assets.empty() ? fileio::FindAssetRoot() : options.assets;
  if (assets.empty()) {
    std::fputs("battlesim: cannot find the game's resources beside the executable (give them with --assets DIR)\n",
               stderr);
    return 2;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(assets, ec)) {
    std::fprintf(stderr, "battlesim: asset folder '%s' does not exist (give one with --assets DIR)\n",
                 assets.c_str());
    return 2;
  }
  const std::string language =
      SessionLanguage() == engine::SystemLanguage::Korean ? "Korean" : "English";
  if (std::string error; !CheckResources(assets, language, error)) {
    std::fprintf(stderr, "battlesim: %s\n", error.c_str());
    return 2;
  }
  // The log also goes to a file, to look at after the game has closed; the
  // terminal shows its warnings and errors, and with --verbose every line.
  engine::Debug::SetVerbose(options.verbose);
  std::string logError;
  const std::string logDirectory = engine::LogFile::DefaultDirectory();
  if (!logDirectory.empty() && !engine::LogFile::Open(logDirectory, logError)) {
    std::fprintf(stderr, "battlesim: no log file: %s\n", logError.c_str());
  }
  static SimulatedAdsHost simulatedAds;
  if (options.ads == AdsMode::Simulate) NativePlayer::SetCurrentActivity(&simulatedAds);
  // A script is read before any window opens, so that a bad one leaves none behind.
  Script script;
  if (!options.script.empty()) {
    std::string scriptError;
    if (!LoadScript(options.script, script, scriptError)) {
      std::fprintf(stderr, "battlesim: %s\n", scriptError.c_str());
      return 2;
    }
  }
  const Script* scripted = options.script.empty() ? nullptr : &script;
  if (options.headless) return RunHeadless(options, assets, scripted);
  // So is the frame statistics file: one that cannot be written stops the
  // game before it shows anything.
  FrameStatsLog frameStats;
  if (!options.frameStats.empty()) {
    std::string statsError;
    if (!frameStats.Open(options.frameStats, statsError)) {
      std::fprintf(stderr, "battlesim: %s\n", statsError.c_str());
      return 2;
    }
  }

  platform::WindowOptions windowOptions;
  windowOptions.width = options.width;
  windowOptions.height = options.height;
  windowOptions.fullscreen = options.fullscreen;
  // A game played by a person opens as the settings screen left the window,
  // unless the command line says otherwise; runs that count frames or play
  // a script keep to the command line, so that what they draw does not
  // depend on the player's settings.
  if (!scripted && options.frames == 0 && (!options.sizeGiven || !options.fullscreenGiven)) {
    const std::string path = SettingsPathFor(options);
    const std::string store = path.empty() ? engine::SettingsStore::DefaultPath() : path;
    if (!store.empty()) {
      engine::SettingsStore settings(store);
      const content::GameOptions stored = content::GameSettings::Load(settings, false);
      if (!options.sizeGiven) {
        windowOptions.width = stored.windowWidth;
        windowOptions.height = stored.windowHeight;
      }
      if (!options.fullscreenGiven) windowOptions.fullscreen = stored.fullscreen;
    }
  }
  // Runs that stop after a number of frames draw them as fast as they can.
  windowOptions.vsync = options.frames == 0 && !scripted;
  platform::WindowStatus status;
  std::string error;
  std::unique_ptr<platform::SdlWindow> window = platform::SdlWindow::Open(windowOptions, status, error);
  if (!window) {
    if (status == platform::WindowStatus::NoDisplay) {
      std::fputs(platform::NoDisplayHelp(), stderr);
      return 2;
    }
    std::fprintf(stderr, "battlesim: %s\n", error.c_str());
    return 1;
  }
  if (window->DrawableWidth() > window->MaxDrawableWidth() || window->DrawableHeight() > window->MaxDrawableHeight()) {
    std::fprintf(stderr, "battlesim: a %dx%d frame is larger than this GL driver draws (at most %dx%d); ask for less "
                 "with --size\n", window->DrawableWidth(), window->DrawableHeight(), window->MaxDrawableWidth(),
                 window->MaxDrawableHeight());
    return 2;
  }
  std::unique_ptr<platform::GlRenderer> renderer = platform::GlRenderer::Create(error);
  if (!renderer) {
    std::fprintf(stderr, "battlesim: cannot draw: %s\n", error.c_str());
    return 1;
  }
  const std::vector<std::string> fonts = platform::FindSystemFonts();
  for (const std::string& font : fonts) {
    if (!renderer->Fonts().AddFontFile(font, error)) std::fprintf(stderr, "battlesim: %s\n", error.c_str());
  }
  if (renderer->Fonts().FaceCount() == 0) {
    std::fputs("battlesim: no fonts found, text will not show (install fonts-dejavu-core and fonts-wqy-microhei)\n",
               stderr);
  }
  platform::SdlAudioOutput audio;
  if (!audio.Open(error)) engine::Debug::LogWarning("battlesim: " + error + "; the game runs silent");

  VolumeMixer mixer(audio);
  platform::SdlEngineWindow engineWindow(*window);
  ScriptInputFilter scriptWindow(engineWindow);
  platform::GlRenderBackend backend(*renderer, window.get());
  platform::SdlClock clock;
  int code = 0;
  {
    engine::EngineConfig config;
    config.assetRoot = assets;
    config.settingsPath = SettingsPathFor(options);
    engine::Engine engine(config);
    engine::Window* gameWindow = scripted ? static_cast<engine::Window*>(&scriptWindow) : &engineWindow;
    engine.SetPlatform({gameWindow, &backend, &mixer, &clock});
    // A script plays with a clipboard of its own, so it neither reads nor
    // replaces what the user copied.
    platform::SdlClipboard clipboard;
    if (!scripted) engine::Clipboard::SetBackend(&clipboard);
    struct ClipboardReset {
      ~ClipboardReset() { engine::Clipboard::SetBackend(nullptr); }
    } clipboardReset;
    engine::Application::SetSystemLanguage(SessionLanguage());
    // What the settings screen changes, this window applies; the hooks go
    // with the window.
    content::GameSettings::Host& host = content::GameSettings::host();
    host.volumes = [&mixer](int music, int effects) { mixer.SetVolumes(music, effects); };
    host.windowSize = [&window](int width, int height) { window->SetSize(width, height); };
    host.currentWindowSize = [&window] {
      return window->Fullscreen() ? std::make_pair(0, 0) : std::make_pair(window->WindowWidth(), window->WindowHeight());
    };
    struct HostReset {
      ~HostReset() { content::GameSettings::host() = {}; }
    } hostReset;
    content::GameSettings::ApplyStartup();

    // The graphics preset: --quality, else the settings screen's choice,
    // else what the context suggests. Without --quality a change on the
    // settings screen takes effect within half a second.
    platform::Quality quality =
        platform::DefaultQuality(renderer->ContextRenderer(), window->DrawableWidth(), window->DrawableHeight());
    const bool ownSettings = SettingsPathFor(options).empty();
    const auto settingsQuality = [&quality, ownSettings] {
      platform::Quality chosen = quality;
      std::string stored;
      if (ownSettings) {
        stored = engine::Settings::GetString(platform::kQualitySettingsKey);
      } else {
        // A straight battle keeps its settings in memory (it touches no
        // progress), but the preset is still the player's.
        const std::string path = engine::SettingsStore::DefaultPath();
        std::error_code missing;
        if (!path.empty() && std::filesystem::is_regular_file(path, missing)) {
          stored = engine::SettingsStore(path).GetString(platform::kQualitySettingsKey);
        }
      }
      return platform::ParseQuality(stored, chosen) ? chosen : quality;
    };
    if (options.quality.empty()) {
      quality = settingsQuality();
    } else {
      platform::ParseQuality(options.quality, quality);
    }
    platform::Quality asked = quality;
    backend.SetQuality(asked);
    host.currentQuality = [&backend] { return std::string(platform::QualityName(backend.quality())); };
    std::int64_t framesRun = 0;
    const auto runFrame = [&](double seconds) {
      frameStats.BeginFrame();
      engine.Frame(seconds);
      frameStats.EndFrame(backend, engine::Input::GetKeyDown(engine::Key::F3));
      if (options.quality.empty() && ownSettings && ++framesRun % 30 == 0) {
        const platform::Quality stored = settingsQuality();
        if (stored != asked) {
          asked = stored;
          backend.SetQuality(asked);
        }
      }
    };

    DemoOptions demo;
    demo.status = [&backend, &clock] { return StatusLine(backend, clock); };
    BattleSession battle(options);
    if (!LoadFirstScene(options, demo, battle)) return 2;

    if (scripted) {
      ScriptHooks hooks;
      hooks.frame = [&runFrame](double seconds) { runFrame(seconds); };
      hooks.quit = [&engine] { return engine.quitRequested(); };
      hooks.shot = [&runFrame, &backend](const std::string& path, std::string& shotError) {
        backend.RequestScreenshot(path);
        runFrame(kScriptFrameSeconds);
        if (backend.ScreenshotTaken()) return true;
        shotError = backend.ScreenshotError().empty() ? "no frame was drawn" : backend.ScreenshotError();
        return false;
      };
      code = ScriptRunner(*scripted, hooks).Run();
    } else if (options.frames > 0) {
      // Counted runs step a fixed 60 Hz clock, so that the frame saved is
      // the same however fast the machine draws.
      for (int frame = 0; frame < options.frames && !engine.quitRequested(); ++frame) {
        if (frame == options.frames - 1 && !options.screenshot.empty()) backend.RequestScreenshot(options.screenshot);
        runFrame(1.0 / 60.0);
      }
      if (!options.screenshot.empty()) {
        if (!backend.ScreenshotTaken()) {
          std::fprintf(stderr, "battlesim: screenshot not written: %s\n",
                       backend.ScreenshotError().empty() ? "the game quit first" : backend.ScreenshotError().c_str());
          code = 1;
        } else {
          std::printf("battlesim: wrote %s\n", options.screenshot.c_str());
        }
      }
    } else {
      // Without vsync (refused, or offscreen) nothing else would stop the
      // loop spinning a core at thousands of frames a second.
      const double ownPace = window->HasVsync() ? 0.0 : 1.0 / window->RefreshRate();
      double last = clock.Now();
      while (!engine.quitRequested()) {
        const double start = clock.Now();
        const bool focused = window->Focused();
        audio.SetDevicePaused(!focused);
        // In the background the game clock stands still; events and redraws go on.
        runFrame(focused ? start - last : 0.0);
        last = start;
        if (!focused) {
          clock.SleepUntil(start + kBackgroundFrameSeconds);
        } else if (engine::Application::targetFrameRate() > 0) {
          clock.SleepUntil(start + 1.0 / engine::Application::targetFrameRate());
        } else if (ownPace > 0) {
          clock.SleepUntil(start + ownPace);
        }
      }
    }
    if (code == 0) code = battle.exitCode();
  }
  std::string statsError;
  if (!frameStats.Close(statsError)) {
    std::fprintf(stderr, "battlesim: %s\n", statsError.c_str());
    if (code == 0) code = 1;
  }
  return code;
}

}  // namespace app
