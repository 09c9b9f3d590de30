#pragma once
// What the placement screens' managers (the lobby, the custom battle) ask of
// the screen above them. The screen reads its manager directly; the manager
// reaches the screen only through these interfaces, so no include runs back
// up from the model to its view.

#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "game/enums.h"

// The card strip and the message line, as both managers see them.
class IPlacementView {
 public:
  virtual ~IPlacementView() = default;
  // The card chosen for the next placement; None when there is none.
  virtual game::UID Selected() const = 0;
  virtual void ShowPopupMessage(const std::string& msg) = 0;
};

// The level lobby's screen, as its manager sees it.
class ILobbyView : public IPlacementView {
 public:
  // The money the player's army uses.
  virtual void UpdateMoney(int32_t used) = 0;
  // Chooses the nation of index (0 USA, 1 GER) on the screen, as the player
  // would; the screen tells its manager of the choice.
  virtual void ShowNation(int index) = 0;
};

// The custom battle's screen, as its manager sees it.
class ICustomView : public IPlacementView {
 public:
  // The total price of one side's army.
  virtual void UpdateMoney(game::SIDE side, int32_t used) = 0;
};

// The active component of the loaded scene that implements View, found the
// way SceneSingleton finds its component: the first in the scene's order,
// cached until it goes with its scene; null when the scene has none.
template <typename View>
class SceneView {
 public:
  static View* Current() {
    if (owner_.Get() != nullptr) return view_;
    view_ = engine::GameObject::FindObjectOfType<View>();
    owner_ = dynamic_cast<engine::Component*>(view_);
    return owner_.Get() != nullptr ? view_ : nullptr;
  }

 private:
  static inline engine::WeakRef<engine::Component> owner_;
  static inline View* view_ = nullptr;
};
