#include "content/game_settings.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "engine/ui.h"
#include "match/game_ui.h"
#include "match/win_popup.h"
#include "progress/initializer.h"
#include "progress/lang.h"
#include "setup/ui_text.h"

namespace content {
namespace {

// Off while an option's change reads the others back: their warnings were
// given when the game started and the screen opened.
bool warnings = true;

void Warn(const std::string& key, const std::string& shown, const char* wanted, const std::string& fallback) {
  if (!warnings) return;
  engine::Debug::LogWarning("settings: " + key + " holds " + shown + ", not " + wanted + "; using " + fallback);
}

// A stored integer, told apart from a text stored under the key: a key that
// holds no integer gives either default back.
bool StoredInt(engine::SettingsStore& store, const char* key, int& value) {
  const int a = store.GetInt(key, INT_MIN);
  const int b = store.GetInt(key, INT_MAX);
  if (a == INT_MIN && b == INT_MAX) return false;
  value = a;
  return true;
}

bool StoredString(engine::SettingsStore& store, const char* key, std::string& value) {
  const std::string a = store.GetString(key, std::string_view("\x01", 1));
  const std::string b = store.GetString(key, std::string_view("\x02", 1));
  if (a == std::string_view("\x01", 1) && b == std::string_view("\x02", 1)) return false;
  value = a;
  return true;
}

// What a stored value of the other kind looks like in a warning.
std::string Shown(engine::SettingsStore& store, const char* key, bool wantInt) {
  int n = 0;
  std::string s;
  if (!wantInt && StoredInt(store, key, n)) return "the number " + std::to_string(n);
  if (wantInt && StoredString(store, key, s)) return "the text '" + s + "'";
  return "a value of another kind";
}

void ReadVolume(engine::SettingsStore& store, const char* key, int& out) {
  if (!store.HasKey(key)) return;
  int v = 0;
  if (!StoredInt(store, key, v)) {
    Warn(key, Shown(store, key, true), "a volume from 0 to 100", std::to_string(out));
  } else if (v < 0 || v > 100) {
    Warn(key, std::to_string(v), "a volume from 0 to 100", std::to_string(out));
  } else {
    out = v;
  }
}

// The language column names of the table's header.
bool TableHasColumn(const std::string& column) {
  const auto table = engine::Resources::LoadText("Data/lang");
  if (!table) return false;
  const std::string text = table->text();
  LineReader reader(text);
  std::string_view header;
  if (!reader.ReadLine(header)) return false;
  std::size_t start = 0;
  while (start <= header.size()) {
    std::size_t end = header.find('\t', start);
    if (end == std::string_view::npos) end = header.size();
    if (header.substr(start, end - start) == column) return true;
    start = end + 1;
  }
  return false;
}

// Hidden panels too, so that they open in the new language; a label whose
// text the screen's code has replaced keeps it (LocalizedText::Refresh).
// The battle's end banner and its result popup, whose texts their code
// writes, write them again.
void Relocalize() {
  for (setup::LocalizedText* label : engine::GameObject::FindObjectsOfType<setup::LocalizedText>(true)) {
    label->Refresh();
  }
  if (GameUI* ui = GameUI::Instance()) ui->Relocalize();
  for (WinPopup* popup : engine::GameObject::FindObjectsOfType<WinPopup>(true)) popup->Relocalize();
}

void ApplyVolumes(const GameOptions& o) {
  if (GameSettings::host().volumes) GameSettings::host().volumes(o.musicVolume, o.effectsVolume);
}

GameOptions LoadQuietly() {
  warnings = false;
  const GameOptions o = GameSettings::Load();
  warnings = true;
  return o;
}

}  // namespace

GameSettings::Host& GameSettings::host() {
  static Host host;
  return host;
}

engine::SystemLanguage GameSettings::LanguageOf(std::string_view code) {
  return code == "ko" ? engine::SystemLanguage::Korean : engine::SystemLanguage::English;
}

const std::vector<std::pair<int, int>>& GameSettings::WindowSizes() {
  static const std::vector<std::pair<int, int>> sizes = {{960, 540},  {1280, 720}, {1600, 900},
                                                        {1920, 1080}, {800, 600},  {720, 1280}};
  return sizes;
}

bool GameSettings::ParseSize(std::string_view text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  int w = 0, h = 0;
  const auto read = [](std::string_view part, int& out) {
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
    return ec == std::errc() && end == part.data() + part.size() && out >= 64 && out <= 8192;
  };
  if (!read(text.substr(0, x), w) || !read(text.substr(x + 1), h)) return false;
  width = w;
  height = h;
  return true;
}

std::string GameSettings::SizeText(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

bool GameSettings::IsQuality(std::string_view quality) {
  return quality == "low" || quality == "medium" || quality == "high";
}

GameOptions GameSettings::Load() { return Load(engine::Settings::store()); }

GameOptions GameSettings::Load(engine::SettingsStore& store, bool warn) {
  const bool before = warnings;
  warnings = warn && before;
  GameOptions o;
  std::string s;
  int n = 0;
  if (store.HasKey(kLanguage)) {
    if (!StoredString(store, kLanguage, s)) {
      Warn(kLanguage, Shown(store, kLanguage, false), "a language code (en or ko)", "the session's language");
    } else if (s != "en" && s != "ko") {
      Warn(kLanguage, "'" + s + "'", "a language code the game has (en or ko)", "English");
      o.language = "en";
    } else {
      o.language = s;
    }
  }
  ReadVolume(store, kMusicVolume, o.musicVolume);
  ReadVolume(store, kEffectsVolume, o.effectsVolume);
  if (store.HasKey(kFullscreen)) {
    if (!StoredInt(store, kFullscreen, n)) {
      Warn(kFullscreen, Shown(store, kFullscreen, true), "0 or 1", "0");
    } else if (n != 0 && n != 1) {
      Warn(kFullscreen, std::to_string(n), "0 or 1", "0");
    } else {
      o.fullscreen = n == 1;
    }
  }
  if (store.HasKey(kWindowSize)) {
    const std::string fallback = SizeText(o.windowWidth, o.windowHeight);
    if (!StoredString(store, kWindowSize, s)) {
      Warn(kWindowSize, Shown(store, kWindowSize, false), "a size WIDTHxHEIGHT", fallback);
    } else if (!ParseSize(s, o.windowWidth, o.windowHeight)) {
      Warn(kWindowSize, "'" + s + "'", "a size WIDTHxHEIGHT, each from 64 to 8192", fallback);
    }
  }
  if (store.HasKey(kGraphicsQuality)) {
    if (!StoredString(store, kGraphicsQuality, s)) {
      Warn(kGraphicsQuality, Shown(store, kGraphicsQuality, false), "low, medium or high", "the renderer's choice");
    } else if (!IsQuality(s)) {
      Warn(kGraphicsQuality, "'" + s + "'", "low, medium or high", "the renderer's choice");
    } else {
      o.graphicsQuality = s;
    }
  }
  warnings = before;
  return o;
}

void GameSettings::ApplyLanguage(const std::string& code) {
  engine::SystemLanguage language = LanguageOf(code);
  if (language == engine::SystemLanguage::Korean && !TableHasColumn("Korean")) {
    engine::Debug::LogWarning("settings: the language table has no Korean column; using English");
    language = engine::SystemLanguage::English;
  }
  engine::Application::SetSystemLanguage(language);
  if (!Lang::_lang.empty()) {
    const auto table = engine::Resources::LoadText("Data/lang");
    if (!Lang::Init(Initializer::DeviceLanguage(), table ? table->text() : std::string())) {
      engine::Debug::LogError(Initializer::kLangFailed);
    }
  }
  Relocalize();
}

void GameSettings::SetLanguage(const std::string& code) {
  const std::string stored = code == "ko" ? "ko" : "en";
  engine::Settings::SetString(kLanguage, stored);
  ApplyLanguage(stored);
}

void GameSettings::SetMusicVolume(int volume) {
  engine::Settings::SetInt(kMusicVolume, std::clamp(volume, 0, 100));
  ApplyVolumes(LoadQuietly());
}

void GameSettings::SetEffectsVolume(int volume) {
  engine::Settings::SetInt(kEffectsVolume, std::clamp(volume, 0, 100));
  ApplyVolumes(LoadQuietly());
}

void GameSettings::SetFullscreen(bool on) {
  engine::Settings::SetInt(kFullscreen, on ? 1 : 0);
  if (!engine::Engine::HasCurrent()) return;
  if (engine::Window* window = engine::Engine::Current().platform().window) window->SetFullscreen(on);
}

void GameSettings::SetWindowSize(int width, int height) {
  engine::Settings::SetString(kWindowSize, SizeText(width, height));
  if (host().windowSize) host().windowSize(width, height);
}

void GameSettings::SetGraphicsQuality(const std::string& quality) {
  if (!IsQuality(quality)) return;
  engine::Settings::SetString(kGraphicsQuality, quality);
  if (host().graphicsQuality) host().graphicsQuality(quality);
}

void GameSettings::ApplyStartup() {
  const GameOptions o = Load();
  if (!o.language.empty()) ApplyLanguage(o.language);
  ApplyVolumes(o);
  if (host().graphicsQuality && !o.graphicsQuality.empty()) host().graphicsQuality(o.graphicsQuality);
}

}  // namespace content
