#pragma once
// The battlefield of the set-up scenes: the ground (the player's half and
// the opponent's half in two tints, a centre line) on the terrain layer with
// a ground plane for picking rays, and the sun.

namespace content {

void BuildBattlefield();

}  // namespace content
