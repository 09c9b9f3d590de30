#pragma once
// Shared pieces of the low-poly unit models: the nations' paint, parts as
// child objects with meshes, solids with sloped faces, wheels, track runs,
// gun barrels, shields, insignia and soft ground shadows. Every family
// builder draws from these so that a wheel or a star is made in one place.

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/color.h"
#include "engine/mesh.h"
#include "game/enums.h"

namespace engine {
class GameObject;
struct Sprite;
}  // namespace engine

namespace content::models {

using engine::Color;
using engine::MeshBuilder;

// The colours a nation paints its men and machines in. USA: olive drab with
// a white star; Germany: field grey with a straight-armed cross; NONE (the
// projectiles and shells) is plain steel.
struct Paint {
  Color hull;       // vehicle body
  Color hullDark;   // lower hull, hatches, mantlets
  Color hullLight;  // turret tops, edges catching the light
  Color uniform;    // tunic
  Color trousers;
  Color helmet;
  Color gear;       // webbing, packs
  game::NATION nation = game::NATION::NONE;
};

const Paint& PaintOf(game::NATION nation);

namespace colors {
inline constexpr Color kTrack{0.16f, 0.15f, 0.14f};
inline constexpr Color kRubber{0.12f, 0.12f, 0.12f};
inline constexpr Color kSteel{0.24f, 0.25f, 0.26f};
inline constexpr Color kBrass{0.85f, 0.68f, 0.30f};
inline constexpr Color kWood{0.47f, 0.31f, 0.17f};
inline constexpr Color kSkin{0.92f, 0.74f, 0.58f};
inline constexpr Color kBoot{0.20f, 0.15f, 0.11f};
inline constexpr Color kWhite{0.95f, 0.95f, 0.92f};
inline constexpr Color kBlack{0.07f, 0.07f, 0.08f};
inline constexpr Color kCanvas{0.55f, 0.52f, 0.40f};
inline constexpr Color kRocket{0.45f, 0.47f, 0.40f};
}  // namespace colors

// Scales a colour's brightness (alpha kept).
Color Shade(const Color& c, float factor);

// A child object named name at a local position and rotation (Euler
// degrees), with a mesh renderer when mesh is given.
engine::GameObject* Part(engine::GameObject& parent, const std::string& name,
                         std::shared_ptr<const engine::Mesh> mesh = nullptr, const glm::vec3& position = glm::vec3(0),
                         const glm::vec3& euler = glm::vec3(0));

// A soft dark blob lying on the ground under a model, named "Shadow"
// (width along x, depth along z).
engine::GameObject* AddShadow(engine::GameObject& parent, float width, float depth, const glm::vec3& center = {});
std::shared_ptr<const engine::Sprite> ShadowSprite();

// A convex solid of eight corners, bottom four then top four, each four in
// the order (-x,-z) (+x,-z) (+x,+z) (-x,+z). Faces are oriented outward
// whatever the corners' order.
void AddSolid(MeshBuilder& b, const glm::vec3 (&corners)[8], const Color& color);
// A block whose top face is narrowed and shifted: bottom is size.x by
// size.z centred on center's x/z at center.y - size.y/2; the top is topX by
// topZ, moved by topShiftZ along z. Glacis plates, sloped turrets, casemates.
void AddSlopedBlock(MeshBuilder& b, const glm::vec3& center, const glm::vec3& size, float topX, float topZ,
                    float topShiftZ, const Color& color);
// A wheel turning about x: tyre and hub.
void AddWheel(MeshBuilder& b, const glm::vec3& center, float radius, float width, const Color& tyre,
              const Color& hub);
// One side's track run at x from zBack to zFront: the belt and its road
// wheels, sprocket at the front and idler at the back.
void AddTrackRun(MeshBuilder& b, float x, float zBack, float zFront, float height, float width, int roadWheels,
                 const Color& wheelColor);
// A gun barrel from a along to b, with a muzzle brake when brake > 0 (its
// length).
void AddBarrel(MeshBuilder& b, const glm::vec3& from, const glm::vec3& to, float radius, const Color& color,
               float brake = 0);
// A five-pointed star lying in the plane spanned by right and up around
// center, point up; drawn on both faces, so either side shows it.
void AddStar(MeshBuilder& b, const glm::vec3& center, const glm::vec3& right, const glm::vec3& up, float radius,
             const Color& color);
// A straight-armed cross: black arms outlined in white, in the same plane
// convention as AddStar; size is the full span.
void AddCross(MeshBuilder& b, const glm::vec3& center, const glm::vec3& right, const glm::vec3& up, float size);
// The nation's mark on a horizontal surface at height y (seen from above).
void AddInsigniaTop(MeshBuilder& b, game::NATION nation, const glm::vec3& center, float size);
// The nation's mark on a hull side facing +x (side > 0) or -x.
void AddInsigniaSide(MeshBuilder& b, game::NATION nation, const glm::vec3& center, float size, float side);

}  // namespace content::models
