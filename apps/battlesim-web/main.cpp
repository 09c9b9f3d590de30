// battlesim in the browser: the game on the page's canvas, one frame per
// animation frame of the browser.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "battle_launch.h"
#include "content/game_settings.h"
#include "engine/application.h"
#include "engine/camera.h"
#include "engine/clipboard.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/ui.h"
#include "first_scene.h"
#include "platform/sdl/font_finder.h"
#include "platform/gl/frame_stats.h"
#include "platform/gl/gl_render_backend.h"
#include "platform/gl/gl_renderer.h"
#include "platform/web/web_audio_output.h"
#include "platform/web/web_clipboard.h"
#include "platform/web/web_clock.h"
#include "platform/web/web_storage.h"
#include "platform/web/web_window.h"
#include "progress/game_data.h"
#include "query_options.h"

namespace {

// Where the page's data package puts the game's files.
constexpr const char* kAssets = "/assets";
constexpr const char* kArmies = "/data/armies";
constexpr const char* kFonts = "/fonts";
constexpr const char* kResultFile = "/tmp/battle-result.json";

EM_JS(void, bs_notice, (const char* text, int fatal), { Module.bsNotice(UTF8ToString(text), fatal); });
EM_JS(char*, bs_browser_language, (), {
  var language = (navigator.languages && navigator.languages[0]) || navigator.language || 'en';
  var size = lengthBytesUTF8(language) + 1;
  var text = _malloc(size);
  stringToUTF8(language, text, size);
  return text;
});

// Everything a frame needs; made once in main and kept for the page's life.
struct Game {
  app::Options options;
  std::unique_ptr<platform::WebWindow> window;
  std::unique_ptr<platform::GlRenderer> renderer;
  std::unique_ptr<platform::GlRenderBackend> backend;
  platform::WebAudioOutput audio;
  platform::WebClock clock;
  platform::WebClipboard clipboard;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<app::BattleSession> battle;
  double last = 0;
  bool drawn = false;
  bool reported = false;
  std::string scene;
  int gems = -1;
  // Frame statistics on the console (the page's frame_stats, or
  // Module._bs_frame_stats(1) from the console) and on screen (F3).
  bool frameStats = false;
  bool overlay = false;
  std::int64_t frames = 0;
  // The preset the settings screen may change while the page runs (not
  // when the page's address names one).
  bool followStoredQuality = false;
  platform::Quality askedQuality = platform::Quality::Low;
  char statsLine[256] = {};
};

Game* g_game = nullptr;

}  // namespace

// From the browser's console: Module._bs_frame_stats(1) starts the
// per-frame lines, Module._bs_frame_stats(0) stops them.
extern "C" EMSCRIPTEN_KEEPALIVE void bs_frame_stats(int on) {
  if (g_game) g_game->frameStats = on != 0;
}

namespace {

void Fail(const std::string& text) {
  std::fprintf(stderr, "battlesim: %s\n", text.c_str());
  bs_notice(text.c_str(), 1);
}

// A straight battle's result, once: the command line's JSON line.
void ReportBattle(Game& game) {
  if (game.reported || !app::BattleSession::Wanted(game.options) || !game.battle->Done()) return;
  game.reported = true;
  // The result file is the game's own, in the page's memory. emscripten's
  // umask reads as 0777, so files the game writes start without permissions.
  ::chmod(kResultFile, 0644);
  std::string json;
  if (std::FILE* file = std::fopen(kResultFile, "rb")) {
    char chunk[512];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof(chunk), file)) > 0;) json.append(chunk, n);
    std::fclose(file);
  }
  while (!json.empty() && json.back() == '\n') json.pop_back();
  if (json.empty()) {
    std::printf("battlesim: the battle ended without a result\n");
  } else {
    std::printf("battlesim: result %s\n", json.c_str());
  }
  std::fflush(stdout);
}

// The scene and the gem balance, on the console whenever they change: what
// the page's scripts and its tests follow the game by.
void ReportState(Game& game) {
  const std::string& scene = engine::SceneManager::GetActiveScene().name();
  if (scene != game.scene) {
    game.scene = scene;
    std::printf("battlesim: scene %s\n", scene.c_str());
  }
  if (app::BattleSession::Wanted(game.options)) return;
  const int gems = GameData::GetGem();
  if (gems != game.gems) {
    game.gems = gems;
    std::printf("battlesim: gems %d\n", gems);
  }
}

