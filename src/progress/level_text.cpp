#include "progress/level_text.h"

#include <string>

#include "engine/ui.h"
#include "progress/game_data.h"

void LevelText::Start() {
  if (engine::Text* text = GetComponent<engine::Text>()) {
    text->text = "Level: " + std::to_string(GameData::GetCurrentLevel());
  }
}
