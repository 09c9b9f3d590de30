#pragma once
// Which unit kinds have a template object and which have a card sprite.
//
// Check is the rule of every card list (lobby, custom battle, catalogue,
// stage editor): a kind the player can deploy. Grenades have templates (the
// thrown object) but no card; projectiles and shells have templates only.

#include "game/enums.h"

class UIDExtensions {
 public:
  // False for None, Obstacle and Size; true for every other value, including
  // values outside the enumeration.
  static bool CheckTemplate_(game::UID uid);
  // False for the two grenades and the seven projectile and shell kinds.
  static bool Check_(game::UID uid);

  // The kind has a template object (1 to 43).
  static bool CheckTemplate(game::UID uid) { return CheckTemplate_(uid); }
  // The kind is deployable and has a card sprite (1 to 6, 8 to 13, 15 to 36).
  static bool Check(game::UID uid) { return CheckTemplate_(uid) && Check_(uid); }
};
