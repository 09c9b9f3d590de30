#include <algorithm>
#include <cmath>

#include "content/models/model_families.h"
#include "content/models/vehicle_kit.h"
#include "engine/game_object.h"
#include "game/stat.h"

namespace content::models {

namespace {

using game::NATION;
using game::UID;

enum class TurretShape { Cast, Box, Open, Sloped, Slab };

// What makes one tank look like itself: the hull's proportions, the
// turret's shape and size, and the gun's length and calibre.
struct TankDesign {
  TrackedHull hull;
  TurretShape shape = TurretShape::Cast;
  float turretWidth = 1.0f, turretLength = 1.1f, turretHeight = 0.42f;
  float ringZ = 0.0f;        // turret ring ahead of the hull's centre
  float gunLength = 0.95f;   // from the turret's front face
  float gunRadius = 0.05f;
  float brake = 0;           // muzzle brake length
  float mantlet = 0.5f;      // mantlet width
  bool bustle = false;       // a box at the turret's back (Firefly radio)
  bool counterweight = false;  // the M10's turret counterweights
  bool rack = false;         // the Calliope's rocket launcher over the turret
  bool turretSkirts = false;   // plates round a Panzer IV turret
  bool interleaved = false;  // German big overlapping road wheels
  bool roundMantlet = false;   // a rounded gun shield across the turret front (Panther)
  bool stowageBin = false;     // the box on the turret's back (Tiger)
  bool castNose = false;       // the Sherman's rounded transmission cover under the glacis
  // The paint's tone against the nation's (1: as is), and sand-coloured
  // patches of camouflage over it.
  float tone = 1.0f;
  bool camouflage = false;
};

// The dark-yellow of the camouflage patches.
constexpr Color kSand{0.56f, 0.50f, 0.33f};

TankDesign DesignOf(UID uid) {
  TankDesign s;
  switch (uid) {
    case UID::U_Wolverine:
      s.hull = {1.7f, 2.35f, 0.5f, 0.34f, 6, 0.92f, 0.62f, 0.22f, false, false, 0.2f};
      s.shape = TurretShape::Open;
      s.turretWidth = 1.05f;
      s.turretLength = 1.0f;
      s.turretHeight = 0.36f;
      s.gunLength = 1.3f;
      s.gunRadius = 0.045f;
      s.counterweight = true;
      break;
    case UID::U_Sherman:
    case UID::U_FireFly:
    case UID::U_Calliope:
      // Tall, with a sloped front over a rounded nose.
      s.hull = {1.7f, 2.35f, 0.55f, 0.36f, 6, 1.1f, 0.72f, 0.18f, false, true};
      s.shape = TurretShape::Cast;
      s.castNose = true;
      s.turretWidth = 1.0f;
      s.turretLength = 1.05f;
      s.turretHeight = 0.46f;
      s.ringZ = 0.05f;
      s.gunLength = uid == UID::U_FireFly ? 1.75f : 0.95f;
      s.gunRadius = uid == UID::U_FireFly ? 0.045f : 0.055f;
      s.brake = uid == UID::U_FireFly ? 0.12f : 0.0f;
      s.bustle = uid == UID::U_FireFly;
      s.rack = uid == UID::U_Calliope;
      break;
    case UID::U_Pershing:
      // Long and low, a wide turret with its overhang at the back and the
      // long 90 mm gun.
      s.hull = {1.95f, 2.75f, 0.5f, 0.42f, 6, 0.84f, 0.6f, 0.2f, false, true};
      s.shape = TurretShape::Sloped;
      s.turretWidth = 1.25f;
      s.turretLength = 1.35f;
      s.turretHeight = 0.42f;
      s.ringZ = 0.12f;
      s.gunLength = 2.0f;
      s.gunRadius = 0.06f;
      s.brake = 0.15f;
      s.mantlet = 0.7f;
      s.bustle = true;
      s.tone = 0.88f;
      break;
    case UID::G_PanzerIV:
      // Long and narrow with an upright front, eight small wheels behind
      // skirts, a small box turret in its own plates and a long thin gun.
      s.hull = {1.54f, 2.45f, 0.45f, 0.3f, 8, 0.82f, 0.2f, 0.16f, true, true};
      s.shape = TurretShape::Box;
      s.turretWidth = 0.8f;
      s.turretLength = 0.95f;
      s.turretHeight = 0.38f;
      s.ringZ = 0.08f;
      s.gunLength = 1.55f;
      s.gunRadius = 0.042f;
      s.brake = 0.09f;
      s.turretSkirts = true;
      s.tone = 1.08f;
      break;
    case UID::G_Panther:
      // One long glacis from the nose to the turret, side plates leaning in,
      // a narrow-fronted turret and the very long gun.
      s.hull = {1.9f, 2.75f, 0.5f, 0.4f, 8, 1.02f, 1.25f, 0.22f, false, true, 0.22f};
      s.shape = TurretShape::Sloped;
      s.turretWidth = 0.95f;
      s.turretLength = 1.25f;
      s.turretHeight = 0.42f;
      s.ringZ = -0.22f;
      s.gunLength = 2.25f;
      s.gunRadius = 0.046f;
      s.brake = 0.14f;
      s.mantlet = 0.46f;
      s.interleaved = true;
      s.roundMantlet = true;
      s.camouflage = true;
      break;
    case UID::G_Tiger:
    default:
      // A tall box of upright slabs over wide tracks, the big wide turret
      // with its bin behind and the thick gun in a broad mantlet.
      s.hull = {2.1f, 2.8f, 0.6f, 0.48f, 8, 1.16f, 0.14f, 0.1f, false, true};
      s.shape = TurretShape::Slab;
      s.turretWidth = 1.6f;
      s.turretLength = 1.5f;
      s.turretHeight = 0.58f;
      s.ringZ = 0.0f;
      s.gunLength = 1.7f;
      s.gunRadius = 0.072f;
      s.brake = 0.17f;
      s.mantlet = 0.9f;
      s.interleaved = true;
      s.stowageBin = true;
      s.tone = 0.8f;
      break;
  }
  return s;
}

// A patch of paint lying on a side plate that leans in by lean from its
// foot (y0) to its top (y1), outside the plate at |x| = half at the foot.
void AddSidePatch(MeshBuilder& b, float side, float half, float lean, float y0, float y1, float z0, float z1,
                  const Color& color) {
  constexpr float kThick = 0.012f;
  const float xa = side * half, xb = side * (half - lean);
  const float out = side * kThick;
  const glm::vec3 corners[8] = {{xa, y0, z0}, {xa + out, y0, z0}, {xa + out, y0, z1}, {xa, y0, z1},
                                {xb, y1, z0}, {xb + out, y1, z0}, {xb + out, y1, z1}, {xb, y1, z1}};
  AddSolid(b, corners, color);
}

// Camouflage on the hull: broad sand patches across the deck and down the
// sides, big enough to break up the outline from the battle camera.
void AddHullCamouflage(MeshBuilder& b, const TankDesign& s) {
  const TrackedHull& h = s.hull;
  const float hz = h.length * 0.5f;
  const float deckFront = hz - h.glacis, deckBack = -hz + h.rearSlope;
  const float deckHalf = h.width * 0.5f - h.sideSlope;
  const float run = deckFront - deckBack;
  // Deck patches, staggered left and right.
  for (int i = 0; i < 3; ++i) {
    const float z = deckBack + run * (0.2f + 0.3f * static_cast<float>(i));
    const float x = (i % 2 == 0 ? -0.35f : 0.3f) * deckHalf;
    b.AddBox({x, h.hullTop + 0.012f, z}, {deckHalf * 0.8f, 0.012f, run * 0.14f}, kSand);
  }
  // Down the glacis: a patch lying on the sloped plate.
  const float low = h.trackHeight + 0.02f;
  {
    const float x0 = -deckHalf * 0.3f, x1 = deckHalf * 0.25f;
    const float t0 = 0.25f, t1 = 0.7f;  // along the plate from the deck edge
    const auto at = [&](float t, float x) {
      return glm::vec3(x, h.hullTop + (low - 0.12f - h.hullTop) * t + 0.012f, deckFront + h.glacis * t + 0.012f);
    };
    const glm::vec3 a = at(t0, x0), c = at(t1, x1);
    const glm::vec3 corners[8] = {at(t1, x0) - glm::vec3(0, 0.012f, 0), at(t1, x1) - glm::vec3(0, 0.012f, 0),
                                  at(t0, x1) - glm::vec3(0, 0.012f, 0), a - glm::vec3(0, 0.012f, 0),
                                  at(t1, x0), c, at(t0, x1), a};
    AddSolid(b, corners, kSand);
  }
  // The side plates from the fenders up to the deck, behind the glacis
  // (where the plate is full height) and clear of the cross.
  const float foot = low, top = h.hullTop;
  const float yb = low - 0.12f;
  const float leanAt = h.sideSlope * (foot - yb) / (top - yb);
  for (const float side : {-1.0f, 1.0f}) {
    for (const float at : {0.08f, 0.45f}) {
      const float z = deckBack + (deckFront - deckBack) * at;
      AddSidePatch(b, side, h.width * 0.5f - leanAt, h.sideSlope - leanAt, foot + 0.02f, top - 0.01f, z,
                   z + run * 0.24f, kSand);
    }
  }
}

// The hull and everything fixed to it.
std::shared_ptr<const engine::Mesh> HullMesh(const TankDesign& s, const Paint& paint) {
  MeshBuilder b;
  AddTrackedHull(b, s.hull, paint);
  const float top = s.hull.hullTop;
  const float hz = s.hull.length * 0.5f;
  // Engine deck grilles and hatches, so the back reads from above.
  b.AddBox({0, top + 0.015f, -hz + s.hull.rearSlope + 0.3f}, {s.hull.width * 0.45f, 0.03f, 0.35f},
           Shade(paint.hullDark, 0.8f));
  b.AddBox({-s.hull.width * 0.22f, top + 0.02f, hz - s.hull.glacis - 0.12f}, {0.22f, 0.04f, 0.2f}, paint.hullDark);
  b.AddBox({s.hull.width * 0.22f, top + 0.02f, hz - s.hull.glacis - 0.12f}, {0.22f, 0.04f, 0.2f}, paint.hullDark);
  if (s.castNose) {
    // The rounded cast nose of the Sherman under its glacis.
    b.AddCylinderBetween({-s.hull.width * 0.36f, s.hull.trackHeight * 0.62f, hz - 0.12f},
                         {s.hull.width * 0.36f, s.hull.trackHeight * 0.62f, hz - 0.12f}, 0.22f, 8,
                         Shade(paint.hull, 0.9f));
  }
  if (s.interleaved) {
    // Big overlapping wheels: a second row over the first.
    const float tx = s.hull.width * 0.5f - s.hull.trackWidth * 0.5f;
    for (const float side : {-1.0f, 1.0f}) {
      for (int i = 0; i < 4; ++i) {
        const float z = -hz + 0.55f + (s.hull.length - 1.1f) * (static_cast<float>(i) + 0.5f) / 4.0f;
        AddWheel(b, {side * (tx + s.hull.trackWidth * 0.2f), s.hull.trackHeight * 0.45f + 0.02f, z},
                 s.hull.trackHeight * 0.42f, s.hull.trackWidth * 0.5f, Shade(paint.hullDark, 1.05f),
                 Shade(paint.hullDark, 0.7f));
      }
    }
  }
  if (s.camouflage) AddHullCamouflage(b, s);
  const float markZ = -hz + s.hull.rearSlope + 0.35f;
  if (paint.nation == NATION::USA) {
    AddInsigniaTop(b, paint.nation, {0, top + 0.035f, markZ}, 0.5f);
    for (const float side : {-1.0f, 1.0f}) {
      AddInsigniaSide(b, paint.nation, {side * s.hull.width * 0.5f, (top + s.hull.trackHeight) * 0.5f + 0.04f, -0.1f},
                      0.36f, side);
    }
  } else {
    for (const float side : {-1.0f, 1.0f}) {
      const float x = side * (s.hull.width * 0.5f + (s.hull.skirts ? 0.04f : 0.0f));
      AddInsigniaSide(b, paint.nation, {x, (top + s.hull.trackHeight) * 0.5f + 0.05f, 0.1f},
                      std::min(0.42f, (top - s.hull.trackHeight) * 0.95f), side);
    }
    AddInsigniaTop(b, paint.nation, {0, top + 0.035f, markZ}, 0.5f);
  }
  return b.Build("Hull");
}

// The Calliope's rack: a frame of rocket tubes over the turret, wider than
// the hull, in rows.
void AddRocketRack(MeshBuilder& b, float width, float y, const Paint& paint) {
  const float length = 1.5f;
  const Color tube = Shade(paint.hullDark, 0.85f);
  b.AddBox({0, y - 0.22f, 0.1f}, {width, 0.05f, length * 0.9f}, paint.hullDark);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 12; ++col) {
      // The outer tubes are centred 0.075 inside the edges. For a width of 1.8 they run from
      // -0.825 to 0.825 in steps of 0.15, wider than a tube's 0.11 diameter, so gaps stay visible.
      const float x = -width * 0.5f + 0.075f + static_cast<float>(col) * (width - 0.15f) / 11.0f;
      // Three rows at y - 0.12, y and y + 0.12, which makes y the height of the middle row.
      const float yy = y - 0.12f + static_cast<float>(row) * 0.12f;
      b.AddCylinderBetween({x, yy, -length * 0.35f}, {x, yy, length * 0.65f}, 0.055f, 6, tube);
    }
  }
  // The frame arms down to the turret sides.
  b.AddBox({-0.45f, y - 0.5f, 0.1f}, {0.06f, 0.6f, 0.08f}, paint.hullDark);
  // The arms span y - 0.8 to y - 0.2. TurretMesh passes h + 0.75 as y, so their feet end 0.05
  // below the turret's roof and their tops meet the frame.
  b.AddBox({0.45f, y - 0.5f, 0.1f}, {0.06f, 0.6f, 0.08f}, paint.hullDark);
}

