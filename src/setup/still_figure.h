#pragma once
// Still unit models for the set-up screens (lobby, custom battle, stage
// editor): a direct copy of the kind's template, not a pooled one, whose view
// controller is disabled so that it stands still, and the pick boxes that
// let a tap on a placed unit find it.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/enums.h"

namespace engine {
class GameObject;
}

namespace setup {

// A copy of Res::GetTemplate(uid) at position, turned by rotation, with every
// view controller (the components that implement the unit view contract)
// disabled. A kind without a template gets a plain stand-in block of its
// footprint, so the army stays visible while models are missing.
engine::GameObject* MakeStillFigure(game::UID uid, const glm::vec3& position, const glm::quat& rotation);

// Puts the figure on the unit layer with the box collider of its armour
// class: H (0, 0.5, 0) sized (0.5, 1, 0.5), L (0, 0.7, 0) sized 1.4 each way,
// M (0, 0.8, 0) sized (2, 1.6, 2); B, A and E the engine's default box.
void AddPickBox(engine::GameObject& figure, game::UNIT_TYPE type);

}  // namespace setup
