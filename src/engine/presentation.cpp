/*
 * Runs the presentation steps of a frame and flattens the live scene into a RenderFrame. Each
 * physics step and each frame build walks the scene afresh, so nothing collected from objects
 * outlives the next walk. Building a frame also has a side effect: it uses up the render requests
 * of cameras, which is how a Portrait learns that its picture was taken.
 */
#include "engine/presentation.h"

#include <algorithm>

#include "engine/application.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/scene_system.h"
#include "engine/small_sort.h"

namespace engine {

void RenderFrame::Clear() {
  cameras.clear();
  meshes.clear();
  stripPoints.clear();
  strips.clear();
  sprites.clear();
  particlePoints.clear();
  particles.clear();
  lights.clear();
  ui.clear();
}

PresentationSystems::PresentationSystems(Engine& engine) : engine_(engine), ui_(engine.scenes()) {}

PresentationSystems::~PresentationSystems() = default;

void PresentationSystems::DispatchUiEvents() { ui_.Dispatch(); }

// Bodies are stepped only after the walk, because a ground plane may come later in the scene than
// a body that has to meet it.
void PresentationSystems::PhysicsStep(float dt) {
  groundHeights_.clear();
  bodies_.clear();
  engine_.scenes().ForEachLive([&](GameObject& go) {
    for (const auto& c : go.components()) {
      if (!c->isActiveAndEnabled()) continue;
      if (auto* body = dynamic_cast<Rigidbody*>(c.get())) {
        bodies_.push_back(body);
      } else if (const auto* plane = dynamic_cast<const GroundPlane*>(c.get())) {
        groundHeights_.push_back(plane->height());
      }
    }
    return true;
  });
  for (Rigidbody* body : bodies_) body->Step(dt, groundHeights_);
}

void PresentationSystems::AdvanceAudio(double realSeconds) {
  if (AudioOutput* audio = engine_.platform().audio) audio->Advance(realSeconds);
}

void PresentationSystems::BuildRenderFrame(RenderFrame& frame) {
  frame.Clear();
  frame.screenWidth = Screen::width();
  frame.screenHeight = Screen::height();
  engine_.scenes().ForEachLive([&](GameObject& go) {
    for (const auto& c : go.components()) {
      // Cameras are handled before the enabled test, since a disabled one may still have a render
      // request pending.
      if (auto* cam = dynamic_cast<Camera*>(c.get())) {
        CollectCamera(*cam, frame);
        continue;
      }
      if (!c->isActiveAndEnabled()) continue;
      if (const auto* r = dynamic_cast<const Renderer*>(c.get())) {
        r->Collect(frame);
      } else if (const auto* light = dynamic_cast<const Light*>(c.get())) {
        light->Collect(frame);
      }
    }
    return true;
  });
  // Target cameras go first whatever their depth, so their textures are filled before a screen
  // camera shows them: a target camera at depth 5 precedes a screen camera at -1. Equal depths
  // keep scene order.
  SmallStableSort(frame.cameras.begin(), frame.cameras.end(), [](const CameraDraw& a, const CameraDraw& b) {
    const bool aTarget = a.target != nullptr, bTarget = b.target != nullptr;
    if (aTarget != bTarget) return aTarget;
    return a.depth < b.depth;
  });
  ui_.Collect(frame);
}

void PresentationSystems::CollectCamera(Camera& cam, RenderFrame& frame) {
  // Only objects active in the hierarchy are visited, so a request waits
  // until its camera's object is active.
  const bool requested = cam.renderRequested_ && cam.targetTexture;
  // Cleared on every visit, so one request yields one picture; a request made without a target
  // texture is dropped here.
  cam.renderRequested_ = false;
  if (!cam.isActiveAndEnabled() && !requested) return;
  CameraDraw d;
  d.view = cam.worldToCameraMatrix();
  d.projection = cam.projectionMatrix();
  d.position = cam.transform().position();
  d.target = cam.targetTexture.get();
  d.pixelRect = cam.pixelRect();
  d.background = cam.backgroundColor;
  d.clearColor = cam.clearFlags == CameraClearFlags::SolidColor;
  d.cullingMask = cam.cullingMask;
  // Screen cameras lose this layer whatever their mask says, which keeps portrait sets out of the
  // game view.
  if (!d.target) d.cullingMask &= ~(1u << kOffscreenLayer);
  d.depth = cam.depth;
  d.orthographic = cam.orthographic;
  frame.cameras.push_back(d);
}

}  // namespace engine
