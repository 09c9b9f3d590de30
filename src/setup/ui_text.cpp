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

// A text that the screen's code has replaced before this runs (a popup's
// title set from the result) is the code's: only the key itself is turned
// into its text.
void LocalizedText::Start() {
  auto* text = GetComponent<engine::Text>();
  if (text != nullptr && text->text == key) text->text = Tr(key);
}

}  // namespace setup
