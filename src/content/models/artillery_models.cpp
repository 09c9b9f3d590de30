#include "content/models/model_families.h"
#include "content/models/vehicle_kit.h"
#include "engine/game_object.h"
#include "game/stat.h"

namespace content::models {

namespace {

using game::NATION;
using game::UID;

// What a shape function hands back. The muzzle must be the point where the drawn barrel ends,
// because the fire point is placed there.
struct Built {
  std::shared_ptr<const engine::Mesh> hull;
  glm::vec3 muzzle;
  float width, length;
};

// StuG III: a low casemate on a tank hull, the long gun in a rounded
// mantlet, skirts along the sides.
Built StugIII(const Paint& p) {
  TrackedHull h{1.7f, 2.3f, 0.45f, 0.32f, 6, 0.6f, 0.32f, 0.18f, true, true};
  MeshBuilder b;
  AddTrackedHull(b, h, p);
  // The casemate nearly as wide as the hull and barely higher than a man's
  // waist: the low, flat outline of an assault gun.
  AddSlopedBlock(b, {0, h.hullTop + 0.16f, 0.05f}, {1.62f, 0.32f, 1.45f}, 1.3f, 1.05f, -0.12f, p.hull);
  b.AddBox({0, h.hullTop + 0.33f, -0.25f}, {0.9f, 0.02f, 0.5f}, p.hullLight);
  // The gun low in the casemate's front, its axis on a line of the far
  // mesh's grid at either preset, so that the thinned barrel keeps its
  // thickness instead of flattening into a ribbon.
  const float gunY = 6 * kPartFarCell;
  b.SetTransform({0, gunY, 0.76f}, glm::quat(1, 0, 0, 0), {0.42f, 0.3f, 0.3f});
  b.AddSphere({0, 0, 0}, 0.5f, 3, 8, p.hullDark);
  b.ResetTransform();
  const glm::vec3 muzzle{0, gunY, 2.1f};
  AddBarrel(b, {0, gunY, 0.8f}, muzzle, 0.045f, Shade(p.hullDark, 0.9f), 0.1f);
  for (const float side : {-1.0f, 1.0f}) {
    AddInsigniaSide(b, p.nation, {side * (h.width * 0.5f + 0.04f), 0.3f, -0.3f}, 0.3f, side);
  }
  AddInsigniaTop(b, p.nation, {0, h.hullTop + 0.33f, 0.3f}, 0.42f);
  return {b.Build("StugIII"), muzzle, h.width, h.length};
}

// Sturmtiger: a Tiger hull under a tall sloped box, a huge short mortar and
// the loading crane at the back.
Built Sturmtiger(const Paint& p) {
  TrackedHull h{2.0f, 2.6f, 0.55f, 0.44f, 8, 1.0f, 0.28f, 0.18f, false, true};
  MeshBuilder b;
  AddTrackedHull(b, h, p);
  AddSlopedBlock(b, {0, h.hullTop + 0.36f, 0.2f}, {1.7f, 0.72f, 1.8f}, 1.45f, 1.3f, -0.2f, p.hull);
  const float y = h.hullTop + 0.38f;
  b.AddCylinderBetween({0, y, 1.0f}, {0, y, 1.45f}, 0.2f, 12, p.hullDark);
  // The black bore ends 0.02 beyond the tube's face, so its disc shows instead of being buried in
  // the end cap. The returned muzzle uses the same z, 1.47.
  b.AddCylinderBetween({0, y, 1.42f}, {0, y, 1.47f}, 0.14f, 12, colors::kBlack);
  // The crane: a post and an arm.
  b.AddCylinderBetween({0.5f, h.hullTop + 0.72f, -0.55f}, {0.5f, h.hullTop + 1.15f, -0.55f}, 0.04f, 6, p.hullDark);
  b.AddCylinderBetween({0.5f, h.hullTop + 1.15f, -0.55f}, {0.2f, h.hullTop + 1.15f, -0.1f}, 0.035f, 6, p.hullDark);
  for (const float side : {-1.0f, 1.0f}) {
    AddInsigniaSide(b, p.nation, {side * h.width * 0.5f, 0.78f, -0.4f}, 0.32f, side);
  }
  AddInsigniaTop(b, p.nation, {0, h.hullTop + 0.73f, 0.0f}, 0.45f);
  return {b.Build("Sturmtiger"), {0, y, 1.47f}, h.width, h.length};
}

// An open-topped self-propelled gun: walls round a fighting compartment,
// a gun over the front, the crew showing above the walls.
struct OpenGun {
  TrackedHull hull;
  float wallHeight, wallLength, wallZ;
  // gunY is a height in the model's own space, not above the hull like wallHeight. The muzzle lies
  // at z = gunFrom + gunLength: 0.3 + 0.8 = 1.1 for the Priest.
  float gunY, gunFrom, gunLength, gunRadius;
  bool pulpit;   // the Priest's machine-gun ring
  bool spade;    // the GMC's recoil spade at the back
};

Built OpenSelfPropelled(const Paint& p, const OpenGun& g, const char* name) {
  MeshBuilder b;
  AddTrackedHull(b, g.hull, p);
  const float top = g.hull.hullTop;
  const float w = g.hull.width * 0.92f;
  const float wall = 0.05f;
  const float cy = top + g.wallHeight * 0.5f;
  // Four walls, the front one sloped back, and a dark floor.
  AddSlopedBlock(b, {0, cy, g.wallZ + g.wallLength * 0.5f}, {w, g.wallHeight, wall * 2}, w * 0.95f, wall * 2,
                 -0.08f, p.hull);
  // The rear wall is half as high as the others. Lowering its centre by a quarter of the height
  // keeps its foot on the hull: with wallHeight 0.45 it spans 0 to 0.225 above the top.
  b.AddBox({0, cy - g.wallHeight * 0.25f, g.wallZ - g.wallLength * 0.5f}, {w, g.wallHeight * 0.5f, wall}, p.hull);
  for (const float side : {-1.0f, 1.0f}) {
    // Moved in by half the wall's thickness, so that the outer faces lie exactly w apart.
    b.AddBox({side * (w * 0.5f - wall * 0.5f), cy, g.wallZ}, {wall, g.wallHeight, g.wallLength}, p.hull);
  }
  b.AddBox({0, top + 0.01f, g.wallZ}, {w - 0.1f, 0.02f, g.wallLength - 0.1f}, Shade(p.hullDark, 0.6f));
  // The gun on its mount.
  b.AddBox({0, g.gunY - 0.12f, g.gunFrom - 0.15f}, {0.34f, 0.22f, 0.5f}, p.hullDark);
  const glm::vec3 muzzle{0, g.gunY, g.gunFrom + g.gunLength};
  // The barrel starts 0.3 behind gunFrom, inside the mount box, which reaches from 0.4 behind it
  // to 0.1 ahead, so no gap shows.
  AddBarrel(b, {0, g.gunY, g.gunFrom - 0.3f}, muzzle, g.gunRadius, Shade(p.hullDark, 0.9f));
  // Only a thick barrel gets a collar at the muzzle: of the guns below, the GMC's 0.085 passes,
  // while 0.07 and 0.06 do not.
  if (g.gunRadius > 0.08f) {
    b.AddCylinderBetween(muzzle - glm::vec3(0, 0, 0.1f), muzzle, g.gunRadius * 1.15f, 10, Shade(p.hullDark, 0.8f));
  }
  if (g.pulpit) {
    const glm::vec3 ring{g.hull.width * 0.3f, top + g.wallHeight + 0.05f, g.wallZ + g.wallLength * 0.5f - 0.2f};
    b.AddCylinder(ring, 0.24f, 0.18f, 10, p.hull);
    // A thin black disc at the ring's top face makes the solid cylinder look open.
    b.AddCylinder(ring + glm::vec3(0, 0.09f, 0), 0.19f, 0.01f, 10, colors::kBlack);
    b.AddCylinderBetween(ring + glm::vec3(0, 0.2f, -0.1f), ring + glm::vec3(0, 0.22f, 0.5f), 0.025f, 6,
                         colors::kSteel);
  }
  if (g.spade) {
    // Just behind the hull's rear end: for the GMC, -1.175 - 0.08 = -1.255.
    const float z = -g.hull.length * 0.5f - 0.08f;
    AddSlopedBlock(b, {0, 0.35f, z}, {g.hull.width * 0.85f, 0.6f, 0.08f}, g.hull.width * 0.85f, 0.08f, -0.12f,
                   p.hullDark);
  }
  for (const float side : {-1.0f, 1.0f}) {
    AddInsigniaSide(b, p.nation, {side * g.hull.width * 0.5f, (top + g.hull.trackHeight) * 0.5f + 0.03f, -0.2f}, 0.3f,
                    side);
  }
  return {b.Build(name), muzzle, g.hull.width, g.hull.length};
}

}  // namespace

ModelParts BuildArtilleryModel(engine::GameObject& root, UID uid) {
  const Paint& paint = PaintOf(game::NationOf(uid));
  Built built;
  std::vector<std::pair<glm::vec3, float>> crew;
  switch (uid) {
    case UID::G_StugIII:
      built = StugIII(paint);
      break;
    case UID::G_StrumTiger:
      built = Sturmtiger(paint);
      break;
    case UID::U_Priest:
      built = OpenSelfPropelled(paint,
                                {{1.7f, 2.2f, 0.55f, 0.36f, 6, 0.95f, 0.62f, 0.18f, false, true},
                                 0.45f, 1.5f, -0.3f, 1.25f, 0.3f, 0.8f, 0.07f, true, false},
                                "Priest");
      crew = {{{-0.35f, 1.05f, -0.4f}, 0.0f}, {{0.3f, 1.05f, -0.75f}, 20.0f}};
      break;
    case UID::G_Wespe:
      built = OpenSelfPropelled(paint,
                                {{1.5f, 1.95f, 0.42f, 0.3f, 5, 0.78f, 0.4f, 0.14f, false, true},
                                 0.5f, 1.0f, -0.42f, 1.1f, -0.1f, 1.15f, 0.06f, false, false},
                                "Wespe");
      crew = {{{-0.3f, 0.9f, -0.5f}, 0.0f}, {{0.3f, 0.9f, -0.72f}, -15.0f}};
      break;
    case UID::U_GMC:
    default:
      built = OpenSelfPropelled(paint,
                                {{1.8f, 2.35f, 0.5f, 0.38f, 6, 0.9f, 0.45f, 0.18f, false, true},
                                 0.25f, 1.1f, -0.55f, 1.25f, -0.4f, 2.0f, 0.085f, false, true},
                                "GMC");
      crew = {{{-0.5f, 1.0f, -0.9f}, 10.0f}, {{0.5f, 1.0f, -0.95f}, -10.0f}};
      break;
  }
  VehicleFrame frame = MakeVehicleFrame(root, built.hull, built.width, built.length);
  AddHullFirePoint(frame, built.muzzle);
  int i = 0;
  for (const auto& [seat, yaw] : crew) {
    AddSeatedCrew(*frame.body, "Crew" + std::to_string(++i), paint.nation, seat, yaw);
  }
  // The open fighting compartments throw a crewman out when hit (the GMC's
  // view is a field gun's, whose crew fall where they stand).
  if (uid == UID::U_Priest || uid == UID::G_Wespe) frame.parts.ragdoll = CrewRagdoll(paint.nation);
  return frame.parts;
}

}  // namespace content::models
