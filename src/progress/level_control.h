#pragma once
// The lobby's level switcher: arrows to the previous and next level, a lock
// mark on a level not yet unlocked and its unlock by rewarded video. Moving
// the level always reloads the lobby, which deploys against the new stage;
// locked levels can be moved to and show the lobby's lock.
//
// The level map's buttons (LevelElement) choose a level directly; a locked
// one ignores taps. LevelsControl marks the map.
#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class LevelControl : public engine::ComponentOf<LevelControl> {
 public:
  engine::WeakRef<engine::Image> _lock;
  engine::WeakRef<engine::Button> _left;
  engine::WeakRef<engine::Button> _right;

  void OnClicked(bool left);
  void UnLockLevel();
  void SuccedUnLock();

 protected:
  void Awake() override;
  void Start() override;
};

class LevelElement : public engine::ComponentOf<LevelElement> {
 public:
  // Set in the scene.
  engine::WeakRef<engine::Text> Level;
  engine::WeakRef<engine::Image> Lock;
  engine::WeakRef<engine::Image> Rating;
  engine::WeakRef<engine::Image> Pin;
  int32_t elementLevel = 0;

  void OnClick();

 protected:
  void Start() override;

 private:
  // Shows Rating on an unlocked level, with its stars out of three on its
  // text child (the ones not won dim); hides it on a locked one.
  void ShowRating();
};

class LevelsControl : public engine::ComponentOf<LevelsControl> {};
