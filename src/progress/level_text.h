#pragma once
// Shows "Level: " and the current level on the text of its own object,
// before its first frame.

#include "engine/component.h"

class LevelText : public engine::ComponentOf<LevelText> {
 protected:
  void Start() override;
};
