#pragma once
// The popup that tells the player that no video is available (battle result
// and lobby).

#include "engine/component.h"

class NoAdPopup : public engine::ComponentOf<NoAdPopup> {
 public:
  // Hides the popup's object.
  void Close();
};