void ReportFrame(Game& game, double cpuSeconds) {
  const bool toggle = engine::Input::GetKeyDown(engine::Key::F3);
  if (toggle) game.overlay = !game.overlay;
  if (!game.frameStats && !game.overlay && !toggle) return;
  platform::FrameStats stats;
  stats.frame = game.frames;
  stats.cpuMs = cpuSeconds * 1000.0;
  stats.render = game.backend->LastStats();
  stats.quality = platform::QualityName(game.backend->quality());
  if (game.frameStats) {
    platform::FormatFrameStatsJson(stats, game.statsLine, sizeof(game.statsLine));
    std::printf("battlesim: frame %s\n", game.statsLine);
  }
  if (game.overlay) {
    const std::size_t n = platform::FormatFrameStatsLine(stats, game.statsLine, sizeof(game.statsLine));
    game.backend->SetOverlay(std::string_view(game.statsLine, n));
  } else {
    game.backend->SetOverlay({});
  }
}

void RunFrame(void* data) {
  Game& game = *static_cast<Game*>(data);
  const double now = game.clock.Now();
  // A hidden page gets no animation frames; the time it was away does not
  // count as game time.
  const double dt = game.window->Visible() ? std::min(now - game.last, 0.25) : 0.0;
  game.last = now;
  const double cpuStart = platform::ThreadCpuSeconds();
  game.engine->Frame(dt);
  ++game.frames;
  ReportFrame(game, platform::ThreadCpuSeconds() - cpuStart);
  if (game.followStoredQuality && game.frames % 30 == 0) {
    platform::Quality stored = game.askedQuality;
    if (platform::ParseQuality(engine::Settings::GetString(platform::kQualitySettingsKey), stored) &&
        stored != game.askedQuality) {
      game.askedQuality = stored;
      game.backend->SetQuality(stored);
    }
  }
  if (!game.drawn) {
    game.drawn = true;
    std::printf("battlesim: first frame of %s after %.0f ms\n",
                engine::SceneManager::GetActiveScene().name().c_str(), emscripten_get_now());
    std::fflush(stdout);
  }
  ReportState(game);
  ReportBattle(game);
  platform::PersistStorage(now);
}

}  // namespace

// A reward the page grants (the web's counterpart of the Android host's
// callback after a rewarded video), through the same path as the game's own
// rewards; the browser tests store a balance with it.
extern "C" EMSCRIPTEN_KEEPALIVE void bs_grant_gems(int gems) {
  if (!g_game || gems <= 0 || app::BattleSession::Wanted(g_game->options)) return;
  GameData::AddGem(gems);
}

namespace {

// A point of the drawable (pixels, y up) in the canvas's CSS pixels from its
// top-left corner, where the page's pointer and touch events land.
void AppendCss(std::string& out, const char* name, double x, double y) {
  const double ratio = emscripten_get_device_pixel_ratio() > 0 ? emscripten_get_device_pixel_ratio() : 1.0;
  const double height = g_game->window->DrawableHeight();
  char text[96];
  std::snprintf(text, sizeof(text), "\"%s\":[%.1f,%.1f]", name, x / ratio, (height - y) / ratio);
  out += text;
}

void AppendJsonString(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

// Where a shown widget is on the page and what it reads, for the page's
// scripts and tests, which tap what a player would tap: path names an
// active object as GameObject::Find does ("Canvas/Menu/Level"). A JSON
// object {"center":[x,y],"size":[w,h],"text":"..."} in CSS pixels, or ""
// when no such widget is shown. Reads only; the game is not touched.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bs_widget(const char* path) {
  static std::string out;
  out.clear();
  engine::GameObject* object = g_game && g_game->engine ? engine::GameObject::Find(path) : nullptr;
  const engine::RectTransform* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr;
  if (rect == nullptr) return out.c_str();
  const engine::Rect r = rect->GetScreenRect();
  const double ratio = emscripten_get_device_pixel_ratio() > 0 ? emscripten_get_device_pixel_ratio() : 1.0;
  out = "{";
  AppendCss(out, "center", r.center().x, r.center().y);
  char size[64];
  std::snprintf(size, sizeof(size), ",\"size\":[%.1f,%.1f],\"text\":", r.width / ratio, r.height / ratio);
  out += size;
  const engine::Text* text = object->GetComponent<engine::Text>();
  if (text == nullptr) {
    if (engine::Transform* label = object->transform().Find("Text")) text = label->gameObject().GetComponent<engine::Text>();
  }
  AppendJsonString(out, text ? text->text : std::string());
  out += "}";
  return out.c_str();
}

// Where a point of the world (the battlefield's ground, say) shows on the
// page through the scene's main camera: {"at":[x,y]} in CSS pixels, or ""
// without a camera.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bs_world_point(double x, double y, double z) {
  static std::string out;
  out.clear();
  const engine::Camera* camera = g_game && g_game->engine ? engine::Camera::main() : nullptr;
  if (camera == nullptr) return out.c_str();
  const glm::vec3 screen = camera->WorldToScreenPoint(glm::vec3(x, y, z));
  out = "{";
  AppendCss(out, "at", screen.x, screen.y);
  out += "}";
  return out.c_str();
}

