#pragma once
// The player's options, kept in the stored settings beside the progress:
// the language, the music and effects volumes, fullscreen, the window size
// and the graphics quality. The settings screen changes them one at a time
// (each change is written and takes effect at once); the game applies them
// all when it starts.
//
// Reading never writes: a key not stored gives its default; a stored value
// of the wrong kind (a text where a number belongs, or the other way) or out
// of range gives the default and one warning naming the key and the value,
// and the stored value stays as it was until the player sets that option.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class SettingsStore;
enum class SystemLanguage;
}  // namespace engine

namespace content {

struct GameOptions {
  // "en" or "ko"; empty when the player never chose one: the language of
  // the session (the locale) applies.
  std::string language;
  int musicVolume = 70;     // 0 to 100
  int effectsVolume = 100;  // 0 to 100
  bool fullscreen = false;
  int windowWidth = 1280;
  int windowHeight = 720;
  // "low", "medium" or "high"; empty when the player never chose one: the
  // renderer picks what suits the machine.
  std::string graphicsQuality;
};

class GameSettings {
 public:
  static constexpr const char* kLanguage = "language";
  static constexpr const char* kMusicVolume = "music_volume";
  static constexpr const char* kEffectsVolume = "effects_volume";
  static constexpr const char* kFullscreen = "fullscreen";
  static constexpr const char* kWindowSize = "window_size";
  static constexpr const char* kGraphicsQuality = "graphics_quality";
  static constexpr int kVolumeStep = 10;

  // What the game's host does with the options it can apply; each is unset
  // where the host cannot (the headless backend has no window nor
  // renderer). Fullscreen goes through the engine's window. A renderer that
  // reads the stored quality itself leaves graphicsQuality unset and tells
  // the quality it draws with through currentQuality.
  struct Host {
    std::function<void(int music, int effects)> volumes;
    std::function<void(int width, int height)> windowSize;
    std::function<void(const std::string& quality)> graphicsQuality;
    std::function<std::string()> currentQuality;
    // The window's size now in screen units while windowed; 0 by 0 in
    // fullscreen.
    std::function<std::pair<int, int>()> currentWindowSize;
  };
  static Host& host();

  // The stored options of the running engine's store, or of the store given
  // (without warnings when warn is false: read again later, they are given then).
  static GameOptions Load();
  static GameOptions Load(engine::SettingsStore& store, bool warn = true);

  // The language a code stands for: "ko" Korean, anything else English.
  static engine::SystemLanguage LanguageOf(std::string_view code);
  // The window sizes the settings screen offers, in order.
  static const std::vector<std::pair<int, int>>& WindowSizes();
  // "WxH", each from 64 to 8192 (as --size takes them).
  static bool ParseSize(std::string_view text, int& width, int& height);
  static std::string SizeText(int width, int height);
  static bool IsQuality(std::string_view quality);

  // Write one option and apply it now.
  static void SetLanguage(const std::string& code);
  static void SetMusicVolume(int volume);
  static void SetEffectsVolume(int volume);
  static void SetFullscreen(bool on);
  static void SetWindowSize(int width, int height);
  static void SetGraphicsQuality(const std::string& quality);

  // Applies the stored language (when one was chosen), the volumes and the
  // graphics quality (when one was chosen); the window size and fullscreen are the window's to
  // open with (Load them before opening it). At start-up, with the engine
  // current.
  static void ApplyStartup();

  // Makes code's language the game's: the language table is loaded again in
  // it when one is loaded, and the labels of the scene that show table texts
  // take their new texts. A code whose language the table has no column for
  // gives English, with a warning.
  static void ApplyLanguage(const std::string& code);
};

}  // namespace content
