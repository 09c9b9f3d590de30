#pragma once
// "Crews": the vehicles whose crews show (jeep, half-tracks, armoured cars
// with open turrets, the self-propelled guns) knocked out side by side
// close to the camera, again and again, with a living tank beside each
// pair for the bodies to land against, so that a designer can watch the
// crews fall (battlesim --scene Crews).
//
// Every period the vehicles come back and, a moment later, die as in a
// battle (the view's death sequence: explosion, thrown part, crew
// ragdolls, crater). The units are stand-ins that only carry what a view
// reads; no battle runs.

namespace engine {
class Scene;
}

namespace content {

inline constexpr const char* kCrewsScene = "Crews";

void BuildCrewsScene(engine::Scene& scene);

}  // namespace content
