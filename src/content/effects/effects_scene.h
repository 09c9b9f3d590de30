#pragma once
// "Effects": every battlefield effect fired side by side on a patch of the
// battlefield, seen from the battle camera's height, again and again, so
// that a designer can look at them (battlesim --scene Effects).
//
// Front row, left to right: the muzzle flashes (pistol, automatic, cannon,
// heavy cannon, rocket), a bullet hitting a unit, a bullet in the dirt.
// Back row: grenade, shell on the ground, shell on a unit, howitzer burst
// (leaving a crater), vehicle explosion, burning wreck. Between the rows an
// exhaust smoke circles.

namespace engine {
class Scene;
}

namespace content::effects {

inline constexpr const char* kEffectsScene = "Effects";

void BuildEffectsScene(engine::Scene& scene);

}  // namespace content::effects
