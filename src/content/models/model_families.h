#pragma once
// The builders of the model families, one per source file, dispatched by
// BuildUnitModel. Each fills the parts its view class needs.

#include "content/models/unit_models.h"
#include "game/enums.h"

namespace content::models {

// Infantry 1 to 14 (riflemen, SMG and BAR gunners, MG teams, snipers,
// anti-tank soldiers, grenadiers).
ModelParts BuildSoldierModel(engine::GameObject& root, game::UID uid);
// U_Mortar: the mortar man with his tube set up or carried.
ModelParts BuildMortarModel(engine::GameObject& root, game::UID uid);
// The towed guns with their crews: G_Pak40 (anti-tank) and G_Sig33 (heavy
// infantry gun).
ModelParts BuildFieldGunModel(engine::GameObject& root, game::UID uid);
// Jeep, Greyhound, Sdkfz 222, Puma, and the two half-tracks.
ModelParts BuildWheeledModel(engine::GameObject& root, game::UID uid);
// Turreted tanks and tank destroyers: Wolverine, Sherman, Firefly,
// Pershing, Panzer IV, Panther, Tiger, and the Calliope's Sherman.
ModelParts BuildTankModel(engine::GameObject& root, game::UID uid);
// Self-propelled and casemate guns: StuG III, Sturmtiger, Priest, Wespe,
// GMC.
ModelParts BuildArtilleryModel(engine::GameObject& root, game::UID uid);
// Bullets, cannon shells, rockets, grenades and mortar and howitzer shells.
ModelParts BuildProjectileModel(engine::GameObject& root, game::UID uid);

// The ragdoll an open vehicle throws out for its crew when it dies: a
// helmeted soldier of the nation.
inline const char* CrewRagdoll(game::NATION nation) {
  return nation == game::NATION::GER ? "G_RagdollA" : "U_RagdollA";
}

// The balance table's width of a kind in engine units (its footprint side).
float KindWidth(game::UID uid);

}  // namespace content::models
