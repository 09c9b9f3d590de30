#include "progress/level_text.h"

#include <string>

#include "engine/ui.h"
#include "progress/game_data.h"
#include "progress/lang.h"

void LevelText::Start() {
  if (engine::Text* text = GetComponent<engine::Text>()) {
    text->text = Lang::Text("Level: ") + std::to_string(GameData::GetCurrentLevel());
  }
}

std::string LevelStoryKey(int32_t level) { return "LEVEL_STORY_" + std::to_string(level); }

void LevelStory::Start() {
  if (engine::Text* text = GetComponent<engine::Text>()) {
    text->text = Lang::Get(LevelStoryKey(GameData::GetCurrentLevel()));
  }
}
