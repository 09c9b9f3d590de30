#include "setup/ui_text.h"

#include "progress/lang.h"

namespace setup {

std::string Tr(const std::string& key) { return Lang::Has(key) ? Lang::Get(key) : key; }

}  // namespace setup

#include "engine/game_object.h"
#include "engine/ui.h"

namespace setup {

void LocalizedText::Start() {
  if (auto* text = GetComponent<engine::Text>()) text->text = Tr(key);
}

}  // namespace setup
