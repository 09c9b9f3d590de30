#pragma once
// Texts of the set-up screens from the language table. A key the table does
// not hold (or a table that failed to load) shows the key itself, so that
// the screens stay readable in English.
#include <string>

namespace setup {

std::string Tr(const std::string& key);

}  // namespace setup

#include "engine/component.h"

namespace setup {

// Shows the language table's text of key on the Text of its object, before
// the first frame (after the scene's start-up has loaded the table).
// Loads the language table in the device language when it is created, for a
// screen that needs its texts but none of the other start-up tables (the home
// screen). A table without that language's column logs the start-up's error.
class LanguageLoader : public engine::ComponentOf<LanguageLoader> {
 protected:
  void Awake() override;
};

class LocalizedText : public engine::ComponentOf<LocalizedText> {
 public:
  std::string key;

 protected:
  void Start() override;
};

}  // namespace setup
