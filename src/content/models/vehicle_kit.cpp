#include "content/models/vehicle_kit.h"

#include "content/models/soldier_figure.h"
#include "engine/game_object.h"

namespace content::models {

void AddTrackedHull(MeshBuilder& b, const TrackedHull& h, const Paint& paint) {
  const float tx = h.width * 0.5f - h.trackWidth * 0.5f;
  const float hz = h.length * 0.5f;
  for (const float side : {-1.0f, 1.0f}) {
    AddTrackRun(b, side * tx, -hz, hz, h.trackHeight, h.trackWidth, h.roadWheels, Shade(paint.hullDark, 0.9f));
  }
  // The hull between the tracks, and above them the superstructure with its
  // sloped glacis and rear plate.
  const float inner = h.width - h.trackWidth * 2.0f + 0.02f;
  b.AddBox({0, h.trackHeight * 0.55f, 0}, {inner, h.trackHeight * 0.7f, h.length * 0.9f}, paint.hullDark);
  const float low = h.trackHeight + 0.02f;
  const float deckLength = h.length - h.glacis - h.rearSlope;
  const float top = h.hullTop;
  const float w = h.width - (h.fenders ? 0.0f : h.trackWidth * 0.6f);
  AddSlopedBlock(b, {0, (low + top) * 0.5f - 0.06f, 0}, {w, top - low + 0.12f, h.length}, w - h.sideSlope * 2.0f,
                 deckLength, (h.rearSlope - h.glacis) * 0.5f, paint.hull);
  if (h.fenders) {
    for (const float side : {-1.0f, 1.0f}) {
      b.AddBox({side * (h.width * 0.5f - h.trackWidth * 0.5f), low - 0.03f, 0}, {h.trackWidth + 0.02f, 0.04f, h.length},
               paint.hullDark);
    }
  }
  if (h.skirts) {
    // Hung plates in a row with thin gaps between them, on a rail.
    constexpr int kPlates = 5;
    const float run = h.length * 0.9f, plate = run / kPlates;
    for (const float side : {-1.0f, 1.0f}) {
      const float x = side * (h.width * 0.5f + 0.02f);
      for (int i = 0; i < kPlates; ++i) {
        const float z = -run * 0.5f + plate * (static_cast<float>(i) + 0.5f);
        b.AddBox({x, h.trackHeight * 0.62f + 0.05f, z}, {0.03f, h.trackHeight * 0.72f, plate - 0.03f},
                 Shade(paint.hull, i % 2 == 0 ? 0.92f : 0.86f));
      }
      b.AddBox({x - side * 0.02f, h.trackHeight + 0.02f, 0}, {0.03f, 0.03f, run}, paint.hullDark);
    }
  }
}

VehicleFrame MakeVehicleFrame(engine::GameObject& root, std::shared_ptr<const engine::Mesh> hull, float width,
                              float length) {
  VehicleFrame f;
  f.body = Part(root, "Body", std::move(hull));
  f.parts.objs.push_back(f.body);
  engine::GameObject* shadow = AddShadow(root, width * 1.08f, length * 1.06f);
  f.parts.objs.push_back(shadow);
  // A hull-fixed weapon recoils along the body's own axis; AddTurret replaces the invoker but
  // still lets the body tilt.
  f.parts.recoilTarget = f.body;
  f.parts.recoilInvoker = f.body;
  return f;
}

engine::GameObject* AddTurret(VehicleFrame& frame, std::shared_ptr<const engine::Mesh> mesh, const glm::vec3& ring,
                              const glm::vec3& muzzle, bool thrown) {
  engine::GameObject* turret = Part(*frame.body, "Turret", std::move(mesh), ring);
  frame.parts.turret = turret;
  // A child of the turret, so muzzle is in turret space and follows the traverse.
  frame.parts.firePoint = Part(*turret, "FirePoint", nullptr, muzzle);
  frame.parts.recoilInvoker = turret;
  if (thrown) frame.parts.throwObject = turret;
  return turret;
}

void AddHullFirePoint(VehicleFrame& frame, const glm::vec3& muzzle) {
  frame.parts.firePoint = Part(*frame.body, "FirePoint", nullptr, muzzle);
}

void AddSeatedCrew(engine::GameObject& parent, const std::string& name, game::NATION nation, const glm::vec3& seat,
                   float yaw) {
  FigureLook look;
  look.nation = nation;
  look.pack = false;
  look.headgear = Headgear::Helmet;
  const Figure f = BuildFigure(parent, name, look);
  // seat is where the pelvis goes.
  f.root->transform().SetLocalPosition(seat - glm::vec3(0, 0.62f, 0));
  f.root->transform().SetLocalEulerAngles({0, yaw, 0});
  PoseSeated(f);
}

}  // namespace content::models
