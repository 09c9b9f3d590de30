#pragma once
// The engine's presentation subsystems (internal): the UI event system,
// presentation physics, audio bookkeeping and the render-frame builder. The
// engine calls them at fixed points of its frame.

#include <memory>
#include <vector>

#include "engine/render_frame.h"
#include "engine/ui_system.h"

namespace engine {

class Camera;
class Engine;

class PresentationSystems {
 public:
  explicit PresentationSystems(Engine& engine);
  ~PresentationSystems();

  // After input, before fixed steps: pointer presses, releases and clicks on
  // UI widgets.
  void DispatchUiEvents();
  // After the FixedUpdate callbacks of each fixed step.
  void PhysicsStep(float dt);
  // End of frame.
  void AdvanceAudio(double realSeconds);
  void BuildRenderFrame(RenderFrame& frame);

  RenderFrame& frame() { return frame_; }
  UiSystem& ui() { return ui_; }

 private:
  // Lists the camera when it draws this frame, using up its render request.
  void CollectCamera(Camera& cam, RenderFrame& frame);

  Engine& engine_;
  RenderFrame frame_;
  UiSystem ui_;
  std::vector<float> groundHeights_;
  std::vector<class Rigidbody*> bodies_;
};

}  // namespace engine
