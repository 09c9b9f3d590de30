#include "content/models/model_families.h"
#include "content/models/vehicle_kit.h"
#include "engine/game_object.h"
#include "game/stat.h"

namespace content::models {

namespace {

using game::NATION;
using game::UID;

// Wheels along both sides at the given z positions.
void AddAxles(MeshBuilder& b, float width, const std::initializer_list<float>& zs, float radius, float tyreWidth) {
  for (const float z : zs) {
    for (const float side : {-1.0f, 1.0f}) {
      AddWheel(b, {side * (width * 0.5f - tyreWidth * 0.5f), radius, z}, radius, tyreWidth, colors::kRubber,
               colors::kSteel);
    }
  }
}

// A pintle or ring machine gun: receiver and barrel pointing +z from the
// pivot at p; returns the muzzle.
glm::vec3 AddPintleGun(MeshBuilder& b, const glm::vec3& p, float length, bool shield, const Paint& paint) {
  b.AddCylinderBetween(p - glm::vec3(0, 0.3f, 0), p, 0.025f, 6, colors::kSteel);
  b.AddBox(p + glm::vec3(0, 0.03f, 0.05f), {0.08f, 0.09f, 0.3f}, Shade(colors::kSteel, 0.7f));
  const glm::vec3 muzzle = p + glm::vec3(0, 0.04f, length);
  b.AddCylinderBetween(p + glm::vec3(0, 0.04f, 0.15f), muzzle, 0.022f, 6, Shade(colors::kSteel, 0.7f));
  if (shield) b.AddBox(p + glm::vec3(0, 0.05f, 0.25f), {0.36f, 0.26f, 0.02f}, paint.hull);
  return muzzle;
}

ModelParts BuildJeep(engine::GameObject& root, const Paint& paint) {
  const float w = 1.2f, l = 1.65f;
  MeshBuilder b;
  AddAxles(b, w, {0.52f, -0.5f}, 0.22f, 0.2f);
  // Tub, bonnet, mudguards, the folded windscreen and the spare wheel.
  b.AddBox({0, 0.42f, -0.14f}, {w * 0.88f, 0.3f, 1.1f}, paint.hull);
  AddSlopedBlock(b, {0, 0.5f, 0.57f}, {w * 0.78f, 0.26f, 0.5f}, w * 0.74f, 0.46f, -0.01f, paint.hull);
  for (const float side : {-1.0f, 1.0f}) {
    b.AddBox({side * (w * 0.5f - 0.1f), 0.47f, 0.52f}, {0.22f, 0.04f, 0.46f}, paint.hullDark);
    b.AddBox({side * (w * 0.5f - 0.1f), 0.47f, -0.5f}, {0.22f, 0.04f, 0.46f}, paint.hullDark);
  }
  b.AddBox({0, 0.66f, 0.3f}, {w * 0.8f, 0.3f, 0.03f}, Shade(paint.hullDark, 0.8f));
  b.AddBox({0, 0.63f, 0.3f}, {w * 0.7f, 0.2f, 0.035f}, Color(0.55f, 0.65f, 0.7f));
  b.AddBox({0, 0.57f, -0.26f}, {w * 0.7f, 0.04f, 0.22f}, Shade(paint.hullDark, 0.7f));
  b.AddCylinderBetween({0, 0.45f, -0.69f}, {0, 0.45f, -0.79f}, 0.19f, 10, colors::kRubber);
  b.AddCylinderBetween({0, 0.42f, 0.83f}, {0, 0.42f, 0.81f}, 0.1f, 6, Shade(paint.hullDark, 0.7f));
  AddInsigniaTop(b, paint.nation, {0, 0.64f, 0.58f}, 0.42f);
  const glm::vec3 muzzle = AddPintleGun(b, {0.0f, 1.15f, -0.38f}, 0.75f, false, paint);
  VehicleFrame frame = MakeVehicleFrame(root, b.Build("Jeep"), w, l);
  AddHullFirePoint(frame, muzzle);
  AddSeatedCrew(*frame.body, "Driver", paint.nation, {-0.25f, 0.55f, 0.05f});
  AddSeatedCrew(*frame.body, "Gunner", paint.nation, {0.0f, 0.62f, -0.52f});
  frame.parts.ragdoll = CrewRagdoll(paint.nation);
  return frame.parts;
}

// A half-track: steered wheels under the bonnet, a long track run under
// the open armoured body behind, the crew and a machine gun. The body sits
// on the tracks, so from any side the belt shows under it and the wheels
// stand apart in front.
ModelParts BuildHalfTrack(engine::GameObject& root, const Paint& paint, bool german) {
  const float w = 1.6f, l = 2.2f;
  MeshBuilder b;
  const float trackW = 0.32f, trackH = 0.48f;
  const float trackX = w * 0.5f - trackW * 0.5f;
  const float trackFront = 0.2f;
  for (const float side : {-1.0f, 1.0f}) {
    AddTrackRun(b, side * trackX, -l * 0.5f, trackFront, trackH, trackW, german ? 5 : 4, Shade(paint.hullDark, 0.9f));
  }
  const float wheelZ = l * 0.5f - 0.3f, wheelR = 0.25f;
  AddAxles(b, w - 0.1f, {wheelZ}, wheelR, 0.2f);
  const float top = 0.98f;
  const float bodyBack = -l * 0.5f + 0.04f, bodyFront = 0.3f;
  const float bodyZ = (bodyBack + bodyFront) * 0.5f, bodyLength = bodyFront - bodyBack;
  // The belly between the tracks, down to the axles.
  b.AddBox({0, 0.4f, bodyZ}, {w - trackW * 2.0f, 0.3f, bodyLength}, paint.hullDark);
  if (german) {
    // The Hanomag's faceted body: the lower plates lean out, the upper lean
    // in; a long bonnet narrowing to a point over the front wheels.
    AddSlopedBlock(b, {0, 0.6f, bodyZ}, {w * 0.8f, 0.16f, bodyLength}, w * 0.94f, bodyLength, 0, paint.hull);
    AddSlopedBlock(b, {0, 0.83f, bodyZ}, {w * 0.94f, 0.3f, bodyLength}, w * 0.8f, bodyLength - 0.06f, 0.03f,
                   paint.hull);
    AddSlopedBlock(b, {0, 0.64f, 0.72f}, {w * 0.62f, 0.4f, 0.86f}, w * 0.4f, 0.62f, -0.1f, paint.hull);
    // The driver's plate between bonnet and body, and the open top.
    AddSlopedBlock(b, {0, 0.92f, bodyFront - 0.06f}, {w * 0.8f, 0.14f, 0.14f}, w * 0.7f, 0.06f, -0.03f,
                   paint.hullDark);
    b.AddBox({0, top - 0.01f, bodyZ - 0.05f}, {w * 0.7f, 0.03f, bodyLength - 0.3f}, colors::kBlack);
  } else {
    // The M3: upright sides, the flat bonnet with its grille, the roller
    // bumper in front.
    b.AddBox({0, 0.75f, bodyZ}, {w * 0.9f, 0.5f, bodyLength}, paint.hull);
    b.AddBox({0, 0.66f, 0.72f}, {w * 0.6f, 0.38f, 0.76f}, paint.hull);
    b.AddBox({0, 0.66f, 1.1f}, {w * 0.56f, 0.32f, 0.03f}, paint.hullDark);
    b.AddCylinderBetween({-w * 0.36f, 0.36f, l * 0.5f - 0.04f}, {w * 0.36f, 0.36f, l * 0.5f - 0.04f}, 0.09f, 8,
                         paint.hullDark);
    // The armoured windscreen, raised.
    b.AddBox({0, 1.1f, bodyFront + 0.02f}, {w * 0.86f, 0.24f, 0.04f}, paint.hullDark);
    b.AddBox({0, top - 0.01f, bodyZ - 0.05f}, {w * 0.8f, 0.03f, bodyLength - 0.2f}, colors::kBlack);
  }
  // Mudguards over the front wheels.
  for (const float side : {-1.0f, 1.0f}) {
    const float x = side * (w * 0.5f - 0.15f);
    AddSlopedBlock(b, {x, wheelR * 2.0f + 0.04f, wheelZ}, {0.26f, 0.06f, 0.62f}, 0.26f, 0.44f, -0.04f,
                   paint.hullDark);
  }
  for (const float side : {-1.0f, 1.0f}) {
    AddInsigniaSide(b, paint.nation, {side * (german ? w * 0.455f : w * 0.45f), 0.76f, -0.35f}, 0.32f, side);
  }
  AddInsigniaTop(b, paint.nation, {0, german ? 0.845f : 0.856f, 0.72f}, 0.3f);
  const glm::vec3 muzzle = AddPintleGun(b, {0, top + 0.3f, 0.2f}, 0.75f, german, paint);
  VehicleFrame frame = MakeVehicleFrame(root, b.Build(german ? "Hanomag" : "HalfTrack"), w, l);
  AddHullFirePoint(frame, muzzle);
  AddSeatedCrew(*frame.body, "Gunner", paint.nation, {0, 0.88f, -0.05f});
  AddSeatedCrew(*frame.body, "Rider1", paint.nation, {-0.35f, 0.88f, -0.45f});
  AddSeatedCrew(*frame.body, "Rider2", paint.nation, {0.35f, 0.88f, -0.75f});
  frame.parts.ragdoll = CrewRagdoll(paint.nation);
  return frame.parts;
}

// Armoured cars with a turret: Greyhound (six wheels, round open turret),
// Sdkfz 222 (four wheels, faceted hull, open turret under a grenade
// screen), Puma (eight wheels, long hull, closed turret, gun with brake).
ModelParts BuildArmouredCar(engine::GameObject& root, UID uid, const Paint& paint) {
  MeshBuilder b;
  MeshBuilder t;
  float w = 1.4f, l = 1.9f, deck = 0.85f;
  glm::vec3 muzzle;
  const Color gun = Shade(paint.hullDark, 0.9f);
  // The guns' axes on a line of the far mesh's grid: the thinned barrel
  // then keeps some thickness both ways instead of flattening into a
  // ribbon that vanishes edge-on.
  const float gunY = 2 * kPartFarCell;
  if (uid == UID::U_GreyHound) {
    AddAxles(b, w, {0.64f, 0.02f, -0.6f}, 0.25f, 0.22f);
    AddSlopedBlock(b, {0, 0.6f, 0}, {w * 0.82f, 0.5f, l}, w * 0.74f, l * 0.78f, -0.06f, paint.hull);
    for (const float side : {-1.0f, 1.0f}) {
      b.AddBox({side * (w * 0.5f - 0.11f), 0.58f, 0}, {0.24f, 0.04f, l * 0.86f}, paint.hullDark);
      AddInsigniaSide(b, paint.nation, {side * w * 0.38f, 0.6f, -0.2f}, 0.3f, side);
    }
    AddInsigniaTop(b, paint.nation, {0, deck + 0.01f, 0.72f}, 0.4f);
    t.AddCylinder({0, 0.17f, 0}, 0.45f, 0.34f, 12, paint.hull);
    t.AddCylinder({0, 0.345f, 0}, 0.38f, 0.01f, 12, colors::kBlack);
    t.AddBox({0, gunY - 0.02f, 0.43f}, {0.3f, 0.24f, 0.1f}, paint.hullDark);
    muzzle = {0, gunY, 1.15f};
    AddBarrel(t, {0, gunY, 0.45f}, muzzle, 0.035f, gun);
  } else if (uid == UID::G_Sdkfz222) {
    w = 1.3f;
    l = 1.75f;
    deck = 0.9f;
    AddAxles(b, w, {0.52f, -0.52f}, 0.26f, 0.22f);
    // The faceted hull: a lower and an upper wedge meeting at the sides.
    AddSlopedBlock(b, {0, 0.5f, 0}, {w * 0.7f, 0.26f, l * 0.9f}, w * 0.86f, l, 0, paint.hull);
    AddSlopedBlock(b, {0, 0.76f, 0}, {w * 0.86f, 0.26f, l}, w * 0.56f, l * 0.62f, -0.05f, paint.hull);
    for (const float side : {-1.0f, 1.0f}) AddInsigniaSide(b, paint.nation, {side * w * 0.42f, 0.56f, -0.3f}, 0.24f, side);
    t.AddCylinder({0, 0.13f, 0}, 0.36f, 0.26f, 10, paint.hull);
    t.AddCylinder({0, 0.265f, 0}, 0.3f, 0.01f, 10, colors::kBlack);
    // The hinged wire screen over the open turret: a ridge and ribs
    // falling to both sides.
    const Color wire(0.22f, 0.22f, 0.22f);
    t.AddCylinderBetween({0, 0.52f, -0.34f}, {0, 0.52f, 0.34f}, 0.015f, 4, wire);
    for (int i = 0; i < 4; ++i) {
      const float z = -0.32f + 0.213f * static_cast<float>(i);
      for (const float side : {-1.0f, 1.0f}) {
        t.AddCylinderBetween({0, 0.52f, z}, {side * 0.38f, 0.3f, z}, 0.012f, 4, wire);
      }
    }
    for (const float side : {-1.0f, 1.0f}) {
      t.AddCylinderBetween({side * 0.19f, 0.41f, -0.34f}, {side * 0.19f, 0.41f, 0.34f}, 0.01f, 4, wire);
      t.AddCylinderBetween({side * 0.38f, 0.3f, -0.34f}, {side * 0.38f, 0.3f, 0.34f}, 0.012f, 4, wire);
    }
    // The 20 mm gun on the turret's centre line: a barrel this thin off it
    // falls inside one cell of the far mesh's grid and is lost from the
    // battle camera.
    muzzle = {0, gunY, 0.85f};
    AddBarrel(t, {0, gunY, 0.2f}, muzzle, 0.03f, gun);
  } else {
    w = 1.5f;
    l = 2.1f;
    deck = 0.9f;
    AddAxles(b, w, {0.76f, 0.25f, -0.25f, -0.76f}, 0.23f, 0.22f);
    AddSlopedBlock(b, {0, 0.52f, 0}, {w * 0.72f, 0.28f, l * 0.92f}, w * 0.88f, l, 0, paint.hull);
    AddSlopedBlock(b, {0, 0.78f, 0}, {w * 0.88f, 0.24f, l}, w * 0.62f, l * 0.7f, 0, paint.hull);
    for (const float side : {-1.0f, 1.0f}) AddInsigniaSide(b, paint.nation, {side * w * 0.43f, 0.58f, -0.5f}, 0.26f, side);
    AddInsigniaTop(b, paint.nation, {0, deck + 0.01f, -0.72f}, 0.34f);
    AddSlopedBlock(t, {0, 0.17f, 0}, {0.86f, 0.34f, 0.9f}, 0.66f, 0.7f, -0.04f, paint.hull);
    t.AddBox({0, gunY - 0.03f, 0.47f}, {0.3f, 0.24f, 0.14f}, paint.hullDark);
    muzzle = {0, gunY, 1.3f};
    AddBarrel(t, {0, gunY, 0.5f}, muzzle, 0.035f, gun, 0.09f);
  }
  VehicleFrame frame = MakeVehicleFrame(root, b.Build(game::ToString(uid)), w, l);
  AddTurret(frame, t.Build("Turret"), {0, deck, uid == UID::G_Puma ? 0.1f : 0.0f}, muzzle);
  if (uid == UID::U_GreyHound || uid == UID::G_Sdkfz222) {
    // Standing in the open turret, but on the hull at the ring's centre: he
    // stays in his place as the turret turns round him, and stays behind
    // when the turret is blown off.
    AddSeatedCrew(*frame.body, "Commander", paint.nation, {0, deck - 0.12f, -0.05f});
  }
  return frame.parts;
}

}  // namespace

ModelParts BuildWheeledModel(engine::GameObject& root, UID uid) {
  const Paint& paint = PaintOf(game::NationOf(uid));
  switch (uid) {
    case UID::U_Jeep:
      return BuildJeep(root, paint);
    case UID::U_HalfTrack:
      return BuildHalfTrack(root, paint, false);
    case UID::G_Hanomag:
      return BuildHalfTrack(root, paint, true);
    default:
      return BuildArmouredCar(root, uid, paint);
  }
}

}  // namespace content::models