std::shared_ptr<const engine::Mesh> TurretMesh(const TankDesign& s, const Paint& paint, float& gunY, float& muzzleZ) {
  MeshBuilder b;
  const float w = s.turretWidth, l = s.turretLength, h = s.turretHeight;
  // The gun's axis on a line of the far mesh's grid (x = 0 is one already):
  // thinned, the barrel's rings then fall into four cells and it stays a
  // thin box that shows from every side. A barrel inside one row of cells
  // flattens into a ribbon that vanishes edge-on.
  gunY = std::max(2.0f, std::round(h * 0.48f / kPartFarCell)) * kPartFarCell;
  const float front = l * 0.5f;
  // How wide the roof is against the ring: the side plates' lean, and so
  // where the marks on them sit.
  float roof = 1.0f;
  switch (s.shape) {
    case TurretShape::Cast: {
      b.SetTransform({0, h * 0.45f, 0}, glm::quat(1, 0, 0, 0), {w, h * 0.9f, l});
      b.AddCylinder({0, 0, 0}, 0.5f, 1.0f, 12, paint.hull);
      b.SetTransform({0, h * 0.9f, -0.04f}, glm::quat(1, 0, 0, 0), {w * 0.92f, h * 0.35f, l * 0.9f});
      b.AddSphere({0, 0, 0}, 0.5f, 3, 12, paint.hullLight);
      b.ResetTransform();
      break;
    }
    case TurretShape::Box:
      roof = 0.9f;
      AddSlopedBlock(b, {0, h * 0.5f, 0}, {w, h, l}, w * roof, l * 0.9f, -0.02f, paint.hull);
      b.AddBox({0, h + 0.01f, -l * 0.1f}, {w * 0.8f, 0.02f, l * 0.7f}, paint.hullLight);
      break;
    case TurretShape::Sloped:
      roof = 0.72f;
      AddSlopedBlock(b, {0, h * 0.5f, 0}, {w, h, l}, w * roof, l * 0.78f, -l * 0.08f, paint.hull);
      b.AddBox({0, h + 0.01f, -l * 0.12f}, {w * 0.6f, 0.02f, l * 0.6f}, paint.hullLight);
      break;
    case TurretShape::Slab:
      // Near-upright sides and a flat roof: the big box of the Tiger.
      roof = 0.96f;
      AddSlopedBlock(b, {0, h * 0.5f, 0}, {w, h, l}, w * roof, l * 0.94f, -0.02f, paint.hull);
      b.AddBox({0, h + 0.01f, -l * 0.05f}, {w * 0.86f, 0.02f, l * 0.8f}, paint.hullLight);
      break;
    case TurretShape::Open:
      // An open-topped, five-sided turret: walls with a dark inside.
      roof = 0.85f;
      AddSlopedBlock(b, {0, h * 0.5f, 0}, {w, h, l}, w * roof, l * 0.8f, 0.04f, paint.hull);
      b.AddBox({0, h + 0.005f, 0.02f}, {w * 0.7f, 0.012f, l * 0.62f}, colors::kBlack);
      break;
  }
  // The mantlet and gun; a commander's cupola at the back left.
  if (s.roundMantlet) {
    b.AddCylinderBetween({-s.mantlet * 0.5f, gunY, front}, {s.mantlet * 0.5f, gunY, front}, h * 0.3f, 10,
                         paint.hullDark);
  } else {
    b.AddBox({0, gunY, front}, {s.mantlet, h * 0.55f, 0.14f}, paint.hullDark);
  }
  muzzleZ = front + s.gunLength;
  AddBarrel(b, {0, gunY, front}, {0, gunY, muzzleZ}, s.gunRadius, Shade(paint.hullDark, 0.9f), s.brake);
  if (s.shape != TurretShape::Open) {
    b.AddCylinder({-w * 0.22f, h + 0.05f, -l * 0.2f}, 0.13f, 0.1f, 8, paint.hullDark);
  }
  if (s.camouflage) {
    // Patches over the roof and down each side plate.
    b.AddBox({w * 0.15f, h + 0.022f, l * 0.1f}, {w * 0.3f, 0.012f, l * 0.25f}, kSand);
    b.AddBox({-w * 0.12f, h + 0.022f, -l * 0.28f}, {w * 0.28f, 0.012f, l * 0.18f}, kSand);
    const float lean = w * (1.0f - roof) * 0.5f;
    // Ahead of the cross on each side.
    for (const float side : {-1.0f, 1.0f}) AddSidePatch(b, side, w * 0.5f, lean, 0.0f, h, 0.12f, 0.12f + l * 0.2f, kSand);
  }
  if (s.stowageBin) b.AddBox({0, h * 0.55f, -l * 0.5f - 0.16f}, {w * 0.62f, h * 0.55f, 0.32f}, paint.hullDark);
  if (s.bustle) b.AddBox({0, h * 0.45f, -l * 0.5f - 0.2f}, {w * 0.6f, h * 0.7f, 0.4f}, paint.hull);
  if (s.counterweight) {
    b.AddBox({-w * 0.3f, h * 0.4f, -l * 0.5f - 0.12f}, {w * 0.32f, h * 0.6f, 0.24f}, paint.hullDark);
    b.AddBox({w * 0.3f, h * 0.4f, -l * 0.5f - 0.12f}, {w * 0.32f, h * 0.6f, 0.24f}, paint.hullDark);
  }
  if (s.turretSkirts) {
    for (const float side : {-1.0f, 1.0f}) {
      b.AddBox({side * (w * 0.5f + 0.1f), h * 0.5f, -0.05f}, {0.03f, h * 0.8f, l * 0.85f}, Shade(paint.hull, 0.92f));
    }
    b.AddBox({0, h * 0.5f, -l * 0.5f - 0.1f}, {w + 0.2f, h * 0.8f, 0.03f}, Shade(paint.hull, 0.92f));
  }
  // A mark is drawn upright; on a leaning plate it stands out by the lean
  // over its lower half, so that none of it sinks into the armour.
  const auto markX = [&](float size) { return w * (1.0f + roof) * 0.25f + (1.0f - roof) * w * 0.25f * size / h; };
  if (paint.nation == NATION::USA) {
    for (const float side : {-1.0f, 1.0f}) {
      AddInsigniaSide(b, paint.nation, {side * markX(0.26f), h * 0.5f, 0}, 0.26f, side);
    }
  } else {
    const float size = std::min(0.34f, h * 0.8f);
    const float x = s.turretSkirts ? w * 0.5f + 0.115f : markX(size);
    for (const float side : {-1.0f, 1.0f}) {
      AddInsigniaSide(b, paint.nation, {side * x, h * 0.5f, -0.1f}, size, side);
    }
  }
  if (s.rack) {
    AddRocketRack(b, 1.8f, h + 0.75f, paint);
    muzzleZ = 0.85f;
    gunY = h + 0.75f;
  }
  return b.Build("Turret");
}

}  // namespace

ModelParts BuildTankModel(engine::GameObject& root, UID uid) {
  const TankDesign s = DesignOf(uid);
  Paint paint = PaintOf(game::NationOf(uid));
  paint.hull = Shade(paint.hull, s.tone);
  paint.hullDark = Shade(paint.hullDark, s.tone);
  paint.hullLight = Shade(paint.hullLight, s.tone);
  VehicleFrame frame = MakeVehicleFrame(root, HullMesh(s, paint), s.hull.width, s.hull.length);
  float gunY = 0, muzzleZ = 0;
  auto turret = TurretMesh(s, paint, gunY, muzzleZ);
  AddTurret(frame, turret, {0, s.hull.hullTop, s.ringZ}, {0, gunY, muzzleZ});
  return frame.parts;
}

}  // namespace content::models
