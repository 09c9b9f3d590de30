/*
 * Holds the process-wide screen and application settings in one shared state object, which the
 * static accessors read and write. Setters only normalise and store values; acting on them,
 * including a quit request, is left to whoever polls the getters.
 */
#include "engine/application.h"

#include <algorithm>
#include <cctype>

namespace engine {
namespace {
struct AppState {
  int width = 1280;
  int height = 720;
  int sleepTimeout = -2;  // the system's own setting
  int targetFrameRate = -1;
  int vSyncCount = 1;
  SystemLanguage language = SystemLanguage::English;
  bool quit = false;
};
// Built on first call, so it can be used during static initialisation elsewhere.
AppState& App() {
  static AppState state;
  return state;
}
}  // namespace

int Screen::width() { return App().width; }
int Screen::height() { return App().height; }
// A size of 0 x 0 is stored as 1 x 1, so dividing by either side is defined.
void Screen::SetSize(int width, int height) {
  App().width = std::max(1, width);
  App().height = std::max(1, height);
}
int Screen::sleepTimeout() { return App().sleepTimeout; }
void Screen::SetSleepTimeout(int value) { App().sleepTimeout = value; }

int Application::targetFrameRate() { return App().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { App().targetFrameRate = fps > 0 ? fps : -1; }
int Application::vSyncCount() { return App().vSyncCount; }
void Application::SetVSyncCount(int count) { App().vSyncCount = std::max(0, count); }
SystemLanguage Application::systemLanguage() { return App().language; }
void Application::SetSystemLanguage(SystemLanguage language) { App().language = language; }
void Application::Quit() { App().quit = true; }
bool Application::quitRequested() { return App().quit; }
void Application::ClearQuit() { App().quit = false; }

// Compares the whole leading run of letters in lower case: "ko_KR.UTF-8" gives "ko", while "eng"
// matches nothing and gives Other.
SystemLanguage Application::LanguageFromLocale(const std::string& locale) {
  std::string code;
  for (char c : locale) {
    // isalpha is undefined for negative values, which a plain char can hold.
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (code == "ko") return SystemLanguage::Korean;
  // "C.UTF-8", "POSIX" and an empty name carry no language and count as English.
  if (code == "en" || code == "c" || code == "posix" || code.empty()) return SystemLanguage::English;
  if (code == "zh") return SystemLanguage::Chinese;
  if (code == "ja") return SystemLanguage::Japanese;
  if (code == "de") return SystemLanguage::German;
  if (code == "fr") return SystemLanguage::French;
  if (code == "es") return SystemLanguage::Spanish;
  return SystemLanguage::Other;
}

}  // namespace engine
