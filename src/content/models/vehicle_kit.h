#pragma once
// Pieces shared by every vehicle family: the body and turret objects, the
// tracked lower hull, crews sitting in open vehicles, and the way a
// vehicle's parts are handed to its view.

#include <string>

#include <glm/glm.hpp>

#include "content/models/model_kit.h"
#include "content/models/unit_models.h"

namespace content::models {

// A tracked lower hull: two track runs outside a hull box. width is the
// overall width (tracks included), length the track length.
struct TrackedHull {
  float width = 1.7f;
  float length = 2.4f;
  float trackHeight = 0.5f;
  float trackWidth = 0.34f;
  int roadWheels = 6;
  float hullTop = 0.85f;   // height of the hull's deck
  float glacis = 0.5f;     // run of the sloped front plate along z
  float rearSlope = 0.15f;
  bool skirts = false;     // side plates hiding the wheels
  bool fenders = true;
  float sideSlope = 0;     // how far each side plate leans in by the deck
};

// Adds the hull (deck at h.hullTop) and its tracks to b, in the nation's
// paint.
void AddTrackedHull(MeshBuilder& b, const TrackedHull& h, const Paint& paint);

// The common frame of a vehicle model: "Body" under root carrying the
// hull mesh, the shadow, and the parts list of a hull-fixed weapon. The
// caller adds the turret (under the body) when there is one.
struct VehicleFrame {
  engine::GameObject* body = nullptr;
  ModelParts parts;
};
VehicleFrame MakeVehicleFrame(engine::GameObject& root, std::shared_ptr<const engine::Mesh> hull, float width,
                              float length);

// A turret under the body at the ring's height, with "FirePoint" at the
// muzzle; it is also the part thrown off when the vehicle blows up.
engine::GameObject* AddTurret(VehicleFrame& frame, std::shared_ptr<const engine::Mesh> mesh, const glm::vec3& ring,
                              const glm::vec3& muzzle, bool thrown = true);
// "FirePoint" on the body (hull-fixed weapons) at the muzzle.
void AddHullFirePoint(VehicleFrame& frame, const glm::vec3& muzzle);

// A crewman sitting in an open vehicle, looking ahead: torso, arms and head
// only show over the sides.
void AddSeatedCrew(engine::GameObject& parent, const std::string& name, game::NATION nation, const glm::vec3& seat,
                   float yaw = 0);

}  // namespace content::models
