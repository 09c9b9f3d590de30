#pragma once
// A short-lived message line ("Not enough money"): shown by Set, it hides
// itself once more than _lifeTime seconds of game time have passed since it
// was shown. A second Set while it shows replaces the text and keeps the
// time it was first shown.
#include <string>

#include "engine/component.h"

class PopupMessage : public engine::ComponentOf<PopupMessage> {
 public:
  float _lifeTime = 2.0f;
  float _startTime = 0.0f;

  void Set(const std::string& txt);
  // The text shown: on this object or its child "Text".
  std::string text() const;

 protected:
  void OnEnable() override;
  void Update() override;
};

// The help panel and the button that opens it.
class HelpCanvas : public engine::ComponentOf<HelpCanvas> {
 public:
  void Exit();
};

class HelpButton : public engine::ComponentOf<HelpButton> {
 public:
  engine::WeakRef<engine::GameObject> _helpCanvas;
  // An interstitial first, then the panel.
  void OnClick();
};
