#pragma once
// The textures of the battlefield effects, drawn procedurally once and
// shared by every template: puffs of smoke (a sheet of eight, one picked per
// particle), a flame flip-book, a muzzle flash star, a soft streak for
// sparks and flying dirt, clods of debris, a dust ring and the crater decal.
// Every texture is white or grey where the particle's colour should show, so
// one texture serves dust, smoke and steam alike.
//
// The pictures are the same on every run: the noise is a fixed hash.

#include <memory>

namespace engine {
struct Texture;
}

namespace content::effects {

struct EffectTextures {
  std::shared_ptr<const engine::Texture> smoke;   // 4 x 2 tiles
  std::shared_ptr<const engine::Texture> flame;   // 4 x 2 tiles, a flip-book
  std::shared_ptr<const engine::Texture> flash;   // 1 tile
  std::shared_ptr<const engine::Texture> streak;  // 1 tile, long along v
  std::shared_ptr<const engine::Texture> debris;  // 2 x 2 tiles
  std::shared_ptr<const engine::Texture> ring;    // 1 tile
  std::shared_ptr<const engine::Texture> crater;  // 1 tile, opaque colours
};

// Made on first use.
const EffectTextures& Textures();

}  // namespace content::effects
