#pragma once
// The battlefield every scene stands on, dressed as the theatre of a level:
// the ground (fine colour variation, the field's worn ground fading into the
// land round it, tracks and scorch marks on the field, roads outside), the
// sky colour and the sun, and scenery beyond the field's edge (trees,
// hedges, houses, fences, hills on the horizon). Nothing stands inside the
// field: units would seem to walk through it.
//
// Cheap by construction: the ground, the scenery and the centre line are one
// mesh each, so a theatre costs three draws whatever it holds.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"

#include <glm/glm.hpp>

namespace engine {
class Mesh;
}

namespace content {

enum class Scenery { Hedgerows, SnowForest, Desert, Ruins };

struct Theatre {
  std::string name;     // as the level table spells it
  std::string langKey;  // its name for the player
  Scenery scenery = Scenery::Hedgerows;
  engine::Color field;       // the field's own ground
  engine::Color fieldWorn;   // trampled patches on it
  engine::Color land;        // the land round the field
  engine::Color landAlt;     // large patches of the land
  engine::Color dirt;        // tracks, roads
  engine::Color scorch;      // scorch marks
  engine::Color hills;       // the horizon
  engine::Color sky;         // the camera's clear colour
  engine::Color sun;         // the light's colour
  float sunIntensity = 0.8f;
  glm::vec3 sunEuler{50, -30, 0};
};

// The theatres, in the level table's order; the first is the fallback.
const std::vector<Theatre>& Theatres();

// The theatre of a level by the shipped level table ("Data/Stage/levels").
// A level the table names with a theatre that does not exist gets the
// first theatre and one log line (once per level and run); a level missing
// from the table, or no table at all, gets the first theatre quietly.
const Theatre& TheatreOfLevel(int32_t level);
// The theatre named, or nullptr.
const Theatre* FindTheatre(const std::string& name);

// The ground's colour at a point of the plane: what the ground mesh's
// vertices take (exposed so that the blend at the field's edge is testable).
engine::Color GroundColor(const Theatre& theatre, float x, float z);

// coarse: the low preset's ground, the field's colours at two-unit detail
// instead of half-unit (a sixteenth of the triangles) and no grass blades,
// which a picture of half the window's size does not show anyway.
std::shared_ptr<const engine::Mesh> BuildGroundMesh(const Theatre& theatre, bool coarse = false);
// reach: how far beyond the field's edge the scattered trees, pines and
// rocks go (the rest of the scenery stands wherever it is).
inline constexpr float kFullReach = 1e9f;
std::shared_ptr<const engine::Mesh> BuildSceneryMesh(const Theatre& theatre, float reach = kFullReach);
// The mesh's triangles sorted into square tiles of the ground plane by
// where each triangle's centre lies, a mesh a tile that holds any: the
// centre tile (centred on the origin) first if it holds any, then by row
// and column.
std::vector<std::shared_ptr<const engine::Mesh>> SplitIntoTiles(const engine::Mesh& mesh, float tile);

// The set-up scenes' battlefield: the current level's theatre, on the
// terrain layer with a ground plane for picking rays, the sun and the sky.
void BuildBattlefield();
// The battlefield of a theatre. With battle set the centre line fades once
// the countdown ends; otherwise it stays. Returns the ground object.
engine::GameObject* BuildBattlefield(const Theatre& theatre, bool battle, bool groundPlane);

// Sets the main camera's clear colour to the theatre's sky at its first
// frame (cameras are built after the battlefield in some scenes).
class TheatreSky : public engine::ComponentOf<TheatreSky> {
 public:
  engine::Color sky;

 protected:
  void Start() override;
};

// The centre line between the halves: shown while the armies deploy; in a
// battle it fades out over FADE_TIME once the countdown is over.
class CentreLine : public engine::ComponentOf<CentreLine> {
 public:
  static constexpr float FADE_TIME = 1.5f;
  bool battle = false;
  float alpha = 1;

 protected:
  void Update() override;

 private:
  bool counting_ = false;  // the countdown has been seen
};

// Shows the current level's theatre name on the text of its own object,
// every frame (the lobby's level switcher changes the level in place).
class TheatreLabel : public engine::ComponentOf<TheatreLabel> {
 protected:
  void Update() override;

 private:
  int32_t shown_ = -1;
};

}  // namespace content
