#pragma once
// Process-level settings the game reads or sets: screen size, frame rate,
// sleep time-out, system language, quitting.

#include <string>

namespace engine {

enum class SystemLanguage { English, Korean, Chinese, Japanese, German, French, Spanish, Other };

class Screen {
 public:
  // Size of the drawable area in pixels (set by the window backend).
  static int width();
  static int height();
  static void SetSize(int width, int height);
  static constexpr int NeverSleep = -1;
  static int sleepTimeout();
  static void SetSleepTimeout(int value);
};

class Application {
 public:
  // Frames per second the frame loop aims at; -1 means as fast as possible
  // (or the display's rate when vertical sync is on).
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  static int vSyncCount();
  static void SetVSyncCount(int count);
  static SystemLanguage systemLanguage();
  static void SetSystemLanguage(SystemLanguage language);
  // From a locale name such as "ko_KR.UTF-8" or "en-US".
  static SystemLanguage LanguageFromLocale(const std::string& locale);
  // Asks the frame loop to stop after the current frame.
  static void Quit();
  static bool quitRequested();
  // A new engine starts with no quit request.
  static void ClearQuit();
};

}  // namespace engine
