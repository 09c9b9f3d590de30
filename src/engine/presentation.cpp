#include "engine/presentation.h"

#include "engine/application.h"
#include "engine/engine.h"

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

PresentationSystems::PresentationSystems(Engine& engine) : engine_(engine) {}

PresentationSystems::~PresentationSystems() = default;

void PresentationSystems::DispatchUiEvents() {}

void PresentationSystems::PhysicsStep(float dt) { (void)dt; }

void PresentationSystems::AdvanceAudio(double realSeconds) {
  if (AudioOutput* audio = engine_.platform().audio) audio->Advance(realSeconds);
}

void PresentationSystems::BuildRenderFrame(RenderFrame& frame) {
  frame.Clear();
  frame.screenWidth = Screen::width();
  frame.screenHeight = Screen::height();
}

}  // namespace engine
