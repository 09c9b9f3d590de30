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
  hasGround = false;
  groundHeight = 0;
}

PresentationSystems::PresentationSystems(Engine& engine) : engine_(engine), ui_(engine.scenes()) {}

PresentationSystems::~PresentationSystems() = default;

void PresentationSystems::DispatchUiEvents() { ui_.Dispatch(); }

void PresentationSystems::PhysicsStep(float dt) {
  groundHeights_.clear();
  bodies_.clear();
  ComponentLists& lists = engine_.scenes().lists();
  lists.ForEachLive<GroundPlane>(ComponentList::GroundPlanes,
                                 [&](GroundPlane& plane) { groundHeights_.push_back(plane.height()); });
  lists.ForEachLive<Rigidbody>(ComponentList::Rigidbodies, [&](Rigidbody& body) { bodies_.push_back(&body); });
  for (Rigidbody* body : bodies_) body->Step(dt, groundHeights_);
}

void PresentationSystems::AdvanceAudio(double realSeconds) {
  if (AudioOutput* audio = engine_.platform().audio) audio->Advance(realSeconds);
}

void PresentationSystems::BuildRenderFrame(RenderFrame& frame) {
  frame.Clear();
  frame.screenWidth = Screen::width();
  frame.screenHeight = Screen::height();
  ComponentLists& lists = engine_.scenes().lists();
  // Cameras are listed while attached: a disabled one still renders on
  // request, so long as its object is active.
  lists.ForEachLive<Camera>(ComponentList::Cameras, [&](Camera& cam) {
    if (cam.gameObject().activeInHierarchy()) CollectCamera(cam, frame);
  });
  lists.ForEachLive<Renderer>(ComponentList::Renderers, [&](Renderer& r) { r.Collect(frame); });
  lists.ForEachLive<GroundPlane>(ComponentList::GroundPlanes, [&](GroundPlane& plane) {
    if (frame.hasGround) return;
    frame.hasGround = true;
    frame.groundHeight = plane.height();
  });
  lists.ForEachLive<Light>(ComponentList::Lights, [&](Light& light) { light.Collect(frame); });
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
