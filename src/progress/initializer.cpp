/*
 * Sets the engine's frame pacing once per process, then loads the static tables in order: resource
 * catalogue, balance, language. Init reports an unusable language table by exception, which
 * TryInit turns into a log line and false. Problems found in the balance values are logged without
 * stopping the load.
 */
#include "progress/initializer.h"

#include <span>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "game/props_check.h"
#include "game/stat.h"
#include "progress/lang.h"
#include "view/res.h"

bool Initializer::_awaked = false;

void Initializer::Awake() {
  if (_awaked) return;
  _awaked = true;
  engine::Application::SetVSyncCount(0);
  engine::Application::SetTargetFrameRate(30);
}

std::string Initializer::DeviceLanguage() {
  return engine::Application::systemLanguage() == engine::SystemLanguage::Korean ? "Korean" : "English";
}

void Initializer::Init() {
  Res::Load();

  const auto balance = engine::Resources::LoadBytes("Data/balance");
  // A missing balance resource becomes an empty span; otherwise the span borrows the resource's
  // bytes, so balance must outlive LoadData.
  const std::span<const uint8_t> bytes =
      balance ? std::span<const uint8_t>(balance->bytes) : std::span<const uint8_t>();
  game::Stat::LoadData(bytes);
  // A table the battle cannot take is named here, at start-up; the match
  // driver refuses to start a battle with it.
  const std::vector<game::PropsProblem> problems = game::CheckLoadedTable(true);
  if (!problems.empty()) engine::Debug::LogError("Data/balance: " + game::ProblemSummary(problems));

  const auto lang = engine::Resources::LoadText("Data/lang");
  // Lang::Init copies the cells it keeps, so the temporary text may end with this statement.
  if (!Lang::Init(DeviceLanguage(), lang ? lang->text() : std::string())) throw StartupError(kLangFailed);
}

bool Initializer::TryInit() {
  Awake();
  try {
    Init();
  } catch (const std::exception& e) {
    engine::Debug::LogError(e.what());
    return false;
  }
  return true;
}
