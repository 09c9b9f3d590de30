#pragma once
// Start-up of a set-up scene: the one-time engine set-up of the process, and
// the loading of the static game data that every set-up scene repeats.

#include <stdexcept>
#include <string>

// A start-up table that cannot be used; what() is the fixed message.
class StartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Initializer {
 public:
  static bool _awaked;

  static constexpr const char* kLangFailed = "load from local langstr FAILED !!!";

  // First call in the process: vertical sync off, 30 frames per second.
  // Later calls do nothing.
  static void Awake();

  // Runs in full on every call: the resource catalogue (loaded only once per
  // process), the balance table from "Data/balance" (a read error throws; a
  // table whose values the battle cannot take is logged as one error line
  // naming the record and the field, and the match driver refuses to start
  // a battle with it), then the localization table "Data/lang" in Korean on
  // a Korean device and in English otherwise. A table without that
  // language's column throws StartupError(kLangFailed).
  static void Init();
  // Awake and Init for a screen's creation: a failure is logged as an error
  // line with its message and gives false, so the screen can stop its set-up
  // without taking the frame down.
  static bool TryInit();

  // "Korean" for a Korean device, "English" for every other language.
  static std::string DeviceLanguage();
};