int main(int argc, char** argv) {
  auto* game = new Game();
  g_game = game;
  std::string error;
  if (!app::OptionsFromQuery(argc > 1 ? argv[1] : "", kArmies, game->options, error)) {
    Fail("the page's address asks for something the game does not know: " + error);
    return 2;
  }
  game->options.assets = kAssets;
  if (app::BattleSession::Wanted(game->options)) game->options.result = kResultFile;

  game->window = platform::WebWindow::Open("#canvas", error);
  if (!game->window) {
    Fail("This game needs WebGL 2, and " + error +
         ". Try a current Firefox, Chrome, Edge or Safari, with hardware acceleration turned on in its settings.");
    return 1;
  }
  game->renderer = platform::GlRenderer::Create(error);
  if (!game->renderer) {
    Fail("The game cannot draw in this browser: " + error);
    return 1;
  }
  setenv("BS_FONT_DIR", kFonts, 1);
  for (const std::string& font : platform::FindSystemFonts()) {
    if (!game->renderer->Fonts().AddFontFile(font, error)) std::fprintf(stderr, "battlesim: %s\n", error.c_str());
  }
  game->backend = std::make_unique<platform::GlRenderBackend>(*game->renderer, game->window.get());
  if (!game->audio.HasDevice()) std::fputs("battlesim: this browser has no Web Audio; playing without sound\n", stderr);

  engine::EngineConfig config;
  config.assetRoot = game->options.assets;
  const std::string settings = app::SettingsPathFor(game->options);
  config.settingsPath = settings.empty() ? platform::kSettingsFile : settings;
  game->engine = std::make_unique<engine::Engine>(config);
  game->engine->SetPlatform({game->window.get(), game->backend.get(), &game->audio, &game->clock});
  engine::Clipboard::SetBackend(&game->clipboard);
  char* language = bs_browser_language();
  engine::Application::SetSystemLanguage(engine::Application::LanguageFromLocale(language));
  std::free(language);
  // The settings screen's language choice stands over the browser's.
  content::GameSettings::ApplyStartup();

  // The graphics preset: the page's quality, else the settings screen's
  // choice, else what the browser's context suggests (SwiftShader: low).
  platform::Quality quality = platform::DefaultQuality(game->renderer->ContextRenderer(),
                                                       game->window->DrawableWidth(), game->window->DrawableHeight());
  if (!game->options.quality.empty()) {
    platform::ParseQuality(game->options.quality, quality);
  } else if (settings.empty()) {
    platform::ParseQuality(engine::Settings::GetString(platform::kQualitySettingsKey), quality);
  }
  game->backend->SetQuality(quality);
  game->askedQuality = quality;
  game->followStoredQuality = game->options.quality.empty() && settings.empty();
  // The battlefield is built for the preset drawn with (low's coarser ground).
  content::GameSettings::host().currentQuality = [] {
    return std::string(platform::QualityName(g_game->backend->quality()));
  };
  game->frameStats = game->options.frameStatsConsole;

  game->battle = std::make_unique<app::BattleSession>(game->options);
  if (!app::LoadFirstScene(game->options, app::DemoOptions{}, *game->battle)) {
    Fail("The game could not start; the browser's console says why.");
    return 2;
  }
  game->last = game->clock.Now();
  // 0: the browser's animation frame; the game lives on after main returns.
  emscripten_set_main_loop_arg(RunFrame, game, 0, false);
  return 0;
}
