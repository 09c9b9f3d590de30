/*
 * Sorts unit kinds by plain comparisons on the enumeration.
 */
#include "view/uid_extensions.h"

bool UIDExtensions::CheckTemplate_(game::UID uid) {
  return uid != game::UID::None && uid != game::UID::Obstacle && uid != game::UID::Size;
}

bool UIDExtensions::Check_(game::UID uid) {
  if (uid == game::UID::U_Grenade || uid == game::UID::G_Grenade) return false;
  const int value = static_cast<int>(uid);
  // Both ends of the range are excluded too, so the projectile and shell kinds must stay
  // contiguous.
  return value < static_cast<int>(game::UID::GunProjectile) ||
         value > static_cast<int>(game::UID::MortarShell);
}
