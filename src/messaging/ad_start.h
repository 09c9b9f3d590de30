#pragma once
// The service buttons of the menu screens, passed to the native bridge.

#include "engine/component.h"

class ADStart : public engine::ComponentOf<ADStart> {
 public:
  void QuitBtn();
  void KeFuBtn();
  void MoreBtn();
  // The privacy button.
  void YinSiBtn();
};
