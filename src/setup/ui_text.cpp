#include "setup/ui_text.h"

#include "progress/lang.h"

namespace setup {

std::string Tr(const std::string& key) { return Lang::Text(key); }

}  // namespace setup

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/ui.h"
#include "progress/initializer.h"

namespace setup {

void LanguageLoader::Awake() {
  const auto table = engine::Resources::LoadText("Data/lang");
  if (!Lang::Init(Initializer::DeviceLanguage(), table ? table->text() : std::string())) {
    engine::Debug::LogError(Initializer::kLangFailed);
  }
}

void LocalizedText::Start() {
  if (auto* text = GetComponent<engine::Text>()) text->text = Tr(key);
}

}  // namespace setup
