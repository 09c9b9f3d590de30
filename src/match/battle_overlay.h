#pragma once
// What the battle scene's components tell each other through, so that none
// needs the others' classes: the driver (GameManager) talks to the overlay
// as an IBattleOverlay, and the overlay to the result popup as an
// IResultView. The overlay stands above the driver and the popup above the
// overlay; these interfaces carry the calls that go the other way.

#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "match/match_services.h"

// The overlay as the driver sees it: the rules' battle screen, plus the
// replay's state and the refusal of a battle that cannot run.
class IBattleOverlay : public IBattleScreen {
 public:
  // "in sync", "out of sync at frame N".
  virtual void ShowReplayStatus(const std::string& text) = 0;
  virtual void ShowRefusal(const std::string& reason) = 0;

  // The overlay of the running battle scene; null when there is none or it
  // went with its scene.
  static IBattleOverlay* Current() { return owner_.Get() != nullptr ? current_ : nullptr; }

 protected:
  // The overlay registers itself when it is created; owner is its component.
  static void SetCurrent(engine::Component& owner, IBattleOverlay& overlay) {
    owner_ = &owner;
    current_ = &overlay;
  }

 private:
  static inline engine::WeakRef<engine::Component> owner_;
  static inline IBattleOverlay* current_ = nullptr;
};

// The result popup as the overlay sees it.
class IResultView {
 public:
  virtual ~IResultView() = default;
  // The reward video has paid: its button is spent.
  virtual void EndAdMovie() = 0;
  // The line that says where the battle file went, or why not.
  virtual void ShowSaveStatus(const std::string& text) = 0;
};
