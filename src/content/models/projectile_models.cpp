#include <cmath>

#include "content/effects/effect_textures.h"
#include "content/models/model_families.h"
#include "content/models/model_kit.h"
#include "engine/math.h"
#include "engine/game_object.h"
#include "engine/particle_system.h"
#include "engine/renderers.h"

namespace content::models {

namespace {

using game::UID;

// "Tracer": the streak a direct-fire round draws behind it.
engine::GameObject* AddTracer(engine::GameObject& root, float width, float time, const Color& head, const Color& tail) {
  engine::GameObject* tracer = Part(root, "Tracer");
  auto* trail = tracer->AddComponent<engine::TrailRenderer>();
  trail->material = engine::Material::ForShader("Particles/Additive", Color(1, 1, 1));
  trail->time = time;
  // A new trail point needs 0.08 units of travel, which keeps slow rounds from piling up points.
  trail->minVertexDistance = 0.08f;
  trail->startWidth = width;
  // The streak tapers to 15 percent, so a 0.14 wide shell tracer ends 0.021 wide.
  trail->endWidth = width * 0.15f;
  trail->startColor = head;
  trail->endColor = tail;
  trail->castShadows = false;
  return tracer;
}

// "WhiteSmoke": puffs left in the air along a rocket's or shell's path.
engine::GameObject* AddWhiteSmoke(engine::GameObject& root, float size) {
  engine::GameObject* smoke = Part(root, "WhiteSmoke", nullptr, {0, 0, -0.15f}, {0, 180, 0});
  auto* ps = smoke->AddComponent<engine::ParticleSystem>();
  ps->playOnAwake = false;
  ps->looping = true;
  ps->duration = 1;
  ps->maxParticles = 110;
  ps->rateOverTime = 75;
  ps->startLifetime = {0.9f, 1.4f};
  ps->startSpeed = {0.1f, 0.4f};
  ps->startSize = {size * 0.7f, size};
  ps->sizeOverLifetime = {{0, 0.6f}, {0.3f, 2.2f}, {1, 3.6f}};
  ps->startRotation = {0, 360};
  ps->angularVelocity = {-30, 30};
  ps->startColor = Color(0.95f, 0.95f, 0.93f, 1);
  ps->startColorMax = Color(0.82f, 0.82f, 0.8f, 1);
  // Fades in behind the shell and thins out, so the trail is one streak
  // and not a row of dots.
  ps->colorOverLifetime = {{0.0f, Color(1, 1, 1, 0)}, {0.1f, Color(1, 1, 1, 0.5f)}, {1.0f, Color(1, 1, 1, 0)}};
  ps->textureSheet = {4, 2, 0, engine::TextureSheet::Mode::Random, 1};
  ps->shapeAngle = 10;
  ps->shapeRadius = 0.03f;
  ps->simulationSpace = engine::SimulationSpace::World;
  ps->gravityModifier = -0.01f;
  ps->drag = 1.0f;
  auto* r = smoke->GetComponent<engine::ParticleSystemRenderer>();
  r->material.texture = effects::Textures().atlas;
  r->textureRegion = effects::Textures().smoke;
  r->castShadows = false;
  return smoke;
}

// A shell pointing +z: body, ogive nose and, for mortar bombs, fins.
std::shared_ptr<const engine::Mesh> ShellMesh(float radius, float length, const Color& body, const Color& nose,
                                              bool fins) {
  MeshBuilder b;
  b.AddCylinderBetween({0, 0, -length * 0.5f}, {0, 0, length * 0.25f}, radius, 8, body);
  // The cone is built along y; a quarter turn about x lays it along +z, at the front end of the
  // body.
  b.SetTransform({0, 0, length * 0.25f}, engine::Euler(90, 0, 0), glm::vec3(1));
  b.AddCone({0, 0, 0}, radius, length * 0.3f, 8, nose);
  // The fins below are given in shell coordinates, so the nose's transform has to be cleared
  // first.
  b.ResetTransform();
  if (fins) {
    for (int i = 0; i < 4; ++i) {
      const float a = static_cast<float>(i) * 1.5707963f;
      const glm::vec3 d(std::cos(a), std::sin(a), 0);
      // Each fin starts inside the body and stands out from it: at radius 0.05 it is centred 0.06
      // out and 0.08 long, reaching from 0.02 to 0.10. The absolute value keeps the box size
      // positive for the two fins on the negative axes.
      b.AddBox(d * (radius * 1.2f) + glm::vec3(0, 0, -length * 0.45f),
               glm::abs(d) * (radius * 1.4f) + glm::vec3(0.01f, 0.01f, length * 0.25f), body);
    }
  }
  return b.Build("Shell");
}

}  // namespace

ModelParts BuildProjectileModel(engine::GameObject& root, UID uid) {
  ModelParts parts;
  engine::GameObject* body = nullptr;
  switch (uid) {
    case UID::GunProjectile:
      body = Part(root, "Bullet",
                  MeshBuilder().AddBox({0, 0, 0}, {0.035f, 0.035f, 0.14f}, Color(1.0f, 0.9f, 0.5f)).Build("Bullet"));
      parts.tracer = AddTracer(root, 0.05f, 0.12f, Color(1, 0.95f, 0.6f, 1), Color(1, 0.7f, 0.2f, 0));
      break;
    case UID::CannonProjectile:
      body = Part(root, "Shell", ShellMesh(0.05f, 0.22f, colors::kBrass, Color(1, 0.85f, 0.5f), false));
      parts.tracer = AddTracer(root, 0.14f, 0.2f, Color(1, 0.85f, 0.45f, 1), Color(1, 0.45f, 0.1f, 0));
      break;
    case UID::RocketProjectile:
      body = Part(root, "Rocket", ShellMesh(0.05f, 0.45f, colors::kRocket, Shade(colors::kRocket, 0.7f), true));
      parts.tracer = AddTracer(root, 0.12f, 0.15f, Color(1, 0.75f, 0.3f, 1), Color(1, 0.3f, 0.05f, 0));
      parts.whiteSmoke = AddWhiteSmoke(root, 0.25f);
      break;
    case UID::CannonBallistic:
      body = Part(root, "Shell", ShellMesh(0.08f, 0.38f, Color(0.42f, 0.44f, 0.38f), colors::kBrass, false));
      parts.whiteSmoke = AddWhiteSmoke(root, 0.3f);
      break;
    case UID::MortarShell:
      body = Part(root, "Shell", ShellMesh(0.06f, 0.3f, Color(0.35f, 0.38f, 0.3f), Shade(colors::kSteel, 1.2f), true));
      parts.whiteSmoke = AddWhiteSmoke(root, 0.22f);
      break;
    case UID::G_GrenadeShell: {
      // A stick grenade, handle trailing.
      MeshBuilder b;
      // The handle runs 0.02 into the head, which starts at z 0, so no gap shows between them.
      b.AddCylinderBetween({0, 0, -0.22f}, {0, 0, 0.02f}, 0.022f, 6, colors::kWood);
      b.AddCylinderBetween({0, 0, 0.0f}, {0, 0, 0.1f}, 0.05f, 8, Shade(colors::kSteel, 1.3f));
      body = Part(root, "Grenade", b.Build("StickGrenade"));
      break;
    }
    case UID::U_GrenadeShell:
    // An id without a case of its own also gets this round grenade, so body is set on each path
    // before it is stored.
    default: {
      MeshBuilder b;
      // Stretches the sphere to an egg, 0.078 from centre to end along z instead of 0.06; the
      // reset keeps the cap unstretched.
      b.SetTransform({0, 0, 0}, glm::quat(1, 0, 0, 0), {1, 1, 1.3f});
      b.AddSphere({0, 0, 0}, 0.06f, 4, 8, Color(0.3f, 0.34f, 0.2f));
      b.ResetTransform();
      b.AddCylinder({0, 0.07f, 0}, 0.02f, 0.03f, 6, colors::kSteel);
      body = Part(root, "Grenade", b.Build("Grenade"));
      break;
    }
  }
  parts.objs.push_back(body);
  return parts;
}

}  // namespace content::models
