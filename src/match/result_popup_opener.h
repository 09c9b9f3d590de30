#pragma once
// The popup opener of the scene object "GameManager": opening the result
// popup first shows an interstitial ad, then, after the opener's delay, the
// popup appears on the battle scene's own canvas behind a darkened
// background. It is the rules' result popup; it opens once per match, so a
// second request of the same match neither shows another ad nor stacks a
// second popup.

#include "engine/ui.h"
#include "match/match_services.h"

class ResultPopupOpener : public engine::ComponentOf<ResultPopupOpener, engine::PopupOpener>, public IResultPopup {
 public:
  void OpenPopup() override;

 private:
  bool opened_ = false;
};
