#pragma once
// Constants shared by the views and the screens.

#include <array>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>

#include "engine/color.h"

class VIEW_CONSTANT {
 public:
  // Deployment grid lines of the opponent's and the player's half.
  static constexpr engine::Color UP_LINE_COLOR{0.8627f, 0.0f, 0.0f, 0.7f};
  static constexpr engine::Color DOWN_LINE_COLOR{0.0f, 0.0f, 1.0f, 0.7f};

  // Facing of bullet ground-impact effects: -90 degrees about the engine x
  // axis, no yaw or roll.
  static glm::quat DEBRIS_ROTATION();

  // The impulse thrown at ragdolls and wrecks. A radius of 0 is full strength
  // at any distance; the upward modifier puts the apparent centre that far
  // below the explosion, lifting the body.
  static constexpr float EXPLOSION_POWER = 10.0f;
  static constexpr float EXPLOSION_RADIUS = 0.0f;
  static constexpr float EXPLOSION_UPWARDSMODIFIER = 15.0f;

  // Engine layers and their bit masks for picking rays: the stage editor
  // picks the ground alone, deployment picks ground and units (768).
  static constexpr int TERRAIN_LAYER = 8;
  static constexpr int TERRAIN_LAYER_MASK = 1 << TERRAIN_LAYER;
  static constexpr int UNIT_LAYER = 9;
  static constexpr int UNIT_LAYER_MASK = 1 << UNIT_LAYER;

  // Squared distance in hundredths (about 2.69 engine units) below which a
  // direct-fire projectile flies straight at its target.
  static constexpr int32_t MIN_TARGET_DISTANCE = 72200;

  // UID name prefixes of US units (first) and German units (second).
  static constexpr std::array<const char*, 2> NATION_PREFIXES{"U_", "G_"};

  static constexpr int LAST_LEVEL = 40;

  // The random match id lies in [MIN_MATCHID, MAX_MATCHID).
  static constexpr int32_t MIN_MATCHID = 1;
  static constexpr int32_t MAX_MATCHID = 2147483647;
};
