#pragma once
// The textures of the battlefield effects, drawn procedurally once and
// shared by every template: puffs of smoke (a sheet of eight, one picked per
// particle), a flame flip-book, a muzzle flash star, a soft streak for
// sparks and flying dirt, clods of debris, a dust ring and the crater decal.
// Every picture is white or grey where the particle's colour should show, so
// one picture serves dust, smoke and steam alike.
//
// The particle pictures share one atlas, so that a frame's particles of one
// blend mode draw with one texture however their looks mix in the far-to-near
// order; each look is a region of it (u0, v0, u1, v1, v down) with a clear
// gutter around it, so that filtering never reaches a neighbour. The crater
// is a decal, drawn apart from the particles, and keeps a texture of its own.
//
// The pictures are the same on every run: the noise is a fixed hash.

#include <memory>

#include <glm/glm.hpp>

namespace engine {
struct Texture;
}

namespace content::effects {

struct EffectTextures {
  std::shared_ptr<const engine::Texture> atlas;
  glm::vec4 smoke{0};   // 4 x 2 tiles
  glm::vec4 flame{0};   // 4 x 2 tiles, a flip-book
  glm::vec4 flash{0};   // 1 tile
  glm::vec4 streak{0};  // 1 tile, long along v
  glm::vec4 debris{0};  // 2 x 2 tiles
  glm::vec4 ring{0};    // 1 tile
  std::shared_ptr<const engine::Texture> crater;  // 1 tile, opaque colours
};

// Made on first use.
const EffectTextures& Textures();

}  // namespace content::effects
