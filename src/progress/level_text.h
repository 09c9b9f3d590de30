#pragma once
// Shows "Level: " and the current level on the text of its own object,
// before its first frame.

#include <cstdint>
#include <string>

#include "engine/component.h"

class LevelText : public engine::ComponentOf<LevelText> {
 protected:
  void Start() override;
};

// The language-table key of a level's one-line story: "LEVEL_STORY_" and
// the level in decimal.
std::string LevelStoryKey(int32_t level);

// Shows the current level's story line (LevelStoryKey) on the text of its
// own object, before its first frame; a level without one shows nothing.
class LevelStory : public engine::ComponentOf<LevelStory> {
 protected:
  void Start() override;
};
