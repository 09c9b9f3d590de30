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

// Loads the language table in the device language when it is created, for a
// screen that needs its texts but none of the other start-up tables (the home
// screen). A table without that language's column logs the start-up's error.
class LanguageLoader : public engine::ComponentOf<LanguageLoader> {
 protected:
  void Awake() override;
};

// Shows the language table's text of key on the Text of its object, before
// the first frame; Refresh shows it again after the language changed. A text
// that the screen's code has replaced since (a popup's title set from the
// result, a button that now reads "Done") is the code's and stays.
class LocalizedText : public engine::ComponentOf<LocalizedText> {
 public:
  std::string key;

  void Refresh();

 protected:
  void Start() override;

 private:
  std::string shown_;  // what this component last wrote; empty: nothing yet
};

}  // namespace setup
