#pragma once
// The sprites the catalogue loads that no file holds: every deployable
// kind's card picture at "Textures/Units/<kind>", drawn by the portrait
// renderer from the kind's own template "Prefabs/<kind>", and the six flag
// sprites "Textures/<NATION>_<SIDE>".
//
// A card is drawn in the frame after it is first loaded, in the scene that
// is active then, and keeps its pixels after that scene is gone.

#include <memory>
#include <string>

namespace engine {
struct Texture;
}

namespace content {

// Registers the builders with the engine's resources; call before the
// catalogue loads (Res::Load).
void RegisterCardSprites();

// The flag picture of a nation name ("USA", "GER", "NONE") for a side
// ("DOWN": the player, framed blue; "UP": the opponent, framed red).
std::shared_ptr<engine::Texture> MakeFlagTexture(const std::string& nation, const std::string& side);

}  // namespace content
