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
  // A missing resource reaches Init as empty text; a false result is logged and start-up goes on.
  if (!Lang::Init(Initializer::DeviceLanguage(), table ? table->text() : std::string())) {
    engine::Debug::LogError(Initializer::kLangFailed);
  }
}

void LocalizedText::Start() { Refresh(); }

void LocalizedText::Refresh() {
  auto* text = GetComponent<engine::Text>();
  if (text == nullptr) return;
  if (text->text != (shown_.empty() ? key : shown_)) return;
  shown_ = Tr(key);
  text->text = shown_;
}

}  // namespace setup
